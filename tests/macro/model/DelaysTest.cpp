/*
 * Tests the Delays record: looking up a delay in seconds by name, setting named values and
 * per-command delays, keeping one row per command, and writing and reading file lines with a
 * locale's decimal separator. Two locales are used, so the same values are checked with a dot and
 * with a comma as separator.
 */
#include "macro/model/Delays.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace qv {
namespace {

const QLocale kDot(QLocale::English, QLocale::UnitedStates);
const QLocale kComma(QLocale::German, QLocale::Germany);

TEST(Delays, LookupNamesIgnoreCaseAndMillisecondsBecomeSeconds) {
    Delays d;
    // TAB holds text that is not a number, so the lookup has to report that it has no value
    // instead of a number.
    d.commandDelays = {{u"*SAVE"_s, u"1.5"_s}, {u"*save"_s, u"9"_s}, {u"TAB"_s, u"x"_s}};
    const struct {
        const char16_t* name;
        std::optional<double> seconds;
    } cases[] = {
        {u"data", 0.0},          {u"CELL", 0.2},
        {u"Window", 0.25},       {u"key", 0.05},
        {u"SYSTEM", 0.05},       {u"hourglass", 0.25},
        {u"cwtimeout", 10.0},    {u"BrowserTimeout", 10.0},
        {u"FIELDTIMEOUT", 10.0}, {u"*Save", 1.5}, // the first matching row wins
        {u"NOSUCH", 0.0},                         // neither a lookup name nor a command
        {u"tab", std::nullopt},                   // not a number: no guessed delay
    };
    for (const auto& c : cases) {
        EXPECT_EQ(d.GetDelay(c.name, kDot), c.seconds) << QString::fromUtf16(c.name).toStdString();
    }
}

TEST(Delays, SetDelayCutsWholeNumberValuesAndAddsCommands) {
    Delays d;
    // KeyHold is a whole-number field, so 70.9 is cut to 70, not rounded up.
    d.SetDelay(u"KeyHold"_s, 70.9, kDot);
    d.SetDelay(u"CellDelay"_s, 0.75, kDot);
    d.SetDelay(u"MenuCall"_s, 3, kDot);
    d.SetDelay(u"*NEXT"_s, 0.5, kDot);
    // The second call finds the existing *NEXT row and replaces its value, so the list has one
    // *NEXT row holding 2.
    d.SetDelay(u"*NEXT"_s, 2, kDot);
    d.SetDelay(u"keyhold"_s, 1, kDot); // not a file name: a command of that name
    EXPECT_EQ(d.keyHold, 70);
    d.SetDelay(u"CWTimeout"_s, 1e70, kDot); // held at the largest whole number
    EXPECT_EQ(d.cwTimeout, std::numeric_limits<int>::max());
    EXPECT_EQ(d.cellDelay, 0.75);
    EXPECT_EQ(d.commandDelays,
              (std::vector<Delays::CommandDelay>{{u"*NEXT"_s, u"2"_s}, {u"keyhold"_s, u"1"_s}}));
}

TEST(Delays, SyncKeepsOneRowPerCommandName) {
    Delays d;
    // OLD is not in the new name list and is removed. Of the two SAVE rows only the first, holding
    // 0.5, is kept. The empty name adds nothing, and *NEW gets a row holding 0.
    d.commandDelays = {{u"OLD"_s, u"1"_s}, {u"*SAVE"_s, u"0.5"_s}, {u"*save"_s, u"2"_s}};
    d.SyncCommandDelays({u"*SAVE"_s, u""_s, u"*NEW"_s});
    EXPECT_EQ(d.commandDelays,
              (std::vector<Delays::CommandDelay>{{u"*SAVE"_s, u"0.5"_s}, {u"*NEW"_s, u"0"_s}}));
}

TEST(Delays, FileLinesRoundTripWithTheLocalesSeparator) {
    Delays d;
    d.dataDelay = 1.25;
    d.cellDelay = 0.1;
    d.formDelay = 3;
    d.hourGlass = 1000;
    d.commandDelays = {{u"*SAVE"_s, u"0,5"_s}, {u"TAB"_s, u"oops"_s}};
    // The named values are written first in a fixed order, five more of them after KeyHold, and
    // the command rows follow from index 9. Command values are written as stored, so "0,5" and
    // "oops" go out unchanged.
    const QStringList lines = d.WriteLines(kComma);
    EXPECT_EQ(lines.mid(0, 4), (QStringList{u"DataDelay=1,25"_s, u"CellDelay=0,1"_s,
                                            u"FormDelay=3"_s, u"KeyHold=50"_s}));
    EXPECT_EQ(lines.mid(9), (QStringList{u"*SAVE=0,5"_s, u"TAB=oops"_s}));

    Delays read;
    for (const QString& line : lines) {
        EXPECT_TRUE(read.ReadLine(line, kComma)) << line.toStdString();
    }
    // Reading every written line rebuilds an equal record, and writing that record again gives the
    // same lines.
    EXPECT_EQ(read, d);
    EXPECT_EQ(read.WriteLines(kComma), lines);
}

TEST(Delays, ReaderTakesAnyNonDigitAsTheDecimalSeparator) {
    Delays d;
    EXPECT_TRUE(d.ReadLine(u"CellDelay=0.5"_s, kComma));
    EXPECT_EQ(d.cellDelay, 0.5);
    EXPECT_TRUE(d.ReadLine(u"FormDelay=2,5"_s, kDot));
    EXPECT_EQ(d.formDelay, 2.5);
    // MenuCall is a known name, so reading it adds no command row.
    EXPECT_TRUE(d.ReadLine(u"MenuCall=1"_s, kDot));
    EXPECT_TRUE(d.commandDelays.empty());
    // A named value that is not a number fails the open.
    EXPECT_FALSE(d.ReadLine(u"KeyHold=1.2.3"_s, kDot));
    EXPECT_FALSE(d.ReadLine(u"CWTimeout="_s, kDot));
    EXPECT_FALSE(d.ReadLine(u"DataDelay=abc"_s, kDot));
}

TEST(Delays, TinyAndLargeValuesAreWrittenReadably) {
    // The small value is written in full, not in exponent form.
    EXPECT_EQ(WriteDecimal(0.00001, kDot), u"0.00001"_s);
    EXPECT_EQ(WriteDecimal(12345.5, kDot), u"12345.5"_s); // no group separator
    EXPECT_EQ(ReadDecimal(u"0,00001"_s, kComma), 0.00001);
}

} // namespace
} // namespace qv
