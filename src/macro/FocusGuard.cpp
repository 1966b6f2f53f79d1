#include "macro/FocusGuard.h"

#include <QCoreApplication>

namespace qv {

namespace {

// How long the focus may rest on no window before the load stops: a closing dialog and the
// window that takes the focus back are a few event round trips apart.
constexpr qint64 kNoWindowSettleMs = 500;

} // namespace

FocusGuard::FocusGuard(Desktop& desktop, const Waiter& waiter)
    : desktop_(desktop), waiter_(waiter) {}

void FocusGuard::Reset() {
    target_ = 0;
    targetProcess_ = 0;
    accepted_.clear();
    tripped_ = false;
    message_.clear();
}

void FocusGuard::SetTarget(WindowId window) {
    if (window == target_ && window != 0) {
        return;
    }
    target_ = window;
    targetProcess_ = window != 0 ? desktop_.WindowProcess(window) : 0;
    // What belonged to the former target may not belong to this one.
    accepted_.clear();
    if (enabled_ && window != 0) {
        desktop_.FollowFocusOf(window);
    }
}

QString FocusGuard::StopMessage(WindowId window, const QString& title) {
    return QStringLiteral("Load stopped - the active window does not belong to the target "
                          "application\n") +
           (window == 0 ? QStringLiteral("(no window is active)") : title);
}

bool FocusGuard::Belongs(WindowId window, QString& title) {
    if (window == 0) {
        return false;
    }
    bool own = false;
    for (const WindowInfo& w : desktop_.TopLevelWindows()) {
        if (w.id == window) {
            title = w.title;
            own = w.ownProcess;
            break;
        }
    }
    if (window == target_ || own) {
        return true;
    }
    const qint64 process = desktop_.WindowProcess(window);
    // A window that does not tell its process belongs to nobody in particular.
    return process != 0 &&
           (process == targetProcess_ || process == QCoreApplication::applicationPid());
}

bool FocusGuard::Check() {
    if (!enabled_) {
        return true;
    }
    if (tripped_) {
        return false;
    }
    changesSeen_ = desktop_.FocusChangesSeen();
    quint64 token = desktop_.InputFocusToken();
    if (token != 0 && accepted_.contains(token)) {
        return true;
    }
    // Judged by where the keys go, not by what a window manager last announced as active: a
    // program that takes the focus itself may never be announced.
    WindowId foreground = desktop_.WindowOfInputFocus(token);
    if (foreground == 0) {
        waiter_.WaitUntil(
            [&] {
                token = desktop_.InputFocusToken();
                foreground = desktop_.WindowOfInputFocus(token);
                return foreground != 0;
            },
            kNoWindowSettleMs);
    }
    if (target_ == 0 && foreground != 0) {
        // No window was activated for the load (its Window box only maximises, say): the
        // window the user left in front is the one the load types into.
        SetTarget(foreground);
    }
    QString title;
    if (!Belongs(foreground, title)) {
        tripped_ = true;
        message_ = StopMessage(foreground, title);
        return false;
    }
    desktop_.FollowFocusOf(foreground);
    // Remembered only when the focus did not move while the window was judged: the place
    // judged must be the place the token names.
    if (token != 0 && desktop_.InputFocusToken() == token) {
        accepted_.insert(token);
    }
    return true;
}

bool FocusGuard::CheckIfMoved() {
    if (!enabled_) {
        return true;
    }
    if (tripped_) {
        return false;
    }
    if (desktop_.FocusChangesSeen() == changesSeen_) {
        return true;
    }
    return Check();
}

} // namespace qv
