#pragma once

#include "macro/LoadUi.h"

#include <QDialog>

class QPushButton;

namespace qv {

// The question a step-mode load asks before each cell: go on with this cell, run the rest without
// stopping, or cancel the load.
class TfrmStepMode : public QDialog {
    Q_OBJECT
public:
    explicit TfrmStepMode(QWidget* parent = nullptr);

    // Shows the window modally, in front, and answers with the button pressed. Esc or closing
    // the window by other means cancels the load.
    StepAnswer Ask();

    QPushButton* btnCancel() const { return btnCancel_; }
    QPushButton* btnNext() const { return btnNext_; }
    QPushButton* btnRunToEnd() const { return btnRunToEnd_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Answer(StepAnswer answer);

    StepAnswer answer_ = StepAnswer::CancelLoad;
    QPushButton* btnCancel_ = nullptr;
    QPushButton* btnNext_ = nullptr;
    QPushButton* btnRunToEnd_ = nullptr;
};

} // namespace qv
