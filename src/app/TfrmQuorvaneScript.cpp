// The main window's scripting part: the script host and its surface, the Script tab and menu,
// the events the window sends and the automatic start of an opened file's script.
#include "app/ScriptStartConsent.h"
#include "app/StartLoadCommand.h"
#include "app/TfrmQuorvane.h"
#include "app/WindowScriptSurface.h"
#include "core/AppPaths.h"
#include "macro/ui/TfrmSelection.h"
#include "script/ScriptHost.h"
#include "script/ui/ScriptCommands.h"
#include "script/ui/ScriptTab.h"

#include <QLabel>
#include <QTabWidget>

using namespace Qt::StringLiterals;

namespace qv {

void TfrmQuorvane::CreateScripting() {
    scriptSurface_ = std::make_unique<WindowScriptSurface>(*this, *prompts_, *progress_);
    script_ = std::make_unique<ScriptHost>(*load_, AppPaths::forRunningProgram());
    script_->SetSurface(scriptSurface_.get());
    // GETSCOPE asks with the Run Load dialog.
    script_->SetScopeAsker(selection_);
    // Esc during a load ends the wait for the script's answer as it ends the load.
    script_->SetStopSource(&startLoad_->counters());
    scriptCommands_ = new ScriptCommands(*script_, *scriptTab_, *progress_, *prompts_, this);

    connect(scriptCommands_, &ScriptCommands::scriptEdited, this, [this](const QString& text) {
        load_->script = text;
        if (!resetting_) {
            SetModified(true);
        }
    });
    connect(scriptCommands_, &ScriptCommands::runningChanged, this, [this] { EnableByMode(); });
    connect(scriptCommands_, &ScriptCommands::caretMoved, this, [this](int line, int column) {
        status_[1]->setText(u" Line %1, Col %2"_s.arg(line).arg(column));
    });
    connect(tabs_, &QTabWidget::currentChanged, this,
            [this](int index) { scriptCommands_->TabShown(tabs_->widget(index) == scriptTab_); });
}

void TfrmQuorvane::CallScriptEvent(QStringView event) {
    if (script_->IsRunning()) {
        script_->CallScript(event.toString());
    }
}

void TfrmQuorvane::StartOpenedFileScript() {
    if (!automaticScriptStart_ || script_->IsRunning() ||
        !ScriptHost::StartsWithPhpTag(load_->script)) {
        return;
    }
    const QString path = load_->currentFile;
    const QString script = load_->script;
    std::optional<bool> start = ScriptStartConsent::Remembered(path, script);
    if (!start) {
        // Enter must not run code that came with a file: No is the default.
        start = prompts_->AskWithDefault(this, ScriptStartConsent::Question(path), u"Quorvane"_s,
                                         QMessageBox::Yes | QMessageBox::No, QMessageBox::Warning,
                                         QMessageBox::No) == QMessageBox::Yes;
        ScriptStartConsent::Remember(path, script, *start);
    }
    if (*start) {
        scriptCommands_->StartScript();
    }
}

} // namespace qv
