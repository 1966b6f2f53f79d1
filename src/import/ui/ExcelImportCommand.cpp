#include "import/ui/ExcelImportCommand.h"

#include "core/Settings.h"
#include "platform/SystemDesktop.h"
#include "ui/UserPrompts.h"

namespace qv {

namespace {

const QString kErrorCaption = QStringLiteral("Quorvane Error");

} // namespace

ExcelImportCommand::ExcelImportCommand(UserPrompts& prompts, QWidget* parent)
    : prompts_(prompts), parent_(parent) {}

ExcelImportCommand::~ExcelImportCommand() = default;

ClipboardWatch* ExcelImportCommand::Watch() {
    if (watch_ == nullptr) {
        if (!systemWatch_) {
            systemWatch_ = OpenSystemClipboardWatch();
        }
        watch_ = systemWatch_.get();
    }
    return watch_;
}

SpreadsheetImportResult ExcelImportCommand::Run(const ExcelImportRec& rec) {
    SpreadsheetImportResult result;
    if (running_ || rec.sheet == nullptr || !rec.paste) {
        return result;
    }
    running_ = true;
    if (rec.desktop == nullptr || rec.clipboard == nullptr || rec.clock == nullptr) {
        result.message = SpreadsheetImport::NoDesktopMessage();
    } else if (ClipboardWatch* watch = Watch(); watch == nullptr) {
        result.message = SpreadsheetImport::NoClipboardWatchMessage();
    } else {
        SpreadsheetImport import(
            *rec.desktop, *watch, *rec.clipboard, *rec.clock,
            SpreadsheetImportSettings::Read(*OpenSettings(SettingsScope::User)));
        const auto source =
            rec.dataSource == 1 ? SpreadsheetDataSource::All : SpreadsheetDataSource::Selected;
        result = import.Run(source, *rec.sheet, rec.paste);
    }
    running_ = false;
    if (!result.message.isEmpty()) {
        prompts_.Tell(parent_, result.message, kErrorCaption, QMessageBox::Critical);
    }
    if (result.pasted && rec.importLoad == 1 && rec.macroMode && rec.startLoad) {
        rec.startLoad();
    }
    return result;
}

} // namespace qv
