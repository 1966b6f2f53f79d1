#pragma once

#include <QByteArray>
#include <QString>

namespace qv {

class BrowserDriver;
struct BrowserState;
class Desktop;
class LoadDocument;
class LoadScopeAsker;
class ScriptChannel;
class ScriptFields;
class ScriptSurface;
class SheetModel;

// The dispatcher of the script's commands (the other half of TPHPHandler): carries out one
// message the script wrote on its standard output and sends the reply, on the GUI thread. A
// command that fails (a missing field, a bad number, a sheet that does not exist) is skipped
// whole: no reply, nothing changed, and "PHPHandler Exception: " with the message's first 100
// bytes in the Script tab's error list. The texts of sheets and dialogs go into replies escaped
// (ScriptTextEscape), so that no cell can end a reply early or cut it.
class ScriptProtocol {
public:
    // What the commands reach beyond the sheets; each may be null (see ScriptHost).
    struct Peers {
        ScriptSurface* surface = nullptr;
        LoadScopeAsker* scopeAsker = nullptr;
        BrowserDriver* browser = nullptr;
        BrowserState* browserState = nullptr;
        Desktop* desktop = nullptr;
    };

    // `programFolder` is taken out of the script's ERR texts (php names files by full path).
    ScriptProtocol(LoadDocument& load, ScriptChannel& channel, QString programFolder,
                   QString userDataFolder);

    Peers peers;

    // Carries out one message (framing already removed, leading blanks dropped).
    void Dispatch(const QByteArray& message);
    // A message too long to keep: reported as a failed command, `prefix` being its start.
    void RefuseOversized(const QByteArray& prefix);

    static QString FailureLine(const QByteArray& message);

private:
    using Handler = void (ScriptProtocol::*)(const ScriptFields&);
    static Handler Find(const QString& command);

    SheetModel& Sheet(const ScriptFields& f, qsizetype index) const;
    // The sheet of a command that does nothing for other sheet numbers (but still replies).
    SheetModel* OptionalSheet(const ScriptFields& f, qsizetype index) const;
    void Ok();
    QString StripFolders(QString text) const;

    // Control and output.
    void Done(const ScriptFields& f);
    void Msg(const ScriptFields& f);
    void Err(const ScriptFields& f);
    void Debug(const ScriptFields& f);
    void HourglassCmd(const ScriptFields& f);
    void CancelMacro(const ScriptFields& f);
    // Dialogs.
    void Msbx(const ScriptFields& f);
    void InputQuery(const ScriptFields& f);
    void InputBox(const ScriptFields& f);
    void Lov(const ScriptFields& f);
    void GetDbConn(const ScriptFields& f);
    void GetScope(const ScriptFields& f);
    // Sheet contents.
    void GetCellData(const ScriptFields& f);
    void SetCellData(const ScriptFields& f);
    void GetRowData(const ScriptFields& f);
    void SetRowData(const ScriptFields& f);
    void GetColData(const ScriptFields& f);
    void SetColData(const ScriptFields& f);
    void ClrGrd(const ScriptFields& f);
    void ClearCol(const ScriptFields& f);
    void ClearRow(const ScriptFields& f);
    void InsertRow(const ScriptFields& f);
    void DeleteRow(const ScriptFields& f);
    void InsertCol(const ScriptFields& f);
    void DeleteCol(const ScriptFields& f);
    // Sheet sizes.
    void GetRowCount(const ScriptFields& f);
    void GetColCount(const ScriptFields& f);
    void GetLastRow(const ScriptFields& f);
    void GetLastCol(const ScriptFields& f);
    void GetBlankRows(const ScriptFields& f);
    void GetBlankCols(const ScriptFields& f);
    void SetRowCount(const ScriptFields& f);
    void SetColCount(const ScriptFields& f);
    void SetBlankRows(const ScriptFields& f);
    void SetBlankCols(const ScriptFields& f);
    void ShowGrid(const ScriptFields& f);
    void HideGrid(const ScriptFields& f);
    void SetDynCols(const ScriptFields& f);
    // Console.
    void ShowConsole(const ScriptFields& f);
    void HideConsole(const ScriptFields& f);
    void SetConsoleData(const ScriptFields& f);
    void ClearConsole(const ScriptFields& f);
    // Browser.
    void GetSource(const ScriptFields& f);
    void GoUrl(const ScriptFields& f);
    void GoBack(const ScriptFields& f);
    void GoFwd(const ScriptFields& f);
    void GoHome(const ScriptFields& f);
    void BrwsrOpen(const ScriptFields& f);
    void BrwsrClose(const ScriptFields& f);
    void BrwsrShow(const ScriptFields& f);
    void BrwsrHide(const ScriptFields& f);
    void BrwsrRunning(const ScriptFields& f);
    void BrwsrBusy(const ScriptFields& f);

    LoadDocument& load_;
    ScriptChannel& channel_;
    QString programFolder_;
    QString userDataFolder_;
};

} // namespace qv
