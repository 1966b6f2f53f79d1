/*
 * Wires the Script menu, the Script tab's toolbar and editor, the user's editor and the script
 * host together. The constructor builds the menu and connects the host's signals to the tab, the
 * console and message boxes. It then links the tab's actions and the external editor's signals,
 * and ShowRunning(false) puts the controls in their stopped state. Running state flows from the
 * host's started and stopped signals through ShowRunning, which shows or hides menu items, enables
 * or disables toolbar icons and emits runningChanged. An external edit locks the tab and disables
 * the edit icon until the editor's finished signal gives both back.
 */
#include "script/ui/ScriptCommands.h"

#include "core/AppPaths.h"
#include "core/Settings.h"
#include "core/TextFile.h"
#include "macro/ui/TfrmProgress.h"
#include "platform/RunFiles.h"
#include "platform/SystemDesktop.h"
#include "script/ScriptHost.h"
#include "script/ui/EditingNotice.h"
#include "script/ui/EditorLaunch.h"
#include "script/ui/ExternalScriptEditor.h"
#include "script/ui/ScriptEditor.h"
#include "script/ui/ScriptTab.h"
#include "script/ui/TfrmPHPAbort.h"
#include "ui/UserPrompts.h"
#include "ui/WaitCursor.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QMenu>

using namespace Qt::StringLiterals;

namespace qv {

namespace {

const QString kCaption = u"Quorvane"_s;

} // namespace

ScriptCommands::ScriptCommands(ScriptHost& host, ScriptTab& tab, TfrmProgress& console,
                               UserPrompts& prompts, QWidget* window)
    : QObject(window), host_(host), tab_(tab), console_(console), prompts_(prompts),
      window_(window) {
    // editor_ is a child of this object and is deleted with it; its destructor terminates an
    // editing still under way.
    editor_ = new ExternalScriptEditor(this);
    CreateMenu(window);
    ConnectHost();

    connect(tab_.icnStartScript(), &QAction::triggered, this, &ScriptCommands::StartScript);
    connect(tab_.icnStopScript(), &QAction::triggered, this, &ScriptCommands::StopScript);
    connect(tab_.icnRestartScript(), &QAction::triggered, this, &ScriptCommands::RestartScript);
    connect(tab_.icnEditScript(), &QAction::triggered, this, &ScriptCommands::EditInExternalEditor);
    connect(&tab_, &ScriptTab::scriptEdited, this, &ScriptCommands::scriptEdited);
    connect(tab_.memPHPScript(), &ScriptEditor::caretMoved, this, &ScriptCommands::caretMoved);
    connect(tab_.memPHPScript(), &ScriptEditor::focusLost, this, &ScriptCommands::EditorLostFocus);

    // Every differing version the user's editor saves replaces the tab's script; finished is the
    // only path that unlocks the tab and re-enables the edit icon.
    connect(editor_, &ExternalScriptEditor::saved, &tab_, &ScriptTab::ReplaceScript);
    connect(editor_, &ExternalScriptEditor::waitingForUser, &tab_, &ScriptTab::OfferFinishEditing);
    connect(editor_, &ExternalScriptEditor::failed, this, &ScriptCommands::Tell);
    connect(editor_, &ExternalScriptEditor::finished, this, [this] {
        tab_.UnlockAfterExternalEdit();
        tab_.icnEditScript()->setEnabled(true);
    });
    // The notice's Finish button serves editors that returned at once: it applies a last save and
    // then ends the editing.
    connect(tab_.memPHPEditing(), &EditingNotice::finishClicked, editor_,
            &ExternalScriptEditor::Finish);
    // Start is enabled while Stop and Restart stay hidden or disabled until the host reports
    // started.
    ShowRunning(false);
}

ScriptCommands::~ScriptCommands() {
    // A wait cursor the host left on is restored here, so the application is not left with an
    // override cursor.
    SetHourglass(false);
}

void ScriptCommands::CreateMenu(QWidget* window) {
    menu_ = new QMenu(u"&Script"_s, window);
    menu_->setObjectName(u"mnuScript"_s);
    menu_->menuAction()->setObjectName(u"mnuScript"_s);
    // `command` is generic so each lambda goes straight to addAction with this as its context
    // object.
    const auto add = [this](const QString& name, const QString& caption, auto command) {
        QAction* action = menu_->addAction(caption, this, command);
        action->setObjectName(name);
        return action;
    };
    mnuStartScript_ = add(u"mnuStartScript"_s, u"&Start Script"_s, [this] { StartScript(); });
    mnuReloadRestartScript_ =
        add(u"mnuReloadRestartScript"_s, u"&Reload/Restart Script"_s, [this] { RestartScript(); });
    mnuStopScript_ = add(u"mnuStopScript"_s, u"S&top Script"_s, [this] { StopScript(); });
    menu_->addSeparator();
    mnuLoadTemplateScript_ = add(u"mnuLoadTemplateScript"_s, u"&Load Template Script"_s,
                                 [this] { LoadTemplateScript(); });
    mnuEditNPP_ =
        add(u"mnuEditNPP"_s, u"&Edit in External Editor"_s, [this] { EditInExternalEditor(); });
    menu_->addSeparator();
    mnuPHPDocsLocal_ =
        add(u"mnuPHPDocsLocal"_s, u"PHP &Help Manual"_s, [this] { OpenLocalManual(); });
    mnuPHPDocsOnline_ =
        add(u"mnuPHPDocsOnline"_s, u"PHP &Online Documentation"_s, [this] { OpenOnlineManual(); });
    // The menu stays hidden until TabShown reports the Script tab.
    menu_->menuAction()->setVisible(false);
}

void ScriptCommands::ConnectHost() {
    connect(&host_, &ScriptHost::started, this, [this] { ShowRunning(true); });
    // stopped also clears any hourglass the host left on; an empty report shows no box.
    connect(&host_, &ScriptHost::stopped, this, [this](const QString& report) {
        SetHourglass(false);
        ShowRunning(false);
        if (!report.isEmpty()) {
            Tell(report);
        }
    });
    // A failed start clears the hourglass but leaves the running controls alone, since started was
    // never emitted.
    connect(&host_, &ScriptHost::startFailed, this, [this](const QString& message) {
        SetHourglass(false);
        Tell(message);
    });
    // Error lines go to both the tab's list and the console; scriptTabLine lines go to the tab
    // only.
    connect(&host_, &ScriptHost::errorLine, this, [this](const QString& line) {
        tab_.AddErrorLine(line);
        console_.AppendError(line);
    });
    connect(&host_, &ScriptHost::scriptTabLine, &tab_, &ScriptTab::AddErrorLine);
    connect(&host_, &ScriptHost::infoLine, &console_, &TfrmProgress::AppendInfo);
    connect(&host_, &ScriptHost::infoCleared, &console_, &TfrmProgress::ClearInfo);
    connect(&host_, &ScriptHost::errorsCleared, this, [this] {
        console_.ClearErrors();
        tab_.ClearErrors();
    });
    connect(&host_, &ScriptHost::hourglass, this, &ScriptCommands::SetHourglass);
    connect(&host_, &ScriptHost::waitingForExit, this, &ScriptCommands::WaitForExit);
    // abort_ is a QPointer, so it is null when no abort dialog is open and nothing is accepted.
    connect(&host_, &ScriptHost::exitWaitOver, this, [this] {
        if (abort_) {
            abort_->accept();
        }
    });
}

void ScriptCommands::WaitForExit() {
    if (abort_) {
        return;
    }
    // The dialog lives on the stack; while exec() runs its event loop, abort_ stops a second
    // waitingForExit from opening another, and the QPointer turns null when the dialog is
    // destroyed on return.
    TfrmPHPAbort dialog([this] { return host_.IsProcessAlive(); }, [this] { host_.ForceStop(); },
                        window_);
    abort_ = &dialog;
    dialog.exec();
}

void ScriptCommands::SetHourglass(bool on) {
    // Repeated calls with the same state do nothing, so override cursors never stack: on, on, off
    // leaves none.
    if (on == hourglass_) {
        return;
    }
    hourglass_ = on;
    if (on) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
        QApplication::restoreOverrideCursor();
    }
}

void ScriptCommands::ShowRunning(bool running) {
    mnuStartScript_->setVisible(!running);
    tab_.icnStartScript()->setEnabled(!running);
    mnuStopScript_->setVisible(running);
    mnuReloadRestartScript_->setVisible(running);
    tab_.icnStopScript()->setEnabled(running);
    tab_.icnRestartScript()->setEnabled(running);
    emit runningChanged(running);
}

bool ScriptCommands::IsRunning() const {
    return host_.IsRunning();
}

void ScriptCommands::Tell(const QString& text) {
    prompts_.Tell(window_, text, kCaption, QMessageBox::Warning);
}

bool ScriptCommands::Confirm(const QString& text) {
    return prompts_.Ask(window_, text, kCaption, QMessageBox::Yes | QMessageBox::No) ==
           QMessageBox::Yes;
}

void ScriptCommands::StartScript() {
    {
        // The wait cursor lasts only for this block; "OnOpenFile" is sent only when Start
        // succeeds.
        const WaitCursor wait;
        if (host_.Start(tab_.Script())) {
            host_.CallScript(ScriptEventText::OnOpenFile.toString());
        }
    }
    // Emptying the undo buffer marks the shown text as what was started, so EditorLostFocus asks
    // about later edits only.
    tab_.memPHPScript()->EmptyUndoBuffer();
}

void ScriptCommands::StopScript() {
    host_.Stop();
}

void ScriptCommands::RestartScript() {
    // Stopping first means the new process gets the tab's current script.
    host_.Stop();
    StartScript();
}

QString ScriptCommands::InstallationFile(const QString& relativePath) {
    return AppPaths::forRunningProgram().installationFileToRead(relativePath);
}

std::optional<QString> ScriptCommands::ReadTemplate() {
    // A missing template yields nothing silently; an unreadable one shows the read error.
    const QString path = InstallationFile(u"PHP/template.php"_s);
    if (!QFileInfo::exists(path)) {
        return std::nullopt;
    }
    QString error;
    const std::optional<QStringList> lines = ReadTextFileLines(path, &error);
    if (!lines) {
        Tell(error);
        return std::nullopt;
    }
    return lines->join(u'\n');
}

void ScriptCommands::LoadTemplateScript() {
    // An empty script is left to TabShown's offer; without a template file there is nothing to
    // load.
    if (tab_.Script().isEmpty() || !QFileInfo::exists(InstallationFile(u"PHP/template.php"_s))) {
        return;
    }
    if (!Confirm(u"Are you sure you wish to replace the current script with the default "
                 u"template?"_s)) {
        return;
    }
    if (const std::optional<QString> text = ReadTemplate()) {
        tab_.ReplaceScript(*text);
    }
}

void ScriptCommands::TabShown(bool scriptTab) {
    menu_->menuAction()->setVisible(scriptTab);
    // The offer comes only when the Script tab shows, the script is empty, the editor is writable
    // and the template exists.
    if (!scriptTab || !tab_.Script().isEmpty() || tab_.memPHPScript()->isReadOnly() ||
        !QFileInfo::exists(InstallationFile(u"PHP/template.php"_s))) {
        return;
    }
    if (Confirm(u"No script exists. Would you like to load the template script?"_s)) {
        if (const std::optional<QString> text = ReadTemplate()) {
            tab_.ReplaceScript(*text);
        }
    }
}

void ScriptCommands::EditorLostFocus() {
    ScriptEditor* editor = tab_.memPHPScript();
    // No undo available means no change since the script was last started, loaded or checked here.
    if (!editor->isUndoAvailable()) {
        return;
    }
    // The question is asked only while the script runs; declining, or a stopped script, empties
    // the undo buffer so the same changes are not asked about on the next focus loss.
    if (host_.IsRunning() &&
        Confirm(u"The PHP scipt has changed. Load and run the updated script?"_s)) {
        RestartScript();
        return;
    }
    editor->EmptyUndoBuffer();
}

QString ScriptCommands::EditorSettingKey() {
    return u"Scripting/Editor"_s;
}

void ScriptCommands::EditInExternalEditor() {
    // A second request while an editing is under way is ignored.
    if (editor_->IsEditing()) {
        return;
    }
    const QString setting = OpenSettings(SettingsScope::User)->value(EditorSettingKey()).toString();
    const QStringList command =
        EditorLaunch::ChosenCommand(setting, [] { return SystemTextEditorCommand(); });
    // A file of this run's own beside where the shared name would be: two Quorvanes editing at
    // once never read each other's saves.
    const QString shared =
        AppPaths::forRunningProgram().installationFileToWrite(u"PHP/qveditfile.php"_s);
    const QString folder = QFileInfo(shared).absolutePath();
    // RemoveStale runs on the folder before Create makes this run's own file.
    RunFiles::RemoveStale(folder, u"qveditfile"_s, u"php"_s);
    QString problem;
    const std::optional<QString> editFile =
        RunFiles::Create(folder, u"qveditfile"_s, u"php"_s, &problem);
    if (!editFile) {
        // The message names the shared path, as Create returned no file to name.
        Tell(u"Unable to write the file named below - the script cannot be edited.\n\n"_s + shared +
             u"\n\n"_s + problem);
        return;
    }
    const std::optional<EditorLaunch> launch =
        EditorLaunch::ForCommand(command, *editFile, &problem);
    if (!launch) {
        // Each failure after Create deletes this run's file so none is left behind.
        QFile::remove(*editFile);
        Tell(problem);
        return;
    }
    problem = editor_->Start(*launch, *editFile, tab_.Script());
    if (!problem.isEmpty()) {
        QFile::remove(*editFile);
        Tell(problem);
        return;
    }
    // The tab is locked only after the editor started; the finished signal undoes both steps.
    tab_.LockForExternalEdit(launch->name);
    tab_.icnEditScript()->setEnabled(false);
}

QUrl ScriptCommands::OnlineManualUrl() {
    return QUrl(u"https://www.php.net/manual/en/"_s);
}

void ScriptCommands::OpenLocalManual() {
    // The CHM manual is tried before the HTML one; the first that exists is opened.
    for (const QString& name : {u"PHP/php_manual_en.chm"_s, u"PHP/manual/index.html"_s}) {
        const QString path = InstallationFile(name);
        if (QFileInfo::exists(path)) {
            QDesktopServices::openUrl(QUrl::fromLocalFile(path));
            return;
        }
    }
    Tell(u"Help file not available. Is the PHP scripting option installed?"_s);
}

void ScriptCommands::OpenOnlineManual() {
    QDesktopServices::openUrl(OnlineManualUrl());
}

void ScriptCommands::ShowLoadScript(const QString& text) {
    // Abandoning first stops the checks, so a late save from the old editing cannot replace the
    // new load's script.
    editor_->Abandon();
    tab_.ShowScript(text);
    tab_.ClearErrors();
}

void ScriptCommands::CloseForExit() {
    // The user's editor is ended first; "OnCloseFile" reaches only a running script before it
    // stops, and the temporary script file is removed either way.
    editor_->Terminate();
    if (host_.IsRunning()) {
        host_.CallScript(ScriptEventText::OnCloseFile.toString());
        host_.Stop();
    }
    QFile::remove(host_.TemporaryScriptPath());
}

} // namespace qv
