#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

class QAction;
class QMenu;
class QWidget;

namespace qv {

class ExternalScriptEditor;
class ScriptHost;
class ScriptTab;
class TfrmPHPAbort;
class TfrmProgress;
class UserPrompts;

// The commands of the Script menu and the Script tab's toolbar around the script host: start,
// stop, reload/restart, the template, the user's editor, the PHP manuals; and what the host
// reports, shown in the tab, the console and message boxes.
class ScriptCommands : public QObject {
    Q_OBJECT

public:
    // `window` parents the menu and every box and window shown. All references outlive this.
    ScriptCommands(ScriptHost& host, ScriptTab& tab, TfrmProgress& console, UserPrompts& prompts,
                   QWidget* window);
    ~ScriptCommands() override;
    ScriptCommands(const ScriptCommands&) = delete;
    ScriptCommands& operator=(const ScriptCommands&) = delete;

    // The Script menu (mnuScript), hidden until the Script tab is shown.
    QMenu* mnuScript() const { return menu_; }
    ExternalScriptEditor& ExternalEditor() const { return *editor_; }

    // Start Script: starts the script and sends it "OnOpenFile".
    void StartScript();
    // Stop Script.
    void StopScript();
    // Reload/Restart Script: a new php process on the script as it is now, sent "OnOpenFile".
    void RestartScript();
    // Load Template Script.
    void LoadTemplateScript();
    // Edit in the user's editor.
    void EditInExternalEditor();
    // The PHP manual on this machine; the PHP manual on the web.
    void OpenLocalManual();
    void OpenOnlineManual();

    bool IsRunning() const;
    // The page shown in the main window changed; `scriptTab` when it is the Script tab.
    void TabShown(bool scriptTab);
    // The script of a new or opened load: shown without counting as a change; the error list is
    // emptied and an editing in the user's editor ends (its file belonged to the old load).
    void ShowLoadScript(const QString& text);
    // The program closes: the user's editor is ended, the script gets "OnCloseFile" and is
    // stopped, and its temporary file deleted.
    void CloseForExit();

    // The user settings' key of the editor's command line.
    static QString EditorSettingKey();
    static QUrl OnlineManualUrl();
    // Where the PHP files of the installation are read (template, manual).
    static QString InstallationFile(const QString& relativePath);

signals:
    // The script's text changed by typing, the template or the user's editor.
    void scriptEdited(const QString& text);
    // The script started or stopped.
    void runningChanged(bool running);
    // The caret of the script's editor moved, by a click or a key.
    void caretMoved(int line, int column);

private:
    void CreateMenu(QWidget* window);
    void ConnectHost();
    void ShowRunning(bool running);
    void Tell(const QString& text);
    bool Confirm(const QString& text);
    std::optional<QString> ReadTemplate();
    void EditorLostFocus();
    void SetHourglass(bool on);
    void WaitForExit();

    ScriptHost& host_;
    ScriptTab& tab_;
    TfrmProgress& console_;
    UserPrompts& prompts_;
    QWidget* window_;
    ExternalScriptEditor* editor_ = nullptr;
    QPointer<TfrmPHPAbort> abort_;
    bool hourglass_ = false;

    QMenu* menu_ = nullptr;
    QAction* mnuStartScript_ = nullptr;
    QAction* mnuReloadRestartScript_ = nullptr;
    QAction* mnuStopScript_ = nullptr;
    QAction* mnuLoadTemplateScript_ = nullptr;
    QAction* mnuEditNPP_ = nullptr;
    QAction* mnuPHPDocsLocal_ = nullptr;
    QAction* mnuPHPDocsOnline_ = nullptr;
};

} // namespace qv
