#include "loadfile/Protection.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace qv {
namespace {

const QString kAllAllowed = QString(u":1"_s).repeated(44);

TEST(Protection, PlainTextIsPasswordThenOneFieldPerFlag) {
    ProtectionRec p;
    EXPECT_EQ(WriteProtection(p), kAllAllowed);
    p.password = u"pw"_s;
    p.setAllowed(ProtectionRec::UnencryptedFiles, false);
    p.setAllowed(44, false);
    const QString text = WriteProtection(p);
    EXPECT_TRUE(text.startsWith(u"pw:1:1:1:1:1:1:1:1:1:1:1:0:1"_s));
    EXPECT_TRUE(text.endsWith(u":1:0"_s));
    EXPECT_EQ(ReadProtection(text), p);
}

TEST(Protection, ReadingCountsOnlyTheNumberZeroAsForbidden) {
    QString text = u"secret"_s;
    const char16_t* flags[] = {u"0", u"1", u"x", u"", u" 0", u"2", u"00"};
    for (int i = 0; i < 44; ++i) {
        text += u':' + QString::fromUtf16(flags[i % 7]);
    }
    const auto p = ReadProtection(text);
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(p->password, u"secret"_s);
    const bool expected[] = {false, true, true, true, false, true, false};
    for (int i = 0; i < 44; ++i) {
        EXPECT_EQ(p->allows(i + 1), expected[i % 7]) << i;
    }
}

TEST(Protection, TooFewFieldsIsDamaged) {
    EXPECT_FALSE(ReadProtection(QString(u":1"_s).repeated(43)).has_value());
    EXPECT_FALSE(ReadProtection(QString()).has_value());
}

TEST(Protection, EveryPasswordReadsBack) {
    for (const QString& password :
         {u""_s, u"a:b"_s, u":"_s, u"\"quoted"_s, u"%CR%"_s, u"Grüße€"_s, u"a\r\nb"_s}) {
        ProtectionRec p;
        p.password = password;
        p.setAllowed(3, false);
        EXPECT_EQ(ReadProtection(WriteProtection(p)), p) << password.toStdString();
        const ScrambleKeys keys{94, 227};
        const QString value = EncodeProtectionValue(p, keys);
        EXPECT_EQ(DecodeProtectionValue(value, keys), p) << password.toStdString();
    }
}

TEST(Protection, StoredValueIsTheScrambledTextWithLineBreaksEscaped) {
    const ProtectionRec p;
    // Keys chosen so that the scrambled text holds a carriage return and a line feed.
    const ScrambleKeys keys{0, u':' ^ u'\r'};
    const QString scrambled = ScrambleText(WriteProtection(p), keys);
    ASSERT_TRUE(scrambled.contains(u'\r'));
    QString expected = scrambled;
    expected.replace(u"\r"_s, u"%CR%"_s).replace(u"\n"_s, u"%LF%"_s);
    EXPECT_EQ(EncodeProtectionValue(p, keys), expected);
}

TEST(Protection, StoredValueHoldsNoZeroCharacterAndNoAccidentalToken) {
    // Every password character equal to the key stream's byte scrambles to a zero character.
    const ScrambleKeys keys{0x41, 0};
    ProtectionRec p;
    p.password = u"ABCDEF"_s; // 'A' ^ 0x41 == 0
    const QString value = EncodeProtectionValue(p, keys);
    EXPECT_FALSE(value.contains(QChar(u'\0')));
    EXPECT_TRUE(value.contains(u"%00%"_s));
    EXPECT_EQ(DecodeProtectionValue(value, keys), p);

    // A password that scrambles to the letters of a token keeps them.
    const ScrambleKeys zero{0, 0}; // the scrambler then changes nothing
    p.password = u"x%cr%y%25%z%00%"_s;
    const QString plainValue = EncodeProtectionValue(p, zero);
    EXPECT_EQ(DecodeProtectionValue(plainValue, zero), p);
    EXPECT_TRUE(plainValue.startsWith(u"x%25%cr%y%25%25%z%25%00%"_s));
}

TEST(DecideProtection, FlagsAndConditionsDecideEachControl) {
    ProtectionRec p;
    const ProtectionDecisions open = DecideProtection(p, false, true, true, false);
    EXPECT_TRUE(open.windowList && open.commands && open.delays && open.browserControlMenu);
    EXPECT_EQ(open.saveFilter,
              u"Quorvane File (*.qvn)|*.QVN|Encrypted Quorvane File (*.qvnx)|*.QVNX"_s);
    EXPECT_TRUE(open.main.autoRow && open.header.showHide && open.footer.showHide);

    // Macro loads off: the macro-only controls go, options and notes stay.
    const ProtectionDecisions noMacro = DecideProtection(p, false, false, true, false);
    EXPECT_FALSE(noMacro.windowList || noMacro.commandGroupList || noMacro.commands ||
                 noMacro.delays || noMacro.convertMenus || noMacro.macroRecorder ||
                 noMacro.browserControlMenu);
    EXPECT_TRUE(noMacro.options && noMacro.notesEditable && noMacro.columnSetup);

    p.setAllowed(ProtectionRec::Options, false);
    p.setAllowed(ProtectionRec::UnencryptedFiles, false);
    p.setAllowed(ProtectionRec::kMainSheetFirst + 5, false);   // main sheet: dynamic rows
    p.setAllowed(ProtectionRec::kFooterSheetFirst + 7, false); // footer sheet: sort
    const ProtectionDecisions locked = DecideProtection(p, false, true, false, false);
    EXPECT_FALSE(locked.options);
    EXPECT_FALSE(locked.browserControlMenu); // no browser control option
    EXPECT_EQ(locked.saveFilter, u"Encrypted Quorvane File (*.qvnx)|*.QVNX"_s);
    EXPECT_FALSE(locked.main.autoRow);
    EXPECT_TRUE(locked.main.autoCol);
    EXPECT_FALSE(locked.footer.sort);
    EXPECT_TRUE(locked.header.sort);

    // Forms playback: the macro-only sheet edits and the footer's hiding are off; the header
    // can still be shown when it holds data.
    const ProtectionDecisions forms = DecideProtection(ProtectionRec(), true, true, false, true);
    EXPECT_EQ(forms.saveFilter, u"Forms Playback Files (*.frp)|*.frp"_s);
    EXPECT_FALSE(forms.header.insertRows || forms.header.autoCol || forms.main.insertColumns ||
                 forms.main.autoCol);
    EXPECT_TRUE(forms.main.insertRows && forms.main.autoRow && forms.header.comments);
    EXPECT_TRUE(forms.header.showHide);
    EXPECT_FALSE(forms.footer.showHide);
    EXPECT_FALSE(DecideProtection(ProtectionRec(), true, true, false, false).header.showHide);
}

} // namespace
} // namespace qv
