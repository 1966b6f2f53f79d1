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
