#pragma once

#include "platform/Desktop.h"
#include "platform/Waiter.h"

#include <QSet>
#include <QString>

namespace qv {

// Keeps a load's keys inside the target application. The target window, the other windows of
// its process (dialogs, pop-up lists, a Java program's other frames) and this program's own
// windows (progress, step mode, prompts) may hold the focus; any other window, or none, trips
// the guard, and the load sends nothing more.
class FocusGuard {
public:
    // `waiter` must outlive the guard.
    FocusGuard(Desktop& desktop, const Waiter& waiter);
    FocusGuard(const FocusGuard&) = delete;
    FocusGuard& operator=(const FocusGuard&) = delete;

    void SetEnabled(bool on) { enabled_ = on; }
    bool enabled() const { return enabled_; }

    // Forgets the target, what was judged and any trip: a new load begins.
    void Reset();
    // The window the load types into from now: the load's target or one a *CW activated.
    void SetTarget(WindowId window);
    WindowId target() const { return target_; }

    // Before a cell: one round trip to the display while the focus stays where it was judged
    // acceptable, a closer look only when it moved. With no window active it waits a moment for
    // one, sending nothing meanwhile: the focus passes through none when a dialog closes.
    // Answers false once tripped.
    bool Check();
    // Between keys: asks the display only when the desktop has seen the focus move since the
    // last check, so that a long keystroke cell costs no round trip per key.
    bool CheckIfMoved();

    bool tripped() const { return tripped_; }
    // The stop message, once tripped.
    const QString& message() const { return message_; }

    // "Load stopped - the active window does not belong to the target application", a line
    // break and the active window's title, or "(no window is active)" when `window` is 0.
    static QString StopMessage(WindowId window, const QString& title);

private:
    // Whether `window` is one the load may type into; its title for the message.
    bool Belongs(WindowId window, QString& title);

    Desktop& desktop_;
    const Waiter& waiter_;
    bool enabled_ = false;
    WindowId target_ = 0;
    qint64 targetProcess_ = 0;
    // Focus places already judged acceptable for the current target.
    QSet<quint64> accepted_;
    quint64 changesSeen_ = 0;
    bool tripped_ = false;
    QString message_;
};

} // namespace qv
