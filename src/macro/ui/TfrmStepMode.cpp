#include "macro/ui/TfrmStepMode.h"

#include "ui/ScreenPlacement.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QShowEvent>

using namespace Qt::StringLiterals;

namespace qv {

TfrmStepMode::TfrmStepMode(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowStaysOnTopHint) {
    setObjectName(u"frmStepMode"_s);
    setWindowTitle(u"Quorvane"_s);
    auto* layout = new QHBoxLayout(this);
    const auto addButton = [&](const QString& name, const QString& caption, StepAnswer answer) {
        auto* button = new QPushButton(caption, this);
        button->setObjectName(name);
        button->setAutoDefault(false);
        layout->addWidget(button);
        connect(button, &QPushButton::clicked, this, [this, answer] { Answer(answer); });
        return button;
    };
    btnCancel_ = addButton(u"btnCancel"_s, u"Cancel Load"_s, StepAnswer::CancelLoad);
    btnNext_ = addButton(u"btnNext"_s, u"Next Step"_s, StepAnswer::NextStep);
    btnRunToEnd_ = addButton(u"btnRunToEnd"_s, u"Run to End"_s, StepAnswer::RunToEnd);
    btnNext_->setDefault(true);
}

StepAnswer TfrmStepMode::Ask() {
    answer_ = StepAnswer::CancelLoad;
    exec();
    return answer_;
}

void TfrmStepMode::Answer(StepAnswer answer) {
    answer_ = answer;
    accept();
}

void TfrmStepMode::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) {
        adjustSize();
        CentreOnScreen(*this);
        raise();
        activateWindow();
        btnNext_->setFocus();
    }
}

} // namespace qv
