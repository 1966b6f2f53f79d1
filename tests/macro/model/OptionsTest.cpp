/*
 * Tests how the options record is read from and written to user settings, machine settings and a
 * secret store. It covers defaults, round trips, moving legacy keys, which options a confirmation
 * writes, the mapping from character-set names to code pages, and the secret store used when no
 * system keychain answers. The fixture wipes both settings folders and opens fresh settings
 * objects before each test, so every test starts with no stored values.
 */
#include "macro/model/Options.h"

#include "TestEnvironment.h"
#include "core/SecretStore.h"
#include "core/Settings.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace qv {
namespace {

class OptionsTest : public ::testing::Test {
protected:
    // The folders are removed before the settings are opened, so nothing read later can come from
    // an earlier test.
    void SetUp() override {
        QDir(test::UserConfigFolder()).removeRecursively();
        QDir(test::SystemConfigFolder()).removeRecursively();
        user = OpenSettings(SettingsScope::User);
        system = OpenSettings(SettingsScope::System);
    }
    // Read starts from the record it is given, so tests can show which fields keep the caller's
    // values and which are reset from settings. The font name and size passed here are the
    // defaults for those fields.
    OptionsRec Read(OptionsRec options = {}) {
        ReadOptionDefaults(options, *user, *system, secrets, u"Sans"_s, u"9"_s);
        return options;
    }
    std::unique_ptr<QSettings> user;
    std::unique_ptr<QSettings> system;
    SessionSecretStore secrets;
};

TEST_F(OptionsTest, WithoutSettingsEveryOptionHasItsDefault) {
    const OptionsRec o = Read();
    EXPECT_TRUE(o.enableMacro && o.autoInsert && o.progressBar && o.pasteLoad && o.pasteCtrlV &&
                o.datePicker && o.showMsg && o.showFlash);
    EXPECT_FALSE(o.hourGlass || o.legacyKeyMode || o.titleSize || o.autoTab || o.exitApps);
    EXPECT_EQ(o.dataColour, 16777215);
    EXPECT_EQ(o.commandColour, 16777215);
    EXPECT_EQ(o.keystrokeColour, 16777215);
    EXPECT_EQ(o.charSet, u"Default ANSI"_s);
    // The font name and size come from the arguments that Read passes.
    EXPECT_EQ(o.fontName, u"Sans"_s);
    EXPECT_EQ(o.fontSize, u"9"_s);
}

TEST_F(OptionsTest, MakeDefaultThenReadGivesTheSameOptions) {
    OptionsRec o = Read();
    o.autoTab = true;
    o.pasteLoad = false;
    o.dataColour = 0x00FF00;
    o.userName = u"SYSADMIN"_s;
    o.password = u"WELCOME1"_s;
    o.cellComment = u"//"_s;
    o.charSet = u"WE8MSWIN1252"_s;
    // Every option goes to the user settings except the password, which goes to the secret store;
    // reading afterwards returns an equal record.
    WriteOptionDefaults(o, *user, secrets);
    EXPECT_EQ(Read(), o);
    // The password never lands in the settings file.
    EXPECT_FALSE(user->contains(u"Options/Password"_s));
    EXPECT_EQ(secrets.read(kOptionsPasswordSecret), u"WELCOME1"_s);
}

TEST_F(OptionsTest, MakeDefaultSaysWhenThePasswordIsKeptForThisRunOnly) {
    OptionsRec o = Read();
    o.password = u"SECRET"_s;
    // WriteOptionDefaults returns false when it could keep the password only for this run.
    EXPECT_FALSE(WriteOptionDefaults(o, *user, secrets)); // the session store is not persistent
}

TEST_F(OptionsTest, MissingValuesTakeDefaultsButCharSetAndCommentPrefixKeepTheirs) {
    // CharSet is set only in the machine settings and still reaches the record. A colour stored as
    // text that is not a number falls back to the default.
    system->setValue(u"Options/CharSet"_s, u"JA16SJIS"_s);
    user->setValue(u"Options/AutoTab"_s, 1);
    user->setValue(u"Options/EnableMacro"_s, 0);
    user->setValue(u"Options/DataColour"_s, u"not a number"_s);
    OptionsRec loaded;
    // No cell comment prefix is stored, so Read keeps the value the record came in with.
    loaded.cellComment = u"#"_s;
    loaded.hourGlass = true; // not in the settings: back to its default
    const OptionsRec o = Read(loaded);
    EXPECT_TRUE(o.autoTab);
    EXPECT_FALSE(o.enableMacro);
    EXPECT_FALSE(o.hourGlass);
    EXPECT_EQ(o.dataColour, 16777215);
    EXPECT_EQ(o.charSet, u"JA16SJIS"_s); // from the machine's settings
    EXPECT_EQ(o.cellComment, u"#"_s);
}

TEST_F(OptionsTest, LegacyUtf8FlagBecomesTheCharacterSetAndDisappears) {
    // Each pass calls SetUp again to wipe the settings. A flag of 1 becomes the UTF8 set and is
    // written to CharSet; 0 gives the default set and writes nothing. In both cases the flag key
    // is removed.
    for (const int flag : {1, 0}) {
        SetUp();
        user->setValue(u"Options/UTF8"_s, flag);
        const OptionsRec o = Read();
        EXPECT_EQ(o.charSet, flag ? u"UTF8"_s : u"Default ANSI"_s);
        EXPECT_FALSE(user->contains(u"Options/UTF8"_s));
        EXPECT_EQ(user->contains(u"Options/CharSet"_s), flag == 1);
    }
}

TEST_F(OptionsTest, PasswordLeftInSettingsByAnOlderVersionMovesToTheKeychain) {
    // A password found in the settings file is returned, moved into the secret store and removed
    // from the file.
    user->setValue(u"Options/Password"_s, u"OLDPASS"_s);
    const OptionsRec o = Read();
    EXPECT_EQ(o.password, u"OLDPASS"_s);
    EXPECT_FALSE(user->contains(u"Options/Password"_s));
    EXPECT_EQ(secrets.read(kOptionsPasswordSecret), u"OLDPASS"_s);
}

TEST_F(OptionsTest, ConfirmingWritesOnlyTheGlobalOptions) {
    OptionsRec o = Read();
    o.charSet = u"UTF8"_s;
    o.showFlash = false;
    o.autoTab = true;
    // CharSet is written to both scopes and ShowFlash to the user scope. AutoTab is not written,
    // so the next read gives autoTab its default of false.
    WriteGlobalOptions(o, *user, *system);
    EXPECT_EQ(user->value(u"Options/CharSet"_s).toString(), u"UTF8"_s);
    EXPECT_EQ(user->value(u"Options/ShowFlash"_s).toInt(), 0);
    EXPECT_EQ(system->value(u"Options/CharSet"_s).toString(), u"UTF8"_s);
    EXPECT_FALSE(user->contains(u"Options/AutoTab"_s));
    const OptionsRec next = Read();
    EXPECT_FALSE(next.autoTab);
    EXPECT_FALSE(next.showFlash);
}

// Names must match exactly, including case: AR8MSWIN1256e maps but AR8MSWIN1256 does not, and
// lower-case we8mswin1252 gives 0 like the separator line.
TEST(PlaybackEncoding, MapsEveryListedNameExactly) {
    const struct {
        const char16_t* name;
        int codePage;
    } cases[] = {
        {u"Default ANSI", 0},     {u"AL32UTF8", 65001},     {u"UTF8", 65001},
        {u"AR8ISO8859P6", 28596}, {u"AR8MSWIN1256e", 1256}, {u"AR8MSWIN1256", 0},
        {u"BLTMSWIN1257", 1257},  {u"CL8ISO8859P5", 28595}, {u"CL8MSWIN1251", 1251},
        {u"EE8ISO8859P2", 28592}, {u"EL8ISO8859P7", 28597}, {u"EE8MSWIN1250", 1250},
        {u"EL8MSWIN1253", 1253},  {u"IW8MSWIN1255", 1255},  {u"JA16EUC", 20932},
        {u"JA16EUCTILDE", 20932}, {u"JA16SJIS", 932},       {u"JA16SJISTILDE", 932},
        {u"KO16MSWIN949", 949},   {u"TH8TISASCII", 874},    {u"TR8MSWIN1254", 1254},
        {u"WE8ISO8859P1", 28591}, {u"WE8ISO8859P9", 28599}, {u"WE8ISO8859P15", 28605},
        {u"WE8MSWIN1252", 1252},  {u"ZHS16GBK", 936},       {u"ZHT16HKSCS", 950},
        {u"ZHT16MSWIN950", 950},  {u"we8mswin1252", 0},     {u"--------------------------", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PlaybackEncoding(QString::fromUtf16(c.name)), c.codePage)
            << QString::fromUtf16(c.name).toStdString();
    }
    // The list of names has 28 entries.
    EXPECT_EQ(CharacterSetNames().size(), 28);
    EXPECT_EQ(CharacterSetSeparator(), u"--------------------------"_s);
}

TEST(SystemSecretStore, WithoutAKeychainSecretsAreKeptForThisRunOnly) {
    // The test environment has no session bus, so no secret service answers.
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    // With no bus address, the returned store still writes, reads and removes values, but reports
    // that it is not persistent.
    const auto store = OpenSystemSecretStore();
    EXPECT_FALSE(store->isPersistent());
    EXPECT_TRUE(store->write(u"k"_s, u"v"_s));
    EXPECT_EQ(store->read(u"k"_s), u"v"_s);
    EXPECT_TRUE(store->remove(u"k"_s));
    EXPECT_FALSE(store->read(u"k"_s).has_value());
}

} // namespace
} // namespace qv
