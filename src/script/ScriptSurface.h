#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace qv {

// A choice made in a dialog the script opened: whether it was closed with OK, and the value it
// gives back.
struct ScriptChoice {
    bool ok = false;
    QString value;
};

// The counters and texts of the script console (the load's progress window).
struct ScriptConsoleData {
    int columnPosition = 0;
    int columnCount = 0;
    int rowPosition = 0;
    int rowCount = 0;
    QString information;
    // Left alone when empty.
    QString caption;
};

// Everything a running script may ask of the program that is not the sheets: dialogs, the script
// console window and the sheets' windows. The host's protocol only ever calls these on the GUI
// thread, one at a time, while it serves a message of the script; each dialog is modal and
// returns once closed. The main window implements it; tests give their own.
class ScriptSurface {
public:
    virtual ~ScriptSurface() = default;

    // A system-style message box. `flags` are the script's message-box style bits: buttons in the
    // low nibble (0 OK, 1 OK/Cancel, 2 Abort/Retry/Ignore, 3 Yes/No/Cancel, 4 Yes/No,
    // 5 Retry/Cancel), icon in 0x10 (stop), 0x20 (question), 0x30 (warning), 0x40 (information),
    // default button in 0x000/0x100/0x200 (first, second, third). `caption` is never empty.
    // Returns the pressed button's code: 1 OK, 2 Cancel, 3 Abort, 4 Retry, 5 Ignore, 6 Yes, 7 No
    // (closing the box without a button answers as its Cancel, or OK when it has none).
    virtual int MessageBox(const QString& text, const QString& caption, int flags) = 0;

    // An input line pre-filled with `value`: the edited text after OK, nothing after Cancel.
    virtual std::optional<QString> InputQuery(const QString& caption, const QString& prompt,
                                              const QString& value) = 0;
    // An input line pre-filled with `defaultValue`: the text after OK, nothing after Cancel.
    virtual std::optional<QString> InputBox(const QString& caption, const QString& prompt,
                                            const QString& defaultValue) = 0;

    // The select-value dialog (TfrmLOV) with `caption` and `items`.
    virtual ScriptChoice ListOfValues(const QString& caption, const QStringList& items) = 0;

    // The database connection dialog: whether it closed with OK, and, whatever button closed
    // it, the connection record's fields with user name and password appended.
    virtual bool DatabaseConnection(QStringList& fields) = 0;

    // Shows and restores the main window (before the Run Load dialog a script asks for).
    virtual void ShowMainWindow() = 0;

    // The script console: the load's progress window with its information and error lists.
    // Shown with the normal, not stay-on-top, window style.
    virtual void ShowConsole() = 0;
    virtual void HideConsole() = 0;
    // What the console shows now (the defaults of the script's SETCONSOLEDATA).
    virtual ScriptConsoleData ConsoleData() const = 0;
    // Sets the counters (position "/" count labels and the percentage bars), the information
    // label and, when not empty, the caption.
    virtual void SetConsoleData(const ScriptConsoleData& data) = 0;

    // Shows or hides the header (0) or footer (2) sheet as the View menu's items do.
    virtual void ShowSheet(int sheet, bool show) = 0;

    // The load's protection permissions changed (the script's SETDYNCOLS): apply them again to
    // the sheets and menus.
    virtual void ApplyPermissions() = 0;
};

} // namespace qv
