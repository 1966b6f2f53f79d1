// The script's dialogs in an automatic run: boxes that only inform are printed, questions fail
// the script unless the command line gave an answer, and an answer presses the box's own button.
#include "app/AutomaticScriptSurface.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace qv {
namespace {

using Answer = AutomaticScriptSurface::Answer;

struct Recorded {
    QStringList printed;
    QStringList failures;
};

AutomaticScriptSurface Surface(Answer answer, Recorded& out) {
    return AutomaticScriptSurface(
        answer, [&out](const QString& line) { out.printed << line; },
        [&out](const QString& why) { out.failures << why; });
}

TEST(AutomaticScriptSurface, MessageBoxesGetTheButtonOfTheGivenAnswer) {
    struct Case {
        int flags;
        Answer answer;
        int button;
    } const cases[] = {
        {0x0, Answer::None, 1}, {0x30, Answer::None, 1}, // OK alone: informs
        {0x1, Answer::Yes, 1},  {0x1, Answer::No, 2},     {0x1, Answer::Cancel, 2},
        {0x2, Answer::Yes, 4},  {0x2, Answer::No, 5},     {0x2, Answer::Cancel, 3},
        {0x3, Answer::Yes, 6},  {0x3, Answer::No, 7},     {0x3, Answer::Cancel, 2},
        {0x4, Answer::Yes, 6},  {0x4, Answer::No, 7},     {0x4, Answer::Cancel, 7},
        {0x5, Answer::Yes, 4},  {0x5, Answer::Cancel, 2}, {0x124, Answer::Yes, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags " << c.flags << " answer " << int(c.answer));
        Recorded out;
        AutomaticScriptSurface surface = Surface(c.answer, out);
        EXPECT_EQ(surface.MessageBox(u"Go on?"_s, u"Orders"_s, c.flags), c.button);
        EXPECT_TRUE(out.failures.isEmpty());
        ASSERT_EQ(out.printed.size(), 1);
        EXPECT_TRUE(out.printed.first().startsWith(u"Orders: Go on?"_s));
    }
}

TEST(AutomaticScriptSurface, QuestionsWithoutAnAnswerFailTheScriptAndQuoteTheQuestion) {
    Recorded out;
    AutomaticScriptSurface surface = Surface(Answer::None, out);
    surface.MessageBox(u"Delete the orders?"_s, u"Orders"_s, 0x4);
    EXPECT_FALSE(surface.InputQuery(u"Batch"_s, u"Batch number:"_s, u"17"_s));
    EXPECT_FALSE(surface.InputBox(u"Batch"_s, u"Name:"_s, u"x"_s));
    EXPECT_FALSE(surface.ListOfValues(u"Items"_s, {u"a"_s}).ok);
    QStringList fields{u"old"_s};
    EXPECT_FALSE(surface.DatabaseConnection(fields));
    EXPECT_TRUE(fields.isEmpty());
    LoadParamsRec params;
    EXPECT_FALSE(surface.AskLoadScope(params, true));
    ASSERT_EQ(out.failures.size(), 6);
    EXPECT_TRUE(out.failures[0].endsWith(u"\"Orders: Delete the orders?\""_s))
        << out.failures[0].toStdString();
    EXPECT_TRUE(out.failures[1].endsWith(u"\"Batch: Batch number:\""_s));
    EXPECT_TRUE(out.printed.isEmpty());

    // Given an answer: yes takes the dialog as it opens, no cancels it.
    Recorded yes;
    AutomaticScriptSurface accepting = Surface(Answer::Yes, yes);
    EXPECT_EQ(accepting.InputQuery(u"Batch"_s, u"Batch number:"_s, u"17"_s), u"17"_s);
    EXPECT_TRUE(accepting.AskLoadScope(params, true));
    EXPECT_FALSE(accepting.ListOfValues(u"Items"_s, {u"a"_s}).ok);
    EXPECT_TRUE(yes.failures.isEmpty());
    Recorded no;
    AutomaticScriptSurface refusing = Surface(Answer::No, no);
    EXPECT_FALSE(refusing.InputBox(u"Batch"_s, u"Name:"_s, u"x"_s));
    EXPECT_FALSE(refusing.AskLoadScope(params, true));
    EXPECT_TRUE(no.failures.isEmpty());
}

} // namespace
} // namespace qv
