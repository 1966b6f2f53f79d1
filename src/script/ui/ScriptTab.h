#pragma once

#include <QWidget>
#include <optional>

class QAction;
class QPlainTextEdit;
class QSplitter;
class QToolBar;

namespace qv {

class EditingNotice;
class ScriptEditor;

// The main window's Script tab: the scripting toolbar, the script's editor, the list of the
// script's errors below it and the notice shown over the editor while the script is edited in
// the user's editor. A double click on an error that names a line of the script goes to that
// line. The commands behind the buttons are ScriptCommands'.
class ScriptTab : public QWidget {
    Q_OBJECT

public:
    explicit ScriptTab(QWidget* parent = nullptr);

    ScriptEditor* memPHPScript() const { return editor_; }
    QPlainTextEdit* memPHPErrors() const { return errors_; }
    EditingNotice* memPHPEditing() const { return notice_; }
    QToolBar* ScriptingToolbar() const { return toolbar_; }
    QAction* icnStopScript() const { return stop_; }
    QAction* icnStartScript() const { return start_; }
    QAction* icnRestartScript() const { return restart_; }
    QAction* icnEditScript() const { return edit_; }

    QString Script() const;
    // Shows the script of a new or opened load; not a change of the load.
    void ShowScript(const QString& text);
    // Replaces the script as typing would (the change is reported).
    void ReplaceScript(const QString& text);

    void AddErrorLine(const QString& line);
    void ClearErrors();
    // The line of the script that a line of php's error output names: "... in
    // .../qvtempfile.php on line N", "qvtempfile.php:N" or "qvtempfile.php(N)" (also the file's
    // per-run names, qvtempfile-<anything>.php); nothing for other files such as the helper
    // library.
    static std::optional<int> ScriptLineOf(const QString& errorLine);

    // While the script is edited in `editorName`, the editor here is read-only under the notice.
    void LockForExternalEdit(const QString& editorName);
    void UnlockAfterExternalEdit();
    // A load whose protection takes the script away keeps the editor read-only.
    void SetProtected(bool isProtected);
    // The user's editor returned at once: the notice offers "Finish editing".
    void OfferFinishEditing();

signals:
    // The script's text changed by typing or by ReplaceScript.
    void scriptEdited(const QString& text);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void PlaceNotice();
    void ApplyReadOnly();
    bool GoToErrorAt(const QPoint& position);

    QToolBar* toolbar_ = nullptr;
    QAction* stop_ = nullptr;
    QAction* start_ = nullptr;
    QAction* restart_ = nullptr;
    QAction* edit_ = nullptr;
    QSplitter* splitter_ = nullptr;
    ScriptEditor* editor_ = nullptr;
    QPlainTextEdit* errors_ = nullptr;
    EditingNotice* notice_ = nullptr;
    // The program changes the text: the change is reported by ReplaceScript or not at all.
    bool quiet_ = false;
    bool protected_ = false;
    bool externalEdit_ = false;
};

} // namespace qv
