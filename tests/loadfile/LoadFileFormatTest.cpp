#include "loadfile/LoadFileFormat.h"

#include "loadfile/LoadFileOptions.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace qv {
namespace {

constexpr ScrambleKeys kKeys{94, 227};

TEST(DetectFileKind, FirstLineDecides) {
    const struct {
        QStringList lines;
        LoadMode mode;
    } cases[] = {
        {{u"begindelays"_s, u"x"_s}, LoadMode::Macro},
        {{u"BeginDelays"_s}, LoadMode::Unsupported},
        {{u"begindelays "_s}, LoadMode::Unsupported},
        {{u"# Forms Event File"_s}, LoadMode::FormsPlayback},
        {{u"# Forms 12.2.1 Event File"_s}, LoadMode::FormsPlayback},
        {{u"# Forms 6.0 Event"_s}, LoadMode::Unsupported},
        {{u"# Forms a b Event File"_s}, LoadMode::Unsupported},
        {{}, LoadMode::Unsupported},
        {{u""_s}, LoadMode::Unsupported},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DetectFileKind(c.lines), c.mode) << c.lines.value(0).toStdString();
    }
}

TEST(LoadFileSaveName, ExtensionFollowsTheCipher) {
    const struct {
        const char16_t* name;
        bool enciphered;
        const char16_t* saved;
    } cases[] = {
        {u"report", false, u"report.qvn"},      {u"report.qvnx", false, u"report.qvn"},
        {u"report.QVN", false, u"report.QVN"},  {u"report.txt", false, u"report.txt.qvn"},
        {u"report.qvn", true, u"report.qvnx"},  {u"report", true, u"report.qvnx"},
        {u"report.QvNx", true, u"report.QvNx"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LoadFileSaveName(QString::fromUtf16(c.name), c.enciphered),
                  QString::fromUtf16(c.saved));
    }
}

TEST(EncipheredFile, RoundTripsEveryCharacterBehindAByteOrderMark) {
    const QStringList lines{u"begindelays"_s, u"Description=Grüße%CRLF%日本"_s, u""_s,
                            u"Window=Orders"_s};
    const QByteArray bytes = EncodeEncipheredFile(lines, kKeys);
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    EXPECT_FALSE(bytes.contains("begindelays"));
    EXPECT_EQ(DecodeEncipheredFile(bytes, kKeys), lines);
    EXPECT_NE(DecodeEncipheredFile(bytes, {1, 2}), lines);
    EXPECT_TRUE(DecodeEncipheredFile(QByteArray(), kKeys).isEmpty());
}

TEST(IsScriptKept, OnlyPhpScriptsTravel) {
    EXPECT_TRUE(IsScriptKept(u"<?php echo 1;"_s));
    EXPECT_TRUE(IsScriptKept(u"\r\n  \t<?PHP"_s));
    EXPECT_FALSE(IsScriptKept(u"echo 1; <?php"_s));
    EXPECT_FALSE(IsScriptKept(QString()));
}

TEST(OptionLines, WriteThenReadGivesTheSameOptions) {
    OptionsRec o;
    o.autoTab = true;
    o.titleSize = true;
    o.dataColour = 255;
    o.importLoad = 1;
    o.enableMacro = false;
    o.pasteLoad = false;
    o.cellComment = u"#= not a key"_s;
    RunLoadSettings r;
    r.ieOnly = true;
    r.skipBlank = false;
    ProtectionRec p;
    p.password = u"pw:1"_s;
    p.setAllowed(ProtectionRec::UnencryptedFiles, false);

    const QStringList lines = WriteOptionLines(o, r, p, kKeys);
    ASSERT_EQ(lines.size(), 22);
    EXPECT_EQ(lines[0], u"AutoTab=true"_s);
    EXPECT_EQ(lines[1], u"HourGlass=false"_s);
    EXPECT_EQ(lines[10], u"EnableMacro=0"_s);
    EXPECT_TRUE(lines[18].startsWith(u"Protection="_s));
    EXPECT_EQ(lines[21], u"CellComment=#= not a key"_s);

    OptionsRec o2;
    RunLoadSettings r2;
    ProtectionRec p2;
    for (const QString& line : lines) {
        EXPECT_TRUE(ReadOptionLine(line, o2, r2, p2, kKeys)) << line.toStdString();
    }
    EXPECT_EQ(o2, o);
    EXPECT_EQ(r2, r);
    EXPECT_EQ(p2, p);
}

TEST(OptionLines, ReaderRulesForOddValues) {
    OptionsRec o;
    RunLoadSettings r;
    ProtectionRec p;
    const auto read = [&](const QString& line) {
        return ReadOptionLine(line, o, r, p, kKeys);
    };
    o.autoTab = true;
    EXPECT_TRUE(read(u"AutoTab=True"_s)); // only "true" in lower case is on
    EXPECT_FALSE(o.autoTab);
    EXPECT_TRUE(read(u"AutoTab=trueish"_s)); // the first four characters decide
    EXPECT_TRUE(o.autoTab);
    EXPECT_TRUE(read(u"EnableMacro=x"_s));
    EXPECT_TRUE(o.enableMacro);
    EXPECT_TRUE(read(u"DatePicker=x"_s));
    EXPECT_FALSE(o.datePicker);
    EXPECT_TRUE(read(u"SkipBlank=?"_s));
    EXPECT_TRUE(r.skipBlank);
    EXPECT_TRUE(read(u"DataSource=abc"_s));
    EXPECT_EQ(o.dataSource, 0);
    EXPECT_TRUE(read(u"autotab=false"_s)); // keys are case-sensitive: ignored
    EXPECT_TRUE(o.autoTab);
    EXPECT_TRUE(read(u"Unknown=1"_s));
    EXPECT_TRUE(read(u"no equals sign"_s));
    // A colour that is not a whole number and a damaged protection value fail the open.
    EXPECT_FALSE(read(u"DataColour=white"_s));
    EXPECT_FALSE(read(u"Protection=:1:1"_s));
}

} // namespace
} // namespace qv
