/*
 * Serves the load's window requests from the main window's progress window, a step-mode window
 * this object owns, and modal notice and prompt boxes. ShowProgressForLoad saves the progress
 * window's opacity and HideProgressAfterLoad restores it, so the two bracket a load.
 * SetProgressHiddenForClick shows again only a window that it hid itself, and
 * HideProgressAfterLoad clears that mark. The step-mode window lives from BeginStepMode, or the
 * first AskStep, until EndStepMode.
 */
#include "macro/ui/LoadWindows.h"

#include "macro/ui/TfrmMessage.h"
#include "macro/ui/TfrmProgress.h"
#include "macro/ui/TfrmStepMode.h"

#include <QMessageBox>
#include <QWidget>

namespace qv {

LoadWindows::LoadWindows(TfrmProgress& progress, QWidget* program)
    : progress_(progress), program_(program) {}

LoadWindows::~LoadWindows() = default;

bool LoadWindows::ProgressVisible() const {
    return progress_.isVisible();
}

QString LoadWindows::ProgressCaption() const {
    return progress_.windowTitle();
}

void LoadWindows::SetProgressCaption(const QString& caption) {
    progress_.setWindowTitle(caption);
}

QPoint LoadWindows::ProgressLockPoint() const {
    const QRect outer = progress_.frameGeometry();
    // The point is centred across the frame, 10 pixels below its top edge; a frame at x 100, y 50
    // with width 300 gives (250, 60).
    return {outer.left() + outer.width() / 2, outer.top() + 10};
}

void LoadWindows::BringProgramToFront() {
    // program_ is a QPointer, so a destroyed window reads as null here. A hidden or minimized
    // window is left where it is.
    if (program_ != nullptr && program_->isVisible() && !program_->isMinimized()) {
        program_->raise();
        program_->activateWindow();
    }
}

void LoadWindows::ShowNotice(const QString& caption, const QString& text) {
    if (notice_) {
        notice_(caption, text);
        return;
    }
    // In front of the stay-on-top progress window, whatever state the main window is in.
    QMessageBox box(QMessageBox::Information, caption, text, QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.exec();
}

void LoadWindows::ShowProgressForLoad(bool transparent) {
    opacityBeforeLoad_ = progress_.windowOpacity();
    progress_.SetStaysOnTop(true);
    progress_.ShowForMode(false);
    // After the layout, which gives the mode's own opacity.
    if (transparent) {
        // A near-zero opacity keeps the window shown and counting while it can barely be seen.
        progress_.setWindowOpacity(1 / 255.0);
    }
}

void LoadWindows::HideProgressAfterLoad() {
    // A hide-for-click that is still pending ends with the load, so a later
    // SetProgressHiddenForClick(false) does not bring the window back.
    hiddenForClick_ = false;
    progress_.hide();
    progress_.SetStaysOnTop(false);
    // The opacity is restored only when ShowProgressForLoad saved a value, so a second call leaves
    // the opacity alone.
    if (opacityBeforeLoad_) {
        progress_.setWindowOpacity(*opacityBeforeLoad_);
        opacityBeforeLoad_.reset();
    }
}

void LoadWindows::SetRowTotal(int total) {
    progress_.SetRowTotal(total);
}

void LoadWindows::SetRowsDone(int done) {
    progress_.SetRowsDone(done);
}

void LoadWindows::SetColumnTotal(int total) {
    progress_.SetColumnTotal(total);
}

void LoadWindows::SetColumnsDone(int done) {
    progress_.SetColumnsDone(done);
}

void LoadWindows::SetCellText(const QString& text) {
    progress_.SetCellText(text);
}

bool LoadWindows::ProgressCovers(QPoint screenPoint) const {
    return progress_.isVisible() && progress_.frameGeometry().contains(screenPoint);
}

void LoadWindows::SetProgressHiddenForClick(bool hidden) {
    if (hidden) {
        // Only a window that was visible is marked as hidden, so un-hiding never opens a window
        // the load had not shown.
        if (progress_.isVisible()) {
            progress_.hide();
            hiddenForClick_ = true;
        }
    } else if (hiddenForClick_) {
        // Back as it was: no new layout, the counters stay.
        hiddenForClick_ = false;
        progress_.show();
    }
}

void LoadWindows::BeginStepMode() {
    step_ = std::make_unique<TfrmStepMode>();
}

StepAnswer LoadWindows::AskStep() {
    if (!step_) {
        // AskStep without an earlier BeginStepMode creates the window when it is first needed.
        BeginStepMode();
    }
    return step_->Ask();
}

void LoadWindows::EndStepMode() {
    step_.reset();
}

void LoadWindows::ShowPrompt(const QString& text) {
    // Each prompt gets a new modal window, which is destroyed when exec returns.
    TfrmMessage prompt(text);
    prompt.exec();
}

} // namespace qv
