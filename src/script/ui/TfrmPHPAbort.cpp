/*
 * A modal, always-on-top wait window. Its timer, started in the constructor, polls processAlive
 * every 50 ms and accepts the dialog once the callback is empty or reports the process gone. The
 * Abort button only calls abort; the next poll that finds the process ended closes the window.
 */
#include "script/ui/TfrmPHPAbort.h"

#include "ui/ScreenPlacement.h"

#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace qv {

TfrmPHPAbort::TfrmPHPAbort(std::function<bool()> processAlive, std::function<void()> abort,
                           QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowStaysOnTopHint),
      processAlive_(std::move(processAlive)), abortProcess_(std::move(abort)) {
    setObjectName(u"frmPHPAbort"_s);
    setWindowTitle(u"Waiting for PHP to shutdown..."_s);
    setModal(true);
    setFixedSize(219, 90);
    abort_ = new QPushButton(u"Abort PHP"_s, this);
    abort_->setObjectName(u"btnAbort"_s);
    auto* layout = new QVBoxLayout(this);
    layout->addStretch();
    layout->addWidget(abort_, 0, Qt::AlignHCenter);
    layout->addStretch();
    timer_ = new QTimer(this);
    timer_->setObjectName(u"tmrCheckProcess"_s);
    timer_->setInterval(50);
    connect(timer_, &QTimer::timeout, this, &TfrmPHPAbort::CheckProcess);
    connect(abort_, &QPushButton::clicked, this, [this] {
        if (abortProcess_) {
            abortProcess_();
        }
    });
    timer_->start();
}

void TfrmPHPAbort::reject() {
    // The window waits for the process; the user ends the wait with Abort PHP.
}

void TfrmPHPAbort::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous shows come from the window system, for example on restore, so only the program's
    // own show centres the window.
    if (!event->spontaneous()) {
        CentreOnScreen(*this);
    }
}

void TfrmPHPAbort::CheckProcess() {
    // An empty callback counts as an ended process. The timer stops before accept so that no poll
    // runs after closing.
    if (!processAlive_ || !processAlive_()) {
        timer_->stop();
        accept();
    }
}

} // namespace qv
