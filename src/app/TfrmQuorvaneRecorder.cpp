// The macro recorder in the main window, and the capture of a mouse command's position from the
// user's next click.
#include "app/StartLoadCommand.h"
#include "app/TfrmQuorvane.h"
#include "grid/ui/TEditGrid.h"
#include "macro/MouseCapture.h"
#include "macro/ui/TfrmRecorder.h"
#include "platform/Desktop.h"
#include "ui/ToolbarIcons.h"

#include <QCursor>
#include <QMenu>
#include <QToolBar>

using namespace Qt::StringLiterals;

namespace qv {

void TfrmQuorvane::CreateRecorderCommands(QMenu* tools, QToolBar* toolbar) {
    mouseCapture_ = std::make_unique<MouseCapture>();
    QAction* mnuRecorder =
        tools->addAction(u"&Macro Recorder"_s, this, [this] { MacroRecorderCommand(); });
    mnuRecorder->setObjectName(u"mnuMacroRecorder"_s);
    QAction* icnRecorder = toolbar->addAction(
        ToolbarIcons::Icon(u"media-record"_s, ToolbarIcons::Glyph::Recorder), u"Macro Recorder"_s);
    icnRecorder->setObjectName(u"icnMacroRecorder"_s);
    connect(icnRecorder, &QAction::triggered, mnuRecorder, &QAction::trigger);
    mnuRecorder->setIcon(icnRecorder->icon());
    guards_.Add(ProtectionControls::Guard::MacroRecorder, mnuRecorder);
    guards_.Add(ProtectionControls::Guard::MacroRecorder, icnRecorder);
}

void TfrmQuorvane::MacroRecorderCommand() {
    // A fresh recorder each time: nothing carries over from one opening to the next.
    TfrmRecorder recorder(startLoad_->hooks(), startLoad_->desktop(), *prompts_, this);
    recorder.exec();
}

bool TfrmQuorvane::MouseCaptureArmed() const {
    return mouseCapture_ && mouseCapture_->armed();
}

void TfrmQuorvane::MouseCommandCommitted(TEditGrid* grid, int col, int row) {
    if (load_->mode != LoadMode::Macro ||
        !MouseCapture::IsUnfinishedCommand(grid->Model().GetCells(col, row))) {
        return;
    }
    const auto answer = prompts_->Ask(this, MouseCapture::Question(), u"Quorvane"_s,
                                      QMessageBox::Ok | QMessageBox::Cancel);
    if (answer == QMessageBox::Ok && mouseCapture_->Arm(startLoad_->hooks())) {
        captureGrid_ = grid;
        captureCol_ = col;
        captureRow_ = row;
    }
}

void TfrmQuorvane::CaptureMouse(int message) {
    if (!MouseCaptureArmed() || captureGrid_ == nullptr) {
        return;
    }
    SheetModel& sheet = captureGrid_->Model();
    Desktop* desktop = startLoad_->desktop();
    const QPoint at = desktop != nullptr ? desktop->PointerPosition() : QCursor::pos();
    const std::optional<QString> filled = mouseCapture_->Click(
        static_cast<MouseMessage>(message), sheet.GetCells(captureCol_, captureRow_), at);
    if (!filled) {
        return;
    }
    sheet.SetCells(captureCol_, captureRow_, *filled);
    captureGrid_->viewport()->update();
    captureGrid_ = nullptr;
    SetModified(true);
    ShowCurrentCell();
    if (isMinimized()) {
        showNormal();
    }
    raise();
    activateWindow();
    prompts_->Tell(this, MouseCapture::FilledMessage(), u"Quorvane"_s);
}

} // namespace qv
