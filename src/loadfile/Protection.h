#pragma once

#include "loadfile/Scramble.h"

#include <QString>
#include <array>
#include <optional>

namespace qv {

// What a protected load allows its users, and the password that guards the permission dialog.
// Flags are numbered 1 to 44 in the order they are stored.
struct ProtectionRec {
    static constexpr int kFlagCount = 44;

    // Flags that other parts of the program ask about by name.
    enum Flag : int {
        WindowList = 1,
        CommandGroupList = 2,
        ScriptCode = 3,
        Commands = 4,
        Options = 5,
        ColumnSetup = 6,
        MacroDelays = 7,
        Notes = 8,
        CellConversion = 9,
        SetupDatabases = 10,
        MacroRecorder = 11,
        UnencryptedFiles = 12,
    };
    // The first flag of each sheet's block; within a block the order is insert columns, delete
    // columns, dynamic columns, insert rows, delete rows, dynamic rows, comments, sort, import
    // data, Excel import, and (header and footer only) hiding and showing.
    static constexpr int kHeaderSheetFirst = 13;
    static constexpr int kMainSheetFirst = 24;
    static constexpr int kFooterSheetFirst = 34;

    QString password;
    std::array<bool, kFlagCount> flags = AllAllowed();

    bool allows(int flag) const { return flags.at(size_t(flag - 1)); }
    void setAllowed(int flag, bool allowed) { flags.at(size_t(flag - 1)) = allowed; }

    static constexpr std::array<bool, kFlagCount> AllAllowed() {
        std::array<bool, kFlagCount> all{};
        all.fill(true);
        return all;
    }

    friend bool operator==(const ProtectionRec&, const ProtectionRec&) = default;
};

// What the protection allows in the main window, worked out once so the window only applies it.
struct ProtectionDecisions {
    // Per sheet: the structural edits, comments, sorting, imports and hiding.
    struct Sheet {
        bool insertColumns = true;
        bool deleteColumns = true;
        bool autoCol = true;
        bool insertRows = true;
        bool deleteRows = true;
        bool autoRow = true;
        bool comments = true;
        bool sort = true;
        bool importData = true;
        bool excelImport = true;
        bool showHide = true;
        friend bool operator==(const Sheet&, const Sheet&) = default;
    };

    bool windowList = true;         // the target window box
    bool commandGroupList = true;   // the command group box
    bool scriptTab = true;          // the Script tab is shown
    bool commands = true;           // Edit > Commands, the Commands button
    bool options = true;            // Tools > Options, the Options button
    bool browserControlMenu = true; // Tools > Browser Control
    bool columnSetup = true;        // column titles and setup, validation, title double-click
    bool delays = true;             // Tools > Delays & Timeouts, the Delays button
    bool notesEditable = true;      // the notes box (read-only otherwise)
    bool convertMenus = true;       // the Convert to... menus
    bool setupDatabases = true;     // Tools > Setup Databases
    bool macroRecorder = true;      // Tools > Macro Recorder, the recorder button
    QString saveFilter;             // the save dialog's filter
    Sheet header;
    Sheet main;
    Sheet footer;
    friend bool operator==(const ProtectionDecisions&, const ProtectionDecisions&) = default;
};

// Works out what `protection` allows for a load in forms playback or macro mode. Several
// controls also need macro loads (macro mode with "Enable Macro Loads" on); Browser Control also
// needs the browser option; some sheet edits exist in macro mode only.
ProtectionDecisions DecideProtection(const ProtectionRec& protection, bool formsPlayback,
                                     bool enableMacro, bool browserControl, bool headerHasData);

// The plain text of the "Protection=" value: the password, then ":1" or ":0" per flag.
QString WriteProtection(const ProtectionRec& protection);

// Reads that plain text. The last 44 fields are the flags (each allowed unless it reads as the
// number 0) and everything before them is the password, so a password holding ":" or starting
// with a double quote reads back whole. Nothing when there are fewer than 45 fields.
std::optional<ProtectionRec> ReadProtection(const QString& plain);

// The stored "Protection=" value: the plain text enciphered (EncipherText, which is the plain
// scrambler for a password of characters up to U+007F) with the protection key pair, every
// carriage return written "%CR%" and line feed "%LF%". A zero character, which would end the
// file's text, is written "%00%", and a "%" that would otherwise start one of these tokens is
// written "%25%"; values without either are exactly the scrambled text with CR and LF escaped.
QString EncodeProtectionValue(const ProtectionRec& protection, ScrambleKeys keys);

// Undoes EncodeProtectionValue; nothing when the value is damaged.
std::optional<ProtectionRec> DecodeProtectionValue(const QString& value, ScrambleKeys keys);

} // namespace qv
