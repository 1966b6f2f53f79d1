#pragma once

#include <QString>
#include <QStringList>

class QSettings;

namespace qv {

class SecretStore;

// The options of a load and the user's defaults for new loads. Most of them travel with the load
// file; the user's defaults live in the settings group "Options" (flags as 0 or 1), written by
// Make Default. CharSet, ShowMsg and ShowFlash are global and written whenever the options are
// confirmed. Member names follow the settings value names.
struct OptionsRec {
    bool hourGlass = false;     // "HourGlass": wait while the target shows the hourglass
    bool autoInsert = true;     // "AutoInsert": put the column's command into blank cells
    bool progressBar = true;    // "ProgressBar"
    bool legacyKeyMode = false; // "LegacyKeyMode"
    bool titleSize = false;     // "TitleSize": fit columns to their titles
    bool autoTab = false;       // "AutoTab": Tab after every data cell
    bool enableMacro = true;    // "EnableMacro"
    bool exitApps = false;      // "ExitApps": exit E-Business Suite after a playback load
    bool pasteCtrlV = true;     // "PasteCtrlV": paste with Ctrl+V, else Shift+Insert
    bool pasteLoad = true;      // "PasteLoad": default load method copy and paste, else keys
    bool datePicker = true;     // "DatePicker"
    bool showMsg = true;        // "ShowMsg" (global)
    bool showFlash = true;      // "ShowFlash" (global)
    int dataSource = 0;         // "DataSource": Excel import takes 0 selected / 1 all data
    int importLoad = 0;         // "ImportLoad": 0 import only / 1 import and start the load
    int dataColour = 16777215;  // "DataColour" (RGB as an integer; white)
    int commandColour = 16777215;
    int keystrokeColour = 16777215;
    QString userName;       // "UserName", upper case
    QString password;       // "Password", upper case; kept in the keychain, never in settings
    QString responsibility; // "Responsibility"
    QString fontName;       // "FontName"
    QString fontSize;       // "FontSize": a whole number as text
    QString charSet = QStringLiteral("Default ANSI"); // "CharSet" (global)
    QString cellComment;                              // "CellComment": comment cell prefix

    friend bool operator==(const OptionsRec&, const OptionsRec&) = default;
};

// The keychain entry of the legacy login password.
inline const QString kOptionsPasswordSecret = QStringLiteral("Options/Password");

// Options with every value at its default; the font is the sheets' current font.
OptionsRec DefaultOptions(const QString& fontName, const QString& fontSize);

// Reads the user's defaults into `options`: CharSet from the machine's settings, then every
// option the user's "Options" group holds, the table's default for each one it lacks (CharSet
// and CellComment keep their values then). A legacy "UTF8" flag that is on becomes CharSet
// "UTF8" (written back); the flag is deleted either way. A password still stored in the
// settings moves to `secrets`.
void ReadOptionDefaults(OptionsRec& options, QSettings& user, QSettings& system,
                        SecretStore& secrets, const QString& fontName, const QString& fontSize);

// Make Default: writes every option to the user's "Options" group, the password to `secrets`.
// Returns false when the password could only be kept for this run (no keychain).
bool WriteOptionDefaults(const OptionsRec& options, QSettings& user, SecretStore& secrets);

// What confirming the options writes: CharSet, ShowMsg and ShowFlash to the user's settings and
// CharSet to the machine's (a failure there is ignored).
void WriteGlobalOptions(const OptionsRec& options, QSettings& user, QSettings& system);

// The character-set list in display order; the fourth entry is a separator line.
const QStringList& CharacterSetNames();

// The separator entry of the list; choosing it selects "UTF8".
const QString& CharacterSetSeparator();

// The code page of forms playback files for a character-set option: 0 for the system code page,
// 65001 for UTF-8 (written without byte-order mark), otherwise the code page number. Names are
// compared exactly; an unknown name gives the system code page.
int PlaybackEncoding(const QString& charSet);

} // namespace qv
