#pragma once

#include <QDialog>
#include <functional>

class QPushButton;
class QTimer;

namespace qv {

// "Waiting for PHP to shutdown...": shown modally while a stopped script's php process has not
// ended yet. It closes by itself once the process has ended; "Abort PHP" ends the process.
class TfrmPHPAbort : public QDialog {
    Q_OBJECT

public:
    // `processAlive` is asked every 50 ms; `abort` ends the process.
    TfrmPHPAbort(std::function<bool()> processAlive, std::function<void()> abort,
                 QWidget* parent = nullptr);

    QPushButton* btnAbort() const { return abort_; }
    QTimer* tmrCheckProcess() const { return timer_; }

public slots:
    // Only the process's end closes the window (Esc does not).
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void CheckProcess();

    std::function<bool()> processAlive_;
    std::function<void()> abortProcess_;
    QPushButton* abort_ = nullptr;
    QTimer* timer_ = nullptr;
};

} // namespace qv
