#include "loadfile/Protection.h"

#include "core/TextHelpers.h"

#include <QStringList>
#include <array>

namespace qv {

ProtectionDecisions DecideProtection(const ProtectionRec& p, bool formsPlayback, bool enableMacro,
                                     bool browserControl, bool headerHasData) {
    const bool macroMode = !formsPlayback;
    const bool macroLoads = macroMode && enableMacro;
    ProtectionDecisions d;
    d.windowList = p.allows(ProtectionRec::WindowList) && macroLoads;
    d.commandGroupList = p.allows(ProtectionRec::CommandGroupList) && macroLoads;
    d.scriptTab = p.allows(ProtectionRec::ScriptCode);
    d.commands = p.allows(ProtectionRec::Commands) && macroLoads;
    d.options = p.allows(ProtectionRec::Options);
    d.columnSetup = p.allows(ProtectionRec::ColumnSetup);
    d.browserControlMenu = d.columnSetup && macroLoads && browserControl;
    d.delays = p.allows(ProtectionRec::MacroDelays) && macroLoads;
    d.notesEditable = p.allows(ProtectionRec::Notes);
    d.convertMenus = p.allows(ProtectionRec::CellConversion) && macroLoads;
    d.setupDatabases = p.allows(ProtectionRec::SetupDatabases);
    d.macroRecorder = p.allows(ProtectionRec::MacroRecorder) && macroLoads;
    if (formsPlayback) {
        d.saveFilter = QStringLiteral("Forms Playback Files (*.frp)|*.frp");
    } else if (p.allows(ProtectionRec::UnencryptedFiles)) {
        d.saveFilter =
            QStringLiteral("Quorvane File (*.qvn)|*.QVN|Encrypted Quorvane File (*.qvnx)|*.QVNX");
    } else {
        d.saveFilter = QStringLiteral("Encrypted Quorvane File (*.qvnx)|*.QVNX");
    }

    // Within each sheet's block: insert, delete and dynamic columns, insert, delete and dynamic
    // rows, comments, sort, import data, Excel import, then hiding and showing.
    const auto sheet = [&](int first, int macroOnlyEdits) {
        ProtectionDecisions::Sheet s;
        bool* edits[] = {&s.insertColumns, &s.deleteColumns, &s.autoCol,
                         &s.insertRows,    &s.deleteRows,    &s.autoRow};
        for (int i = 0; i < 6; ++i) {
            *edits[i] = p.allows(first + i) && (i >= macroOnlyEdits || macroMode);
        }
        s.comments = p.allows(first + 6);
        s.sort = p.allows(first + 7);
        s.importData = p.allows(first + 8);
        s.excelImport = p.allows(first + 9);
        return s;
    };
    d.header = sheet(ProtectionRec::kHeaderSheetFirst, 6);
    d.header.showHide =
        p.allows(ProtectionRec::kHeaderSheetFirst + 10) && (macroMode || headerHasData);
    d.main = sheet(ProtectionRec::kMainSheetFirst, 3);
    d.main.showHide = false; // the main sheet is always shown
    d.footer = sheet(ProtectionRec::kFooterSheetFirst, 0);
    d.footer.showHide = p.allows(ProtectionRec::kFooterSheetFirst + 10) && macroMode;
    return d;
}

QString WriteProtection(const ProtectionRec& protection) {
    QString text = protection.password;
    text.reserve(text.size() + 2 * ProtectionRec::kFlagCount);
    for (const bool allowed : protection.flags) {
        text += allowed ? u":1" : u":0";
    }
    return text;
}

std::optional<ProtectionRec> ReadProtection(const QString& plain) {
    const QStringList fields = plain.split(u':');
    if (fields.size() < ProtectionRec::kFlagCount + 1) {
        return std::nullopt;
    }
    ProtectionRec protection;
    const qsizetype firstFlag = fields.size() - ProtectionRec::kFlagCount;
    protection.password = fields.mid(0, firstFlag).join(u':');
    for (int i = 0; i < ProtectionRec::kFlagCount; ++i) {
        bool ok = false;
        const int value = fields[firstFlag + i].trimmed().toInt(&ok);
        protection.flags[size_t(i)] = !(ok && value == 0);
    }
    return protection;
}

namespace {

struct Token {
    const char16_t* text;
    QChar character;
};

constexpr std::array kTokens{
    Token{u"%CR%", QChar(u'\r')},
    Token{u"%LF%", QChar(u'\n')},
    Token{u"%00%", QChar(u'\0')},
    Token{u"%25%", QChar(u'%')},
};

// The token that starts at `pos`, compared without regard to case as the file reader does.
const Token* TokenAt(QStringView text, qsizetype pos) {
    for (const Token& token : kTokens) {
        const QStringView t(token.text);
        if (text.sliced(pos).startsWith(t, Qt::CaseInsensitive)) {
            return &token;
        }
    }
    return nullptr;
}

} // namespace

QString EncodeProtectionValue(const ProtectionRec& protection, ScrambleKeys keys) {
    const QString scrambled = EncipherText(WriteProtection(protection), keys);
    QString value;
    value.reserve(scrambled.size() + 16);
    for (qsizetype i = 0; i < scrambled.size(); ++i) {
        const QChar c = scrambled[i];
        if (c == u'\r') {
            value += u"%CR%";
        } else if (c == u'\n') {
            value += u"%LF%";
        } else if (c == u'\0') {
            value += u"%00%";
        } else if (c == u'%' && TokenAt(scrambled, i)) {
            value += u"%25%";
        } else {
            value += c;
        }
    }
    return value;
}

std::optional<ProtectionRec> DecodeProtectionValue(const QString& value, ScrambleKeys keys) {
    QString scrambled;
    scrambled.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] == u'%') {
            if (const Token* token = TokenAt(value, i)) {
                scrambled += token->character;
                i += 3;
                continue;
            }
        }
        scrambled += value[i];
    }
    return ReadProtection(DecipherText(scrambled, keys));
}

} // namespace qv
