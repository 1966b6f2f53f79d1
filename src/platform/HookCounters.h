#pragma once

#include "platform/InputHooks.h"

#include <QObject>

namespace qv {

// The counters and the stop flag that the hooks drive: one counter per mouse event, key
// release, key press and Java event, and the flag the Esc hook sets. The key sender and the load
// read the counters to confirm that the target has seen their input.
class HookCounters : public QObject {
    Q_OBJECT
public:
    explicit HookCounters(QObject* parent = nullptr);

    // Counts the signals of `hooks` from now on.
    void Attach(InputHooks& hooks);

    quint32 mouseEvents() const { return mouse_; }
    quint32 keyReleases() const { return keyUp_; }
    quint32 keyPresses() const { return keyDown_; }
    quint32 javaEvents() const { return java_; }
    bool stopRequested() const { return stop_ || terminating_; }
    // The program was asked to end (a signal): the stop holds until the program ends, whatever
    // clears the Esc stop meanwhile.
    bool terminating() const { return terminating_; }

    void RequestStop() { stop_ = true; }
    void RequestTermination() { terminating_ = true; }
    void ClearStop() { stop_ = false; }
    // Sets the four counters to 0 (at the start of each sheet's run).
    void ResetCounters();

private:
    quint32 mouse_ = 0;
    quint32 keyUp_ = 0;
    quint32 keyDown_ = 0;
    quint32 java_ = 0;
    bool stop_ = false;
    bool terminating_ = false;
};

} // namespace qv
