#include "platform/memory/MemoryDesktop.h"

#include <algorithm>
#include <utility>

namespace qv {

namespace {

QString CharText(char32_t c) {
    return QString::fromUcs4(&c, 1);
}

// The US layout: the unshifted and shifted character of each layout key, which is named by its
// unshifted character upper-cased (as virtual keys are).
std::optional<LayoutKeystroke> UsLayout(char32_t c) {
    if (c >= U'a' && c <= U'z') {
        return LayoutKeystroke{static_cast<quint32>(c - U'a' + U'A'), false, false, false};
    }
    if (c >= U'A' && c <= U'Z') {
        return LayoutKeystroke{static_cast<quint32>(c), true, false, false};
    }
    static constexpr char16_t plain[] = u"`1234567890-=[]\\;',./ ";
    static constexpr char16_t shifted[] = u"~!@#$%^&*()_+{}|:\"<>? ";
    for (int i = 0; plain[i] != 0; ++i) {
        if (c == plain[i]) {
            return LayoutKeystroke{static_cast<quint32>(plain[i]), false, false, false};
        }
        if (c == shifted[i]) {
            return LayoutKeystroke{static_cast<quint32>(plain[i]), true, false, false};
        }
    }
    return std::nullopt;
}

} // namespace

QString DescribeKeyEvent(bool down, KeyRef key, KeyFlags flags) {
    QString text = down ? QStringLiteral("down ") : QStringLiteral("up ");
    if (key.key == Key::LayoutKey) {
        text += QStringLiteral("key:") + CharText(key.layoutCode);
    } else {
        text += KeyName(key.key);
    }
    if (flags.extended) {
        text += QStringLiteral(" ext");
    }
    if (flags.legacy) {
        text += QStringLiteral(" legacy");
    }
    return text;
}

MemoryDesktop::MemoryDesktop(const Clock* clock) : clock_(clock) {}

WindowId MemoryDesktop::AddWindow(const QString& title, const QString& className, bool visible) {
    Window w;
    w.info.id = nextId_++;
    w.info.title = title;
    w.info.className = className;
    w.info.visible = visible;
    windows_.insert(windows_.begin(), w);
    return w.info.id;
}

MemoryDesktop::Window* MemoryDesktop::Find(WindowId window) {
    return const_cast<Window*>(std::as_const(*this).Find(window));
}

const MemoryDesktop::Window* MemoryDesktop::Find(WindowId window) const {
    const auto it = std::find_if(windows_.begin(), windows_.end(),
                                 [window](const Window& w) { return w.info.id == window; });
    return it == windows_.end() ? nullptr : &*it;
}

bool MemoryDesktop::Restack(WindowId window, bool top) {
    const auto it = std::find_if(windows_.begin(), windows_.end(),
                                 [window](const Window& w) { return w.info.id == window; });
    if (it == windows_.end()) {
        return false;
    }
    const Window w = *it;
    windows_.erase(it);
    windows_.insert(top ? windows_.begin() : windows_.end(), w);
    return true;
}

void MemoryDesktop::SetMinimized(WindowId window, bool minimized) {
    if (Window* w = Find(window)) {
        w->info.minimized = minimized;
    }
}

void MemoryDesktop::SetJava(WindowId window, bool java) {
    if (Window* w = Find(window)) {
        w->java = java;
    }
}

void MemoryDesktop::SetOwnProcess(WindowId window, bool own) {
    if (Window* w = Find(window)) {
        w->info.ownProcess = own;
    }
}

void MemoryDesktop::SetProcess(WindowId window, qint64 pid) {
    if (Window* w = Find(window)) {
        w->pid = pid;
    }
}

bool MemoryDesktop::IsKeptAbove(WindowId window) const {
    const Window* w = Find(window);
    return w != nullptr && w->keptAbove;
}

void MemoryDesktop::SetTitle(WindowId window, const QString& title) {
    if (Window* w = Find(window)) {
        w->info.title = title;
    }
}

void MemoryDesktop::RefuseFocus(WindowId window, bool refuse) {
    if (Window* w = Find(window)) {
        w->refusesFocus = refuse;
    }
}

void MemoryDesktop::SetLayoutKey(char32_t c, std::optional<LayoutKeystroke> keystroke) {
    layoutOverrides_[c] = keystroke;
}

void MemoryDesktop::SetInputListener(std::function<void(const QString&)> listener) {
    inputListener_ = std::move(listener);
}

void MemoryDesktop::ClearActions() {
    actions_.clear();
    timed_.clear();
}

void MemoryDesktop::Record(const QString& action) {
    // Whatever the desktop is asked goes out after the keys queued before it.
    FlushInput();
    actions_.append(action);
    timed_.append(QString::number(clock_ != nullptr ? clock_->NowMs() : 0) + QStringLiteral(": ") +
                  action);
}

void MemoryDesktop::RecordInput(const QString& action) {
    ++inputEvents_;
    if (queuesBatches_ && batching_) {
        queuedInput_.append(action);
        return;
    }
    DeliverInput(action);
}

void MemoryDesktop::DeliverInput(const QString& action) {
    Record(action);
    if (inputListener_) {
        inputListener_(action);
    }
}

void MemoryDesktop::SetInputBatching(bool on) {
    batching_ = on;
    if (!on) {
        FlushInput();
    }
}

void MemoryDesktop::FlushInput() {
    const QStringList queued = std::exchange(queuedInput_, {});
    for (const QString& action : queued) {
        DeliverInput(action);
    }
}

QList<WindowInfo> MemoryDesktop::TopLevelWindows() {
    QList<WindowInfo> list;
    for (const Window& w : windows_) {
        list.append(w.info);
    }
    return list;
}

bool MemoryDesktop::IsMinimized(WindowId window) {
    const Window* w = Find(window);
    return w != nullptr && w->info.minimized;
}

bool MemoryDesktop::RestoreWindow(WindowId window) {
    Window* w = Find(window);
    if (w == nullptr) {
        return false;
    }
    Record(QStringLiteral("restore %1").arg(window));
    w->info.minimized = false;
    return true;
}

bool MemoryDesktop::MaximizeWindow(WindowId window) {
    Window* w = Find(window);
    if (w == nullptr) {
        return false;
    }
    Record(QStringLiteral("maximize %1").arg(window));
    w->info.minimized = false;
    return true;
}

bool MemoryDesktop::MinimizeWindow(WindowId window) {
    Window* w = Find(window);
    if (w == nullptr) {
        return false;
    }
    Record(QStringLiteral("minimize %1").arg(window));
    w->info.minimized = true;
    if (foreground_ == window) {
        foreground_ = 0;
        ++focusChanges_;
    }
    return true;
}

bool MemoryDesktop::CloseWindow(WindowId window) {
    if (Find(window) == nullptr) {
        return false;
    }
    Record(QStringLiteral("close %1").arg(window));
    return true;
}

bool MemoryDesktop::SetForegroundWindow(WindowId window) {
    Window* w = Find(window);
    if (w == nullptr) {
        return false;
    }
    Record(QStringLiteral("foreground %1").arg(window));
    if (w->refusesFocus || w->info.minimized) {
        return false;
    }
    SetForeground(window);
    return true;
}

void MemoryDesktop::SetForeground(WindowId window) {
    if (foreground_ != window) {
        ++focusChanges_;
    }
    foreground_ = window;
}

quint64 MemoryDesktop::InputFocusToken() {
    ++focusTokenQueries_;
    return foreground_;
}

void MemoryDesktop::RaiseWindow(WindowId window) {
    if (!Restack(window, true)) {
        return;
    }
    Record(QStringLiteral("raise %1").arg(window));
    windows_.front().info.visible = true;
}

bool MemoryDesktop::IsJavaWindow(WindowId window) {
    const Window* w = Find(window);
    return w != nullptr && w->java;
}

qint64 MemoryDesktop::WindowProcess(WindowId window) {
    const Window* w = Find(window);
    return w != nullptr ? w->pid : 0;
}

void MemoryDesktop::SetKeepAbove(WindowId window, bool above) {
    Window* w = Find(window);
    if (w == nullptr) {
        return;
    }
    Record(QStringLiteral("keepabove %1 ").arg(window) +
           (above ? QStringLiteral("on") : QStringLiteral("off")));
    w->keptAbove = above;
    // Entering the band brings the window over the others, as on a real desktop.
    if (above) {
        Restack(window, true);
    }
}

void MemoryDesktop::LowerWindow(WindowId window) {
    if (Restack(window, false)) {
        Record(QStringLiteral("lower %1").arg(window));
    }
}

void MemoryDesktop::SetKeyHeld(Key key, bool held) {
    if (held) {
        held_.insert(key);
    } else {
        held_.erase(key);
    }
}

bool MemoryDesktop::KeyDown(KeyRef key, KeyFlags flags) {
    held_.insert(key.key);
    RecordInput(DescribeKeyEvent(true, key, flags));
    return true;
}

bool MemoryDesktop::KeyUp(KeyRef key, KeyFlags flags) {
    held_.erase(key.key);
    RecordInput(DescribeKeyEvent(false, key, flags));
    return true;
}

bool MemoryDesktop::CharDown(char32_t c) {
    if (const auto it = untypable_.find(c); it != untypable_.end()) {
        lastFailure_ = it->second;
        return false;
    }
    lastFailure_.clear();
    RecordInput(QStringLiteral("chardown ") + CharText(c));
    return true;
}

bool MemoryDesktop::CharUp(char32_t c) {
    RecordInput(QStringLiteral("charup ") + CharText(c));
    return true;
}

std::optional<LayoutKeystroke> MemoryDesktop::KeyForCharacter(char32_t c) {
    if (untypable_.contains(c)) {
        return std::nullopt; // no key of the layout carries it, and no spare is left
    }
    if (const auto it = layoutOverrides_.find(c); it != layoutOverrides_.end()) {
        return it->second;
    }
    return UsLayout(c);
}

bool MemoryDesktop::MovePointer(QPoint at) {
    Record(QStringLiteral("move %1,%2").arg(at.x()).arg(at.y()));
    pointer_ = at;
    return true;
}

std::optional<bool> MemoryDesktop::JavaInputHandled(WindowId window) {
    const Window* w = Find(window);
    if (javaBusyUntil_ < 0 || clock_ == nullptr || w == nullptr || !w->java) {
        return std::nullopt;
    }
    return clock_->NowMs() >= javaBusyUntil_;
}

bool MemoryDesktop::PointerButton(MouseButton button, bool down) {
    ++inputEvents_;
    static const char* const names[] = {"Left", "Right", "Middle"};
    Record(QStringLiteral("button %1 %2")
               .arg(QString::fromLatin1(names[static_cast<int>(button)]),
                    down ? QStringLiteral("down") : QStringLiteral("up")));
    return true;
}

bool MemoryDesktop::LockPointer(QPoint at) {
    Record(QStringLiteral("lock %1,%2").arg(at.x()).arg(at.y()));
    pointer_ = at;
    return true;
}

void MemoryDesktop::UnlockPointer() {
    Record(QStringLiteral("unlock"));
}

void MemoryDesktop::SetScreenSaverSuspended(bool suspended) {
    Record(suspended ? QStringLiteral("screensaver off") : QStringLiteral("screensaver on"));
}

void MemoryDesktop::ResetScreenSaver() {
    Record(QStringLiteral("screensaver reset"));
}

} // namespace qv
