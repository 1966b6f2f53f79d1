#include "macro/WindowControl.h"

#include "core/TextHelpers.h"
#include "macro/WindowSpec.h"

namespace qv {

namespace {

constexpr int kSearchRetryMs = 100;
// A restore takes effect when the window manager has carried it out.
constexpr int kRestoreWaitMs = 1000;

// Shows a caption on the progress window for the life of the scope, when it is visible.
class CaptionScope {
public:
    CaptionScope(WindowControlUi* ui) : ui_(ui) {}
    ~CaptionScope() {
        if (saved_) {
            ui_->SetProgressCaption(*saved_);
        }
    }
    CaptionScope(const CaptionScope&) = delete;
    CaptionScope& operator=(const CaptionScope&) = delete;

    void Show(const QString& caption) {
        if (ui_ == nullptr || !ui_->ProgressVisible()) {
            return;
        }
        if (!saved_) {
            saved_ = ui_->ProgressCaption();
        }
        ui_->SetProgressCaption(caption);
    }

private:
    WindowControlUi* ui_;
    std::optional<QString> saved_;
};

} // namespace

WindowControl::WindowControl(Desktop& desktop, const Waiter& waiter, WindowControlUi* ui)
    : desktop_(desktop), waiter_(waiter), ui_(ui) {}

WindowId WindowControl::FindWindow(const QString& title) {
    // An empty title would match every window by its prefix: never type into a window the
    // user did not name.
    if (title.isEmpty()) {
        return 0;
    }
    const QString wanted = UpperText(title);
    const QList<WindowInfo> windows = desktop_.TopLevelWindows();
    // Windows that are neither shown nor minimised are no targets.
    const auto candidate = [](const WindowInfo& w) {
        return w.visible || w.minimized;
    };
    for (const WindowInfo& w : windows) {
        if (candidate(w) && UpperText(w.title) == wanted) {
            return w.id;
        }
    }
    for (const WindowInfo& w : windows) {
        if (candidate(w) && UpperText(QStringView(w.title).left(wanted.size())) == wanted) {
            return w.id;
        }
    }
    return 0;
}

void WindowControl::Activate(WindowId window, bool atLoadStart) {
    if (desktop_.IsMinimized(window)) {
        desktop_.RestoreWindow(window);
        waiter_.WaitUntil([&] { return !desktop_.IsMinimized(window); }, kRestoreWaitMs);
        if (atLoadStart && desktop_.IsJavaWindow(window) && ui_ != nullptr) {
            ui_->BringProgramToFront();
            ui_->ShowNotice(QStringLiteral("Quorvane"), JavaRestoredMessage());
        }
    }
    if (desktop_.SetForegroundWindow(window)) {
        desktop_.RaiseWindow(window);
    }
}

bool WindowControl::ActivateTargetWindow(const QString& specification, bool atLoadStart) {
    const WindowSpec spec = ParseWindowSpec(specification);
    const qint64 timeoutMs =
        static_cast<qint64>(spec.timeoutSeconds.value_or(cwTimeoutSeconds_)) * 1000;
    CaptionScope caption(ui_);
    caption.Show(QStringLiteral("Waiting for window..."));
    if (specification.isEmpty()) {
        return false;
    }
    Clock& clock = waiter_.clock();
    const qint64 start = clock.NowMs();
    for (int pass = 0;; ++pass) {
        if (pass > 0) {
            waiter_.Wait(kSearchRetryMs);
        }
        if (const WindowId window = FindWindow(spec.title); window != 0) {
            for (const WindowSpec::Action action : spec.actions) {
                switch (action) {
                case WindowSpec::Action::Activate:
                    Activate(window, atLoadStart);
                    activated_ = window;
                    break;
                case WindowSpec::Action::Maximize:
                    desktop_.MaximizeWindow(window);
                    break;
                case WindowSpec::Action::Minimize:
                    desktop_.MinimizeWindow(window);
                    break;
                case WindowSpec::Action::Close:
                    desktop_.CloseWindow(window);
                    break;
                }
            }
            return true;
        }
        if (waiter_.StopRequested() || clock.NowMs() - start >= timeoutMs) {
            return false;
        }
    }
}

bool WindowControl::WaitWhileHourglass() {
    CaptionScope caption(ui_);
    bool waited = false;
    while (!waiter_.StopRequested() && desktop_.CurrentCursorShape() == CursorShape::Wait) {
        if (!waited) {
            caption.Show(QStringLiteral("Waiting on hourglass"));
            waited = true;
        }
        waiter_.Wait(1);
    }
    if (waited && !waiter_.StopRequested()) {
        waiter_.Wait(hourglassDelayMs_);
    }
    return !waiter_.StopRequested();
}

bool WindowControl::IsJavaForeground() {
    const WindowId window = desktop_.ForegroundWindow();
    return window != 0 && desktop_.IsJavaWindow(window);
}

QStringList WindowControl::ListTopLevelWindows(const QString& mainWindowCaption) {
    QStringList titles;
    for (const WindowInfo& w : desktop_.TopLevelWindows()) {
        if (!w.visible || w.ownProcess || w.title.isEmpty() || w.title == mainWindowCaption ||
            UpperText(w.title) == u"QUORVANE") {
            continue;
        }
        titles.append(w.title);
    }
    return titles;
}

void WindowControl::LockMouse(bool on) {
    if (on) {
        desktop_.LockPointer(ui_ != nullptr ? ui_->ProgressLockPoint() : QPoint());
    } else {
        desktop_.UnlockPointer();
    }
}

QString WindowControl::JavaRestoredMessage() {
    return QStringLiteral(
        "The target window was minimised. Quorvane has restored it but now:\n\n"
        "1) Switch to the target window and check the cursor is in the correct field;\n"
        "2) Switch back to Quorvane and click 'OK', below.\n\n"
        "Do not minimise the target window between the two steps above.\n"
        "(Please see Quorvane User Guide for an explanation of why this may be necessary)");
}

} // namespace qv
