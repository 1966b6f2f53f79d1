/*
 * Stores the program options in the settings under the "Options" group, keeps the password apart
 * in a secret store, and maps character-set names to code pages. Three tables pair each settings
 * key with an OptionsRec member, and the read and write loops walk the same tables, so a row added
 * to one is both read and written. Reading starts from the defaults, takes only keys that exist,
 * and moves two older keys to their current form.
 */
#include "macro/model/Options.h"

#include "core/CodePage.h"
#include "core/SecretStore.h"

#include <QSettings>
#include <array>

namespace qv {

namespace {

const QString kGroup = QStringLiteral("Options");

struct FlagOption {
    const char* name;
    bool OptionsRec::*member;
};
struct IntOption {
    const char* name;
    int OptionsRec::*member;
};
struct TextOption {
    const char* name;
    QString OptionsRec::*member;
};

constexpr std::array kFlags{
    FlagOption{"HourGlass", &OptionsRec::hourGlass},
    FlagOption{"AutoInsert", &OptionsRec::autoInsert},
    FlagOption{"ProgressBar", &OptionsRec::progressBar},
    FlagOption{"LegacyKeyMode", &OptionsRec::legacyKeyMode},
    FlagOption{"TitleSize", &OptionsRec::titleSize},
    FlagOption{"AutoTab", &OptionsRec::autoTab},
    FlagOption{"EnableMacro", &OptionsRec::enableMacro},
    FlagOption{"ExitApps", &OptionsRec::exitApps},
    FlagOption{"PasteCtrlV", &OptionsRec::pasteCtrlV},
    FlagOption{"PasteLoad", &OptionsRec::pasteLoad},
    FlagOption{"DatePicker", &OptionsRec::datePicker},
    FlagOption{"ShowMsg", &OptionsRec::showMsg},
    FlagOption{"ShowFlash", &OptionsRec::showFlash},
};

constexpr std::array kIntegers{
    IntOption{"DataSource", &OptionsRec::dataSource},
    IntOption{"ImportLoad", &OptionsRec::importLoad},
    IntOption{"DataColour", &OptionsRec::dataColour},
    IntOption{"CommandColour", &OptionsRec::commandColour},
    IntOption{"KeystrokeColour", &OptionsRec::keystrokeColour},
};

// The password is not among them: it lives in the keychain.
constexpr std::array kTexts{
    TextOption{"UserName", &OptionsRec::userName},
    TextOption{"Responsibility", &OptionsRec::responsibility},
    TextOption{"FontName", &OptionsRec::fontName},
    TextOption{"FontSize", &OptionsRec::fontSize},
    TextOption{"CharSet", &OptionsRec::charSet},
    TextOption{"CellComment", &OptionsRec::cellComment},
};

// For example "HourGlass" becomes "Options/HourGlass".
QString Key(const char* name) {
    return kGroup + u'/' + QLatin1StringView(name);
}

// A value that does not convert answers the fallback, so a non-numeric flag reads as false and a
// non-numeric number keeps its default.
int ToInt(const QVariant& value, int fallback) {
    bool ok = false;
    const int n = value.toInt(&ok);
    return ok ? n : fallback;
}

} // namespace

OptionsRec DefaultOptions(const QString& fontName, const QString& fontSize) {
    OptionsRec options;
    options.fontName = fontName;
    options.fontSize = fontSize;
    return options;
}

void ReadOptionDefaults(OptionsRec& options, QSettings& user, QSettings& system,
                        SecretStore& secrets, const QString& fontName, const QString& fontSize) {
    // The character set starts from the system settings, "Default ANSI" when absent; a user
    // CharSet key, read later with the texts, replaces it.
    QString charSet = QStringLiteral("Default ANSI");
    if (system.contains(Key("CharSet"))) {
        charSet = system.value(Key("CharSet")).toString();
    }
    const QString cellComment = options.cellComment;
    options = DefaultOptions(fontName, fontSize);
    options.charSet = charSet;
    // Without a user Options group the defaults stand as they are, the default comment prefix
    // included; otherwise the prefix held on entry is restored before the stored keys are read
    // over it.
    if (!user.childGroups().contains(kGroup)) {
        return;
    }
    options.cellComment = cellComment;
    for (const auto& flag : kFlags) {
        if (user.contains(Key(flag.name))) {
            // Flags are stored as integers; any non-zero value is true.
            options.*flag.member = ToInt(user.value(Key(flag.name)), 0) != 0;
        }
    }
    for (const auto& number : kIntegers) {
        if (user.contains(Key(number.name))) {
            options.*number.member = ToInt(user.value(Key(number.name)), options.*number.member);
        }
    }
    for (const auto& text : kTexts) {
        if (user.contains(Key(text.name))) {
            options.*text.member = user.value(Key(text.name)).toString();
        }
    }

    // A password that an older version kept in the settings file moves to the keychain.
    if (user.contains(Key("Password"))) {
        const QString stored = user.value(Key("Password")).toString();
        // The plain-text key is removed only after the secret store accepts the password, so a
        // failed write leaves it in the settings for a later try.
        if (secrets.write(kOptionsPasswordSecret, stored)) {
            user.remove(Key("Password"));
        }
    }
    // A missing secret gives an empty password.
    options.password = secrets.read(kOptionsPasswordSecret).value_or(QString());

    // The old UTF8 flag, when set, wins over any CharSet read above and is written as the CharSet
    // key; the flag is removed whether set or not.
    if (user.contains(Key("UTF8"))) {
        if (ToInt(user.value(Key("UTF8")), 0) != 0) {
            options.charSet = QStringLiteral("UTF8");
            user.setValue(Key("CharSet"), options.charSet);
        }
        user.remove(Key("UTF8"));
    }
    user.sync();
}

bool WriteOptionDefaults(const OptionsRec& options, QSettings& user, SecretStore& secrets) {
    for (const auto& flag : kFlags) {
        user.setValue(Key(flag.name), options.*flag.member ? 1 : 0);
    }
    for (const auto& number : kIntegers) {
        user.setValue(Key(number.name), options.*number.member);
    }
    for (const auto& text : kTexts) {
        user.setValue(Key(text.name), options.*text.member);
    }
    // Any plain-text password left in the settings is dropped on every write, and the settings are
    // synced before the secret store is touched.
    user.remove(Key("Password"));
    user.sync();
    // An empty password removes the secret rather than storing an empty one.
    const bool stored = options.password.isEmpty()
                            ? secrets.remove(kOptionsPasswordSecret)
                            : secrets.write(kOptionsPasswordSecret, options.password);
    // True only when the secret step succeeded and the store reports itself persistent.
    return stored && secrets.isPersistent();
}

// The character set goes to both the user and system settings, the two message flags only to the
// user's; ReadOptionDefaults starts from the system CharSet.
void WriteGlobalOptions(const OptionsRec& options, QSettings& user, QSettings& system) {
    user.setValue(Key("CharSet"), options.charSet);
    user.setValue(Key("ShowMsg"), options.showMsg ? 1 : 0);
    user.setValue(Key("ShowFlash"), options.showFlash ? 1 : 0);
    user.sync();
    system.setValue(Key("CharSet"), options.charSet);
    system.sync();
}

namespace {

struct CharacterSet {
    const char16_t* name;
    int codePage;
};

// Display order of the list; "Default ANSI" and the separator map to the system code page.
constexpr std::array kCharacterSets{
    CharacterSet{u"Default ANSI", CodePage::SystemAnsi},
    CharacterSet{u"AL32UTF8", CodePage::Utf8},
    CharacterSet{u"UTF8", CodePage::Utf8},
    CharacterSet{u"--------------------------", CodePage::SystemAnsi},
    CharacterSet{u"AR8ISO8859P6", 28596},
    CharacterSet{u"AR8MSWIN1256e", 1256},
    CharacterSet{u"BLTMSWIN1257", 1257},
    CharacterSet{u"CL8ISO8859P5", 28595},
    CharacterSet{u"CL8MSWIN1251", 1251},
    CharacterSet{u"EE8ISO8859P2", 28592},
    CharacterSet{u"EL8ISO8859P7", 28597},
    CharacterSet{u"EE8MSWIN1250", 1250},
    CharacterSet{u"EL8MSWIN1253", 1253},
    CharacterSet{u"IW8MSWIN1255", 1255},
    CharacterSet{u"JA16EUC", 20932},
    CharacterSet{u"JA16EUCTILDE", 20932},
    CharacterSet{u"JA16SJIS", 932},
    CharacterSet{u"JA16SJISTILDE", 932},
    CharacterSet{u"KO16MSWIN949", 949},
    CharacterSet{u"TH8TISASCII", 874},
    CharacterSet{u"TR8MSWIN1254", 1254},
    CharacterSet{u"WE8ISO8859P1", 28591},
    CharacterSet{u"WE8ISO8859P9", 28599},
    CharacterSet{u"WE8ISO8859P15", 28605},
    CharacterSet{u"WE8MSWIN1252", 1252},
    CharacterSet{u"ZHS16GBK", 936},
    CharacterSet{u"ZHT16HKSCS", 950},
    CharacterSet{u"ZHT16MSWIN950", 950},
};

} // namespace

const QStringList& CharacterSetNames() {
    // The names are built once, on first use, in the order of kCharacterSets.
    static const QStringList names = [] {
        QStringList list;
        for (const auto& set : kCharacterSets) {
            list << QString::fromUtf16(set.name);
        }
        return list;
    }();
    return names;
}

const QString& CharacterSetSeparator() {
    // Index 3 is the separator row of kCharacterSets; moving that row means changing this index.
    return CharacterSetNames().at(3);
}

int PlaybackEncoding(const QString& charSet) {
    for (const auto& set : kCharacterSets) {
        // Names compare with exact case and the first match wins; a name not in the list plays
        // back with the system code page.
        if (charSet == QStringView(set.name)) {
            return set.codePage;
        }
    }
    return CodePage::SystemAnsi;
}

} // namespace qv
