#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QSocketNotifier;

namespace qv::x11 {

// The requests to end the program that come from outside it: TERM (kill, a scheduler's time
// limit), INT (Ctrl+C in the terminal) and HUP (the terminal closed). While an object lives,
// each is handed to the GUI thread as a call of `onStop` with the signal's name instead of
// ending the process at once, so that a running load stops as with Esc, releases its keys and
// reports. Only one object may live at a time: a signal handler has nowhere else to write.
class PosixStopSignals : public QObject {
public:
    explicit PosixStopSignals(std::function<void(const QString&)> onStop);
    ~PosixStopSignals() override;
    PosixStopSignals(const PosixStopSignals&) = delete;
    PosixStopSignals& operator=(const PosixStopSignals&) = delete;

    bool active() const { return notifier_ != nullptr; }

private:
    void ReadSignals();

    std::function<void(const QString&)> onStop_;
    int pipe_[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> notifier_;
};

} // namespace qv::x11
