#pragma once

#include "macro/LoadUi.h"

#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace qv {

class TfrmProgress;
class TfrmStepMode;

// The windows of a load on the desktop: the program's progress window, the step-mode window for
// the length of a step-mode load and one prompt window per prompt. Modal windows run their own
// event loop, so the load's hooks and requests are served while they wait.
class LoadWindows : public LoadUi {
public:
    // The notice box; tests give their own.
    using NoticeFunction = std::function<void(const QString& caption, const QString& text)>;

    // `progress` belongs to the main window and outlives this object; `program` is the window
    // brought to the front for a notice (may be null).
    explicit LoadWindows(TfrmProgress& progress, QWidget* program = nullptr);
    ~LoadWindows() override;
    LoadWindows(const LoadWindows&) = delete;
    LoadWindows& operator=(const LoadWindows&) = delete;

    void SetNoticeFunction(NoticeFunction notice) { notice_ = std::move(notice); }
    TfrmStepMode* StepWindow() const { return step_.get(); }

    // WindowControlUi
    bool ProgressVisible() const override;
    QString ProgressCaption() const override;
    void SetProgressCaption(const QString& caption) override;
    QPoint ProgressLockPoint() const override;
    void BringProgramToFront() override;
    void ShowNotice(const QString& caption, const QString& text) override;

    // LoadUi
    void ShowProgressForLoad(bool transparent) override;
    void HideProgressAfterLoad() override;
    void SetRowTotal(int total) override;
    void SetRowsDone(int done) override;
    void SetColumnTotal(int total) override;
    void SetColumnsDone(int done) override;
    void SetCellText(const QString& text) override;
    bool ProgressCovers(QPoint screenPoint) const override;
    void SetProgressHiddenForClick(bool hidden) override;
    void BeginStepMode() override;
    StepAnswer AskStep() override;
    void EndStepMode() override;
    void ShowPrompt(const QString& text) override;

private:
    TfrmProgress& progress_;
    QPointer<QWidget> program_;
    NoticeFunction notice_;
    std::unique_ptr<TfrmStepMode> step_;
    std::optional<double> opacityBeforeLoad_;
    bool hiddenForClick_ = false;
};

} // namespace qv
