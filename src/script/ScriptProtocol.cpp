/*
 * Carries out the script's messages. Dispatch decodes a message as UTF-8, splits it into
 * ScriptFields and looks up the first field in a static command table. It then calls the matching
 * member handler. Each handler reads its fields, acts on the load's sheets or on the peers
 * (surface, scope asker, browser driver and state, desktop), and answers through channel_ with
 * Reply or Ok; DONE, MSG and ERR send no reply. A missing peer gives the answer that the absent
 * dialog or browser would give. A std::exception thrown while handling is caught in Dispatch,
 * becomes a "PHPHandler Exception:" line on the Script tab, and no reply follows.
 */
#include "script/ScriptProtocol.h"

#include "browser/BrowserDriver.h"
#include "browser/BrowserState.h"
#include "browser/CdpBrowser.h"
#include "core/ScriptTextEscape.h"
#include "loadfile/LoadDocument.h"
#include "macro/LoadParams.h"
#include "platform/Clock.h"
#include "platform/Desktop.h"
#include "platform/Waiter.h"
#include "script/ScriptChannel.h"
#include "script/ScriptFields.h"
#include "script/ScriptSurface.h"

#include <QHash>
#include <QJsonValue>
#include <QStringDecoder>
#include <algorithm>
#include <limits>

namespace qv {

namespace {

const QString kOk = QStringLiteral("OK");
constexpr QChar kFieldSeparator(ScriptFields::kFieldSeparator);
constexpr QChar kListSeparator(ScriptFields::kListSeparator);
// Failure lines quote at most this many bytes of the message that failed.
constexpr qsizetype kFailurePrefixBytes = 100;

// The texts of the sheets and dialogs go into replies escaped: a cell holding the message end or
// a separator must not cut the reply, or every later reply would answer the wrong question.
using Escape = ScriptTextEscape;

// Blanks and control characters off both ends.
QString TrimControls(const QString& text) {
    // Every character with a code up to 32 is cut from either end. Example: "\t hi\r\n" becomes
    // "hi".
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin].unicode() <= 32) {
        ++begin;
    }
    while (end > begin && text[end - 1].unicode() <= 32) {
        --end;
    }
    return text.mid(begin, end - begin);
}

// Boolean fields in replies are always the single character "1" or "0".
QString Flag(bool on) {
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

// An index range [from, from + count - 1] that stays within int.
int LastOf(int from, int count) {
    // Summed in 64 bits so that a huge count cannot wrap. Example: from 2147483647 with count 2
    // gives 2147483648, clamped to INT_MAX; count 0 gives from - 1.
    const qint64 last = qint64(from) + qint64(count) - 1;
    return int(
        std::clamp<qint64>(last, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

void CheckCell(int col, int row) {
    // Throwing here ends the command in Dispatch's catch, so the script gets no reply and the
    // Script tab gets a failure line.
    if (col < 0 || row < 0 || col >= SheetModel::kMaxColCount || row >= SheetModel::kMaxRowCount) {
        throw ScriptCommandFailure();
    }
}

// The answer of a message box nobody could show: its Cancel button, else its first button.
int UnansweredBox(int flags) {
    // Only the low four bits choose the button set. Example: flags 0x24 has low bits 4, so the
    // answer is 7.
    switch (flags & 0xF) {
    case 1: // OK, Cancel
    case 3: // Yes, No, Cancel
    case 5: // Retry, Cancel
        return 2;
    case 2: // Abort, Retry, Ignore
        return 3;
    case 4: // Yes, No
        return 7;
    default:
        return 1;
    }
}

std::optional<BrowserPage> ActivePageOf(BrowserDriver* driver) {
    // A null or unavailable driver yields no page, and every browser command then skips its
    // action.
    if (driver == nullptr || !driver->IsAvailable()) {
        return std::nullopt;
    }
    return driver->ActivePage();
}

} // namespace

// The two folders are used only by StripFolders to shorten paths in ERR text.
ScriptProtocol::ScriptProtocol(LoadDocument& load, ScriptChannel& channel, QString programFolder,
                               QString userDataFolder)
    : load_(load), channel_(channel), programFolder_(std::move(programFolder)),
      userDataFolder_(std::move(userDataFolder)) {}

// The cut is made in bytes, so a multi-byte UTF-8 character at the edge can be split.
QString ScriptProtocol::FailureLine(const QByteArray& message) {
    return QStringLiteral("PHPHandler Exception: ") +
           QString::fromUtf8(message.first(std::min(message.size(), kFailurePrefixBytes)));
}

// Sends no reply; the script learns nothing about its oversized message.
void ScriptProtocol::RefuseOversized(const QByteArray& prefix) {
    channel_.ScriptTabLine(FailureLine(prefix));
}

void ScriptProtocol::Dispatch(const QByteArray& message) {
    // The decoder is stateless, so hasError reflects this message alone and not bytes left over
    // from an earlier one.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(message);
    // The echo shows the decoded text even for a message that is refused just below.
    if (channel_.DebugEcho()) {
        channel_.ScriptTabLine(QStringLiteral("RCVD: ") + text);
    }
    try {
        // A message that is not UTF-8 cannot be read as the script meant it: refused whole.
        if (decoder.hasError()) {
            throw ScriptCommandFailure();
        }
        const ScriptFields fields(text);
        // A message with no fields is dropped silently, with no reply.
        if (fields.isEmpty()) {
            return;
        }
        if (const Handler handler = Find(fields.Command())) {
            (this->*handler)(fields);
        } else {
            // An unknown command is left to the channel; no reply is sent here.
            channel_.UnknownMessage(text);
        }
    } catch (const std::exception&) {
        channel_.ScriptTabLine(FailureLine(message));
    }
}

ScriptProtocol::Handler ScriptProtocol::Find(const QString& command) {
    // Built once on first use. The lookup is exact and case-sensitive, and an unknown command
    // yields nullptr, which Dispatch tests.
    static const QHash<QString, Handler> handlers = {
        {QStringLiteral("DONE"), &ScriptProtocol::Done},
        {QStringLiteral("MSG"), &ScriptProtocol::Msg},
        {QStringLiteral("ERR"), &ScriptProtocol::Err},
        {QStringLiteral("DEBUG"), &ScriptProtocol::Debug},
        {QStringLiteral("HOURGLASS"), &ScriptProtocol::HourglassCmd},
        {QStringLiteral("CANCELMACRO"), &ScriptProtocol::CancelMacro},
        {QStringLiteral("MSBX"), &ScriptProtocol::Msbx},
        {QStringLiteral("INPUTQUERY"), &ScriptProtocol::InputQuery},
        {QStringLiteral("INPUTBOX"), &ScriptProtocol::InputBox},
        {QStringLiteral("LOV"), &ScriptProtocol::Lov},
        {QStringLiteral("GETDBCONN"), &ScriptProtocol::GetDbConn},
        {QStringLiteral("GETSCOPE"), &ScriptProtocol::GetScope},
        {QStringLiteral("GETCELLDATA"), &ScriptProtocol::GetCellData},
        {QStringLiteral("SETCELLDATA"), &ScriptProtocol::SetCellData},
        {QStringLiteral("GETROWDATA"), &ScriptProtocol::GetRowData},
        {QStringLiteral("SETROWDATA"), &ScriptProtocol::SetRowData},
        {QStringLiteral("GETCOLDATA"), &ScriptProtocol::GetColData},
        {QStringLiteral("SETCOLDATA"), &ScriptProtocol::SetColData},
        {QStringLiteral("CLRGRD"), &ScriptProtocol::ClrGrd},
        {QStringLiteral("CLEARCOL"), &ScriptProtocol::ClearCol},
        {QStringLiteral("CLEARROW"), &ScriptProtocol::ClearRow},
        {QStringLiteral("INSERTROW"), &ScriptProtocol::InsertRow},
        {QStringLiteral("DELETEROW"), &ScriptProtocol::DeleteRow},
        {QStringLiteral("INSERTCOL"), &ScriptProtocol::InsertCol},
        {QStringLiteral("DELETECOL"), &ScriptProtocol::DeleteCol},
        {QStringLiteral("GETROWCOUNT"), &ScriptProtocol::GetRowCount},
        {QStringLiteral("GETCOLCOUNT"), &ScriptProtocol::GetColCount},
        {QStringLiteral("GETLASTROW"), &ScriptProtocol::GetLastRow},
        {QStringLiteral("GETLASTCOL"), &ScriptProtocol::GetLastCol},
        {QStringLiteral("GETBLANKROWS"), &ScriptProtocol::GetBlankRows},
        {QStringLiteral("GETBLANKCOLS"), &ScriptProtocol::GetBlankCols},
        {QStringLiteral("SETROWCOUNT"), &ScriptProtocol::SetRowCount},
        {QStringLiteral("SETCOLCOUNT"), &ScriptProtocol::SetColCount},
        {QStringLiteral("SETBLANKROWS"), &ScriptProtocol::SetBlankRows},
        {QStringLiteral("SETBLANKCOLS"), &ScriptProtocol::SetBlankCols},
        {QStringLiteral("SHOWGRID"), &ScriptProtocol::ShowGrid},
        {QStringLiteral("HIDEGRID"), &ScriptProtocol::HideGrid},
        {QStringLiteral("SETDYNCOLS"), &ScriptProtocol::SetDynCols},
        {QStringLiteral("SHOWCONSOLE"), &ScriptProtocol::ShowConsole},
        {QStringLiteral("HIDECONSOLE"), &ScriptProtocol::HideConsole},
        {QStringLiteral("SETCONSOLEDATA"), &ScriptProtocol::SetConsoleData},
        {QStringLiteral("CLEARCONSOLE"), &ScriptProtocol::ClearConsole},
        {QStringLiteral("GETSOURCE"), &ScriptProtocol::GetSource},
        {QStringLiteral("GOURL"), &ScriptProtocol::GoUrl},
        {QStringLiteral("GOBACK"), &ScriptProtocol::GoBack},
        {QStringLiteral("GOFWD"), &ScriptProtocol::GoFwd},
        {QStringLiteral("GOHOME"), &ScriptProtocol::GoHome},
        {QStringLiteral("BRWSROPEN"), &ScriptProtocol::BrwsrOpen},
        {QStringLiteral("BRWSRCLOSE"), &ScriptProtocol::BrwsrClose},
        {QStringLiteral("BRWSRSHOW"), &ScriptProtocol::BrwsrShow},
        {QStringLiteral("BRWSRHIDE"), &ScriptProtocol::BrwsrHide},
        {QStringLiteral("BRWSRRUNNING"), &ScriptProtocol::BrwsrRunning},
        {QStringLiteral("BRWSRBUSY"), &ScriptProtocol::BrwsrBusy},
    };
    return handlers.value(command, nullptr);
}

// A missing sheet field means the main sheet. A number outside Header..Footer makes the whole
// command fail.
SheetModel& ScriptProtocol::Sheet(const ScriptFields& f, qsizetype index) const {
    const int sheet = f.NumberOr(index, LoadDocument::Main);
    if (sheet < LoadDocument::Header || sheet > LoadDocument::Footer) {
        throw ScriptCommandFailure();
    }
    return load_.sheet(sheet);
}

// Like Sheet, but a bad sheet number gives nullptr, so callers skip their work and still answer
// OK.
SheetModel* ScriptProtocol::OptionalSheet(const ScriptFields& f, qsizetype index) const {
    const int sheet = f.NumberOr(index, LoadDocument::Main);
    if (sheet < LoadDocument::Header || sheet > LoadDocument::Footer) {
        return nullptr;
    }
    return &load_.sheet(sheet);
}

void ScriptProtocol::Ok() {
    channel_.Reply(kOk);
}

// Only the first folder found is removed, and only its first occurrence. The program folder is
// tried before the per-user data folder.
QString ScriptProtocol::StripFolders(QString text) const {
    // php names the script by its full path; the user knows it as the script of the load.
    for (const QString& folder : {programFolder_, userDataFolder_}) {
        const qsizetype at = folder.isEmpty() ? -1 : text.indexOf(folder);
        if (at >= 0) {
            text.remove(at, folder.size());
            break;
        }
    }
    return text;
}

// --- Control and output ----------------------------------------------------------------------

void ScriptProtocol::Done(const ScriptFields&) {
    // DONE sends no reply; the channel ends the call that is waiting.
    channel_.Done();
}

void ScriptProtocol::Msg(const ScriptFields& f) {
    // MSG and ERR send no reply.
    channel_.InfoLine(TrimControls(f.Text(1)));
}

void ScriptProtocol::Err(const ScriptFields& f) {
    // The folder is stripped before trimming, so any blanks it leaves at the front are trimmed
    // too.
    channel_.ErrorLine(TrimControls(StripFolders(f.Text(1))));
}

void ScriptProtocol::Debug(const ScriptFields& f) {
    // Any text other than exactly "0" turns the echo on.
    channel_.SetDebugEcho(f.Text(1) != u"0");
    Ok();
}

void ScriptProtocol::HourglassCmd(const ScriptFields& f) {
    // As with DEBUG, only "0" turns the hourglass off.
    channel_.Hourglass(f.Text(1) != u"0");
    Ok();
}

void ScriptProtocol::CancelMacro(const ScriptFields& f) {
    // The reason is optional: scripts written before it send the command alone.
    channel_.CancelMacro(f.Has(1) ? f.Text(1) : QString());
    Ok();
}

// --- Dialogs ---------------------------------------------------------------------------------

void ScriptProtocol::Msbx(const ScriptFields& f) {
    const QString& text = f.Text(1);
    QString caption = f.Text(2);
    const int flags = f.Number(3);
    // An empty caption is replaced by the program's fixed name.
    if (caption.isEmpty()) {
        caption = QStringLiteral("Quorvane");
    }
    const int answer =
        peers.surface ? peers.surface->MessageBox(text, caption, flags) : UnansweredBox(flags);
    channel_.Reply(QString::number(answer));
}

void ScriptProtocol::InputQuery(const ScriptFields& f) {
    const QString& caption = f.Text(1);
    const QString& prompt = f.Text(2);
    const QString& value = f.Text(3);
    // The reply is "1", separator, edited text, or "0", separator, original value. kField escaping
    // keeps separators in the text from splitting the reply.
    const std::optional<QString> edited =
        peers.surface ? peers.surface->InputQuery(caption, prompt, value) : std::nullopt;
    channel_.Reply(Flag(edited.has_value()) + kFieldSeparator +
                   Escape::Encode(edited.value_or(value), Escape::kField));
}

void ScriptProtocol::InputBox(const ScriptFields& f) {
    const QString& caption = f.Text(1);
    const QString& prompt = f.Text(2);
    const QString& fallback = f.Text(3);
    const std::optional<QString> entered =
        peers.surface ? peers.surface->InputBox(caption, prompt, fallback) : std::nullopt;
    // There is no flag here: a cancel returns the fallback, which the script cannot tell apart
    // from the user typing the fallback.
    channel_.Reply(Escape::Encode(entered.value_or(fallback), Escape::kAlone));
}

void ScriptProtocol::Lov(const ScriptFields& f) {
    const QString& caption = f.Text(1);
    const QStringList items = f.List(2);
    const ScriptChoice choice =
        peers.surface ? peers.surface->ListOfValues(caption, items) : ScriptChoice{};
    // Without a surface, a default ScriptChoice is sent.
    channel_.Reply(Flag(choice.ok) + kFieldSeparator +
                   Escape::Encode(choice.value, Escape::kField));
}

void ScriptProtocol::GetDbConn(const ScriptFields&) {
    QStringList fields;
    // A Cancel still tells the script what the dialog showed.
    const bool ok = peers.surface && peers.surface->DatabaseConnection(fields);
    for (QString& field : fields) {
        field = Escape::Encode(field, Escape::kField);
    }
    channel_.Reply(Flag(ok) + kFieldSeparator + fields.join(kFieldSeparator));
}

void ScriptProtocol::GetScope(const ScriptFields&) {
    // The main window is shown first so that the scope dialog opens over it.
    if (peers.surface) {
        peers.surface->ShowMainWindow();
    }
    // params starts from the load's current scope, and its values are sent even after a cancel.
    LoadParamsRec params = NewLoadParams(load_);
    const bool ok = peers.scopeAsker && peers.scopeAsker->AskLoadScope(params, true);
    // Ten fields in a fixed order, with the ok flag last.
    const QStringList parts = {
        QString::number(params.headerFirstCol),
        QString::number(params.headerLastCol),
        QString::number(params.mainFirstRow),
        QString::number(params.mainLastRow),
        QString::number(params.mainFirstCol),
        QString::number(params.mainLastCol),
        QString::number(params.footerFirstCol),
        QString::number(params.footerLastCol),
        Flag(params.stepMode),
        Flag(ok),
    };
    channel_.Reply(parts.join(kFieldSeparator));
}

// --- Sheet contents --------------------------------------------------------------------------

void ScriptProtocol::GetCellData(const ScriptFields& f) {
    const int col = f.Number(1);
    const int row = f.Number(2);
    const SheetModel& sheet = Sheet(f, 3);
    // Coordinates outside the used range give an empty reply rather than a failure; only a bad
    // sheet number fails.
    const bool inside = col >= 0 && row >= 0 && col <= sheet.LastCol() && row <= sheet.LastRow();
    channel_.Reply(inside ? Escape::Encode(sheet.GetCells(col, row), Escape::kAlone) : QString());
}

void ScriptProtocol::SetCellData(const ScriptFields& f) {
    const int col = f.Number(1);
    const int row = f.Number(2);
    const QString& text = f.Text(3);
    SheetModel& sheet = Sheet(f, 4);
    // The sheet is checked before the cell, and a cell beyond LastRow or LastCol is allowed up to
    // the sheet maximums.
    CheckCell(col, row);
    sheet.SetCells(col, row, text);
    Ok();
}

void ScriptProtocol::GetRowData(const ScriptFields& f) {
    int row = f.NumberOr(1, 1);
    const SheetModel& sheet = Sheet(f, 2);
    // Only the main sheet has rows to choose; the other sheets always use row 1.
    if (&sheet != &load_.main()) {
        row = 1;
    }
    QStringList texts;
    // Columns start at 1, so column 0 is never part of the reply.
    for (int col = 1; col <= sheet.LastCol(); ++col) {
        texts << Escape::Encode(sheet.GetCells(col, row), Escape::kItemAlone);
    }
    channel_.Reply(texts.join(kListSeparator));
}

void ScriptProtocol::SetRowData(const ScriptFields& f) {
    int row = f.NumberOr(1, 1);
    SheetModel& sheet = Sheet(f, 2);
    const QStringList values = f.List(3);
    if (&sheet != &load_.main()) {
        row = 1;
    } else if (row == -1) {
        row = sheet.LastRow() + 1;
    }
    // The number of values is the last column written, so the check covers the whole row. An empty
    // list only checks column 0 and writes nothing.
    CheckCell(int(values.size()), row);
    for (int i = 0; i < values.size(); ++i) {
        sheet.SetCells(i + 1, row, values[i]);
    }
    Ok();
}

void ScriptProtocol::GetColData(const ScriptFields& f) {
    const int col = f.NumberOr(1, 1);
    const SheetModel& sheet = Sheet(f, 2);
    QStringList texts;
    for (int row = 1; row <= sheet.LastRow(); ++row) {
        texts << Escape::Encode(sheet.GetCells(col, row), Escape::kItemAlone);
    }
    channel_.Reply(texts.join(kListSeparator));
}

void ScriptProtocol::SetColData(const ScriptFields& f) {
    int col = f.NumberOr(1, 1);
    SheetModel& sheet = Sheet(f, 2);
    const QStringList values = f.List(3);
    if (col == -1) {
        col = sheet.LastCol() + 1;
    }
    // The clamp keeps a huge list from wrapping when cast to int. A list of kMaxRowCount or more
    // values then fails, since its last row would be kMaxRowCount.
    CheckCell(col, int(std::min<qsizetype>(values.size(), SheetModel::kMaxRowCount)));
    for (int i = 0; i < values.size(); ++i) {
        sheet.SetCells(col, i + 1, values[i]);
    }
    Ok();
}

void ScriptProtocol::ClrGrd(const ScriptFields& f) {
    // An invalid sheet number is ignored, and the reply is still OK.
    if (SheetModel* sheet = OptionalSheet(f, 1)) {
        sheet->ClearGrid();
    }
    Ok();
}

void ScriptProtocol::ClearCol(const ScriptFields& f) {
    const int col = f.Number(1);
    const int count = f.NumberOr(2, 1);
    SheetModel& sheet = Sheet(f, 3);
    if (count > 0) {
        // Example: col 3 with count 2 clears columns 3 to 4 on rows 1 to LastRow. A count of 0 or
        // less does nothing.
        sheet.ClearCells(CellRect{col, 1, LastOf(col, count), sheet.LastRow()});
    }
    Ok();
}

void ScriptProtocol::ClearRow(const ScriptFields& f) {
    const int row = f.Number(1);
    const int count = f.NumberOr(2, 1);
    SheetModel& sheet = Sheet(f, 3);
    if (count > 0) {
        // Clears the rows row..row+count-1 across columns 1 to LastCol.
        sheet.ClearCells(CellRect{1, row, sheet.LastCol(), LastOf(row, count)});
    }
    Ok();
}

void ScriptProtocol::InsertRow(const ScriptFields& f) {
    const int row = f.Number(1);
    const int count = f.Number(2);
    // Rows are inserted only on the main sheet, and count goes to InsertRows unchecked.
    load_.main().InsertRows(row, count);
    Ok();
}

void ScriptProtocol::DeleteRow(const ScriptFields& f) {
    const int row = f.Number(1);
    const int count = f.Number(2);
    if (count > 0) {
        // DeleteRows takes the first and last row. Example: row 4 with count 3 deletes rows 4 to
        // 6.
        load_.main().DeleteRows(row, LastOf(row, count));
    }
    Ok();
}

void ScriptProtocol::InsertCol(const ScriptFields& f) {
    const int col = f.Number(1);
    const int count = f.Number(2);
    // Unlike INSERTROW, the sheet is chosen by field 3.
    Sheet(f, 3).InsertCols(col, count);
    Ok();
}

void ScriptProtocol::DeleteCol(const ScriptFields& f) {
    const int col = f.Number(1);
    const int count = f.Number(2);
    SheetModel& sheet = Sheet(f, 3);
    if (count > 0) {
        sheet.DeleteCols(col, LastOf(col, count));
    }
    Ok();
}

// --- Sheet sizes -----------------------------------------------------------------------------

void ScriptProtocol::GetRowCount(const ScriptFields& f) {
    channel_.Reply(QString::number(Sheet(f, 1).RowCount()));
}

void ScriptProtocol::GetColCount(const ScriptFields& f) {
    channel_.Reply(QString::number(Sheet(f, 1).ColCount()));
}

void ScriptProtocol::GetLastRow(const ScriptFields& f) {
    channel_.Reply(QString::number(Sheet(f, 1).LastRow()));
}

void ScriptProtocol::GetLastCol(const ScriptFields& f) {
    channel_.Reply(QString::number(Sheet(f, 1).LastCol()));
}

void ScriptProtocol::GetBlankRows(const ScriptFields&) {
    // Blank rows are asked only of the main sheet; no sheet field is read.
    channel_.Reply(QString::number(load_.main().BlankRows()));
}

void ScriptProtocol::GetBlankCols(const ScriptFields& f) {
    channel_.Reply(QString::number(Sheet(f, 1).BlankCols()));
}

void ScriptProtocol::SetRowCount(const ScriptFields& f) {
    const int count = f.Number(1);
    // SetRowCount gets count + 1 (10 becomes 11), clamped at INT_MAX.
    load_.main().SetRowCount(LastOf(count, 2));
    Ok();
}

void ScriptProtocol::SetColCount(const ScriptFields& f) {
    const int count = f.Number(1);
    if (SheetModel* sheet = OptionalSheet(f, 2)) {
        // As for rows, count + 1 is passed; an invalid sheet skips the change.
        sheet->SetColCount(LastOf(count, 2));
    }
    Ok();
}

void ScriptProtocol::SetBlankRows(const ScriptFields& f) {
    load_.main().SetBlankRows(f.Number(1));
    Ok();
}

void ScriptProtocol::SetBlankCols(const ScriptFields& f) {
    const int count = f.Number(1);
    if (SheetModel* sheet = OptionalSheet(f, 2)) {
        sheet->SetBlankCols(count);
    }
    Ok();
}

void ScriptProtocol::ShowGrid(const ScriptFields& f) {
    const int sheet = f.Number(1);
    // Only the header and footer can be shown or hidden. The main sheet or any other number is
    // ignored, with OK still sent.
    if ((sheet == LoadDocument::Header || sheet == LoadDocument::Footer) && peers.surface) {
        peers.surface->ShowSheet(sheet, true);
    }
    Ok();
}

void ScriptProtocol::HideGrid(const ScriptFields& f) {
    const int sheet = f.Number(1);
    if ((sheet == LoadDocument::Header || sheet == LoadDocument::Footer) && peers.surface) {
        peers.surface->ShowSheet(sheet, false);
    }
    Ok();
}

void ScriptProtocol::SetDynCols(const ScriptFields& f) {
    // A missing flag field counts as 0 and withdraws the permissions.
    const bool allowed = f.NumberOr(1, 0) != 0;
    const int sheet = f.NumberOr(2, LoadDocument::Main);
    static constexpr int kFirst[3] = {ProtectionRec::kHeaderSheetFirst,
                                      ProtectionRec::kMainSheetFirst,
                                      ProtectionRec::kFooterSheetFirst};
    // In forms playback the permissions are left as they are, and the reply is still OK.
    if (load_.mode != LoadMode::FormsPlayback && sheet >= LoadDocument::Header &&
        sheet <= LoadDocument::Footer) {
        // Insert columns, delete columns and dynamic columns lead each sheet's block.
        for (int i = 0; i < 3; ++i) {
            // Three consecutive permission slots starting at the sheet's first are set to the same
            // value.
            load_.protection.setAllowed(kFirst[sheet] + i, allowed);
        }
        if (peers.surface) {
            peers.surface->ApplyPermissions();
        }
    }
    Ok();
}

// --- Console ---------------------------------------------------------------------------------

void ScriptProtocol::ShowConsole(const ScriptFields&) {
    if (peers.surface) {
        peers.surface->ShowConsole();
    }
    Ok();
}

void ScriptProtocol::HideConsole(const ScriptFields&) {
    if (peers.surface) {
        peers.surface->HideConsole();
    }
    Ok();
}

void ScriptProtocol::SetConsoleData(const ScriptFields& f) {
    // Starts from the current console data so that numeric fields the script omits keep their
    // values. The information text is always replaced, and the caption is cleared when field 6 is
    // absent.
    ScriptConsoleData data = peers.surface ? peers.surface->ConsoleData() : ScriptConsoleData{};
    data.columnPosition = f.NumberOr(1, data.columnPosition);
    data.columnCount = f.NumberOr(2, data.columnCount);
    data.rowPosition = f.NumberOr(3, data.rowPosition);
    data.rowCount = f.NumberOr(4, data.rowCount);
    data.information = f.Text(5);
    data.caption = f.Has(6) ? f.Text(6) : QString();
    if (peers.surface) {
        peers.surface->SetConsoleData(data);
    }
    Ok();
}

void ScriptProtocol::ClearConsole(const ScriptFields& f) {
    const QString& which = f.Text(1);
    // "0" clears the information list, "1" the error lists, "2" both; any other text clears
    // nothing.
    if (which == u"0" || which == u"2") {
        channel_.ClearInfo();
    }
    if (which == u"1" || which == u"2") {
        channel_.ClearErrors();
    }
    Ok();
}

// --- Browser ---------------------------------------------------------------------------------

void ScriptProtocol::GetSource(const ScriptFields&) {
    QString source;
    if (const std::optional<BrowserPage> page = ActivePageOf(peers.browser)) {
        // Only a CdpBrowser can evaluate script in the page; with any other driver the reply is
        // empty.
        if (auto* cdp = dynamic_cast<CdpBrowser*>(peers.browser)) {
            const std::optional<QJsonValue> value =
                cdp->EvaluateValue(*page, QStringLiteral("document.documentElement.innerHTML"));
            // A result that is missing or not a string also leaves the reply empty.
            if (value && value->isString()) {
                source = value->toString();
            }
        }
    }
    channel_.Reply(Escape::Encode(source, Escape::kAlone));
}

void ScriptProtocol::GoUrl(const ScriptFields& f) {
    const QString& url = f.Text(1);
    if (const std::optional<BrowserPage> page = ActivePageOf(peers.browser)) {
        peers.browser->Navigate(*page, url);
        // With no browser state, the wait always happens; otherwise it follows waitOnBusy, which
        // BRWSRBUSY sets.
        if (peers.browserState == nullptr || peers.browserState->waitOnBusy) {
            SystemClock clock;
            // The Waiter is given a check that turns true once the script no longer runs, so a
            // stop cuts the wait short.
            const Waiter waiter(clock, [this] { return !channel_.IsRunning(); });
            BrowserDriver* driver = peers.browser;
            waiter.WaitUntil(
                [&] {
                    // A page that failed to load ends the wait just as a finished one does.
                    const PageState state = driver->State(*page);
                    return state == PageState::Complete || state == PageState::Failed;
                },
                qint64(std::max(0, load_.delays.browserTimeout)) * 1000);
        }
    }
    // The reply is OK whether the page loaded, failed or timed out.
    Ok();
}

void ScriptProtocol::GoBack(const ScriptFields&) {
    if (const std::optional<BrowserPage> page = ActivePageOf(peers.browser)) {
        peers.browser->GoBack(*page);
    }
    Ok();
}

void ScriptProtocol::GoFwd(const ScriptFields&) {
    if (const std::optional<BrowserPage> page = ActivePageOf(peers.browser)) {
        peers.browser->GoForward(*page);
    }
    Ok();
}

void ScriptProtocol::GoHome(const ScriptFields&) {
    if (const std::optional<BrowserPage> page = ActivePageOf(peers.browser)) {
        peers.browser->GoHome(*page);
    }
    Ok();
}

void ScriptProtocol::BrwsrOpen(const ScriptFields&) {
    if (peers.browser) {
        QString problem;
        // A failed open is reported only when the driver gave a reason, and the reply is OK either
        // way.
        if (!peers.browser->OpenBrowser(problem) && !problem.isEmpty()) {
            channel_.ErrorLine(problem);
        }
    }
    Ok();
}

void ScriptProtocol::BrwsrClose(const ScriptFields&) {
    if (const std::optional<BrowserPage> page = ActivePageOf(peers.browser)) {
        peers.browser->Quit(*page);
    }
    Ok();
}

void ScriptProtocol::BrwsrShow(const ScriptFields&) {
    // A browser window id of 0 means there is no window to act on.
    const WindowId window = peers.browserState ? peers.browserState->browserWindow : 0;
    if (window != 0 && peers.desktop) {
        peers.desktop->RestoreWindow(window);
        peers.desktop->SetForegroundWindow(window);
    }
    Ok();
}

void ScriptProtocol::BrwsrHide(const ScriptFields&) {
    const WindowId window = peers.browserState ? peers.browserState->browserWindow : 0;
    if (window != 0 && peers.desktop) {
        // The desktop interface has no way to unmap another program's window; minimising takes
        // it out of the user's way just the same, and BRWSRSHOW restores it.
        peers.desktop->MinimizeWindow(window);
    }
    Ok();
}

void ScriptProtocol::BrwsrRunning(const ScriptFields&) {
    // The browser counts as running only while its window id is known and nonzero.
    channel_.Reply(Flag(peers.browserState && peers.browserState->browserWindow != 0));
}

void ScriptProtocol::BrwsrBusy(const ScriptFields& f) {
    // Any text other than "0" turns waiting on. Without browser state the setting is lost, but OK
    // is still sent.
    const bool wait = f.Text(1) != u"0";
    if (peers.browserState) {
        peers.browserState->waitOnBusy = wait;
    }
    Ok();
}

} // namespace qv
