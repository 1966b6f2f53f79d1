#include "macro/KeySender.h"

#include "platform/HookCounters.h"

#include <algorithm>
#include <limits>

namespace qv {

namespace {

constexpr quint8 kCtrlOrAlt =
    static_cast<quint8>(Modifier::LeftCtrl) | static_cast<quint8>(Modifier::RightCtrl) |
    static_cast<quint8>(Modifier::LeftAlt) | static_cast<quint8>(Modifier::RightAlt);
constexpr quint8 kAnyCtrl =
    static_cast<quint8>(Modifier::LeftCtrl) | static_cast<quint8>(Modifier::RightCtrl);

bool Holds(quint8 held, Modifier m) {
    return (held & static_cast<quint8>(m)) != 0;
}

} // namespace

struct KeySender::RunState {
    quint8 held = 0;
    qint64 events = 0;
    bool stopped = false;
    int sincePump = 0;
    // Why a character or key could not be sent: the rest of the text is not sent either.
    QString failure;
};

namespace {

// With zero hold times nothing else pumps events; the Esc hook's signal must still get through.
constexpr int kActionsPerPump = 64;

// Lets the desktop queue the keys of one text; they are all sent when it ends.
class InputBatch {
public:
    explicit InputBatch(Desktop& desktop) : desktop_(desktop) { desktop_.SetInputBatching(true); }
    ~InputBatch() { desktop_.SetInputBatching(false); }
    InputBatch(const InputBatch&) = delete;
    InputBatch& operator=(const InputBatch&) = delete;

private:
    Desktop& desktop_;
};

// The desktop's own waits while the text is sent pump events and end on a stop, as the
// sender's do.
class InputWaits {
public:
    InputWaits(Desktop& desktop, const Waiter& waiter) : desktop_(desktop) {
        desktop_.SetInputWaiter(&waiter);
    }
    ~InputWaits() { desktop_.SetInputWaiter(nullptr); }
    InputWaits(const InputWaits&) = delete;
    InputWaits& operator=(const InputWaits&) = delete;

private:
    Desktop& desktop_;
};

QString Printable(char32_t c) {
    if (c < 0x20) {
        return QStringLiteral("U+%1").arg(static_cast<uint>(c), 4, 16, QLatin1Char('0')).toUpper();
    }
    return QString::fromUcs4(&c, 1);
}

} // namespace

KeySender::KeySender(Desktop& desktop, const Waiter& waiter, const HookCounters* counters)
    : desktop_(desktop),
      waiter_(waiter.WithStop([this, &waiter] { return !ownEsc_ && waiter.StopRequested(); })),
      counters_(counters) {}

bool KeySender::Stopped() const {
    return waiter_.StopRequested();
}

void KeySender::Hold(int ms) const {
    if (ms > 0) {
        // A held key must be down while it is held.
        desktop_.FlushInput();
        waiter_.Wait(ms);
    }
}

void KeySender::AwaitAcknowledge(bool press, quint32 before) const {
    if (counters_ == nullptr) {
        return;
    }
    desktop_.FlushInput();
    const HookCounters& c = *counters_;
    waiter_.WaitUntil([&] { return (press ? c.keyPresses() : c.keyReleases()) != before; },
                      ackTimeoutMs_);
}

bool KeySender::SendKeyEvent(bool down, KeyRef key, bool extended, bool acknowledge) {
    const KeyFlags flags{extended || IsExtendedKey(key.key), legacy_};
    quint32 before = 0;
    if (counters_ != nullptr) {
        before = down ? counters_->keyPresses() : counters_->keyReleases();
    }
    const bool sent = down ? desktop_.KeyDown(key, flags) : desktop_.KeyUp(key, flags);
    ++sent_;
    // Print Screen's press never reaches the key monitor.
    if (sent && acknowledge && !(down && key.key == Key::PrintScreen)) {
        AwaitAcknowledge(down, before);
    }
    return sent;
}

bool KeySender::KeyDown(KeyRef key, bool extended, bool acknowledge) {
    return SendKeyEvent(true, key, extended, acknowledge);
}

bool KeySender::KeyUp(KeyRef key, bool extended, bool acknowledge) {
    return SendKeyEvent(false, key, extended, acknowledge);
}

bool KeySender::Tap(KeyRef key, bool extended, bool acknowledge) {
    const bool down = KeyDown(key, extended, acknowledge);
    Hold(IsSystemKey(key.key) ? holds_.systemHoldMs : holds_.keyHoldMs);
    const bool up = KeyUp(key, extended, acknowledge);
    return down && up;
}

bool KeySender::TypeCharacter(char32_t c, bool acknowledge) {
    quint32 before = counters_ != nullptr ? counters_->keyPresses() : 0;
    const bool down = desktop_.CharDown(c);
    ++sent_;
    if (!down) {
        if (!Stopped()) {
            const QString why = desktop_.LastInputFailure();
            failure_ =
                QStringLiteral("The character '%1' could not be typed%2.")
                    .arg(Printable(c), why.isEmpty() ? QString() : QStringLiteral(": ") + why);
        }
        return false;
    }
    if (down && acknowledge) {
        AwaitAcknowledge(true, before);
    }
    Hold(holds_.keyHoldMs);
    before = counters_ != nullptr ? counters_->keyReleases() : 0;
    const bool up = desktop_.CharUp(c);
    if (up && acknowledge) {
        AwaitAcknowledge(false, before);
    }
    return down && up;
}

void KeySender::TypeThroughLayout(char32_t c, RunState& state, bool acknowledge) {
    const auto stroke = desktop_.KeyForCharacter(c);
    if (!stroke) {
        // No layout group has it (Ctrl+S on a keyboard without Latin letters): sent as itself,
        // with the held modifiers, as far as the desktop can.
        if (TypeCharacter(c, acknowledge)) {
            state.events += 3;
        }
        return;
    }
    std::optional<Modifier> pressed;
    if (stroke->ctrl && stroke->alt && !Holds(state.held, Modifier::RightAlt)) {
        pressed = Modifier::RightAlt;
    } else if (stroke->ctrl && (state.held & kAnyCtrl) == 0) {
        pressed = Modifier::LeftCtrl;
    } else if (stroke->alt && !Holds(state.held, Modifier::LeftAlt)) {
        pressed = Modifier::LeftAlt;
    } else if (stroke->shift && state.held == 0) {
        pressed = Modifier::Shift;
    }
    if (pressed) {
        KeyDown({ModifierKey(*pressed), 0}, false, acknowledge);
        Hold(holds_.systemHoldMs);
        state.events += ModifierPressEvents(*pressed);
    }
    Tap({Key::LayoutKey, stroke->layoutCode}, false, acknowledge);
    state.events += 3;
    if ((c == U'S' || c == U's') && (state.held & kAnyCtrl) != 0) {
        ++state.events;
    }
    if (pressed) {
        KeyUp({ModifierKey(*pressed), 0}, false, acknowledge);
    }
}

void KeySender::Execute(const std::vector<KeyAction>& actions, RunState& state, bool acknowledge) {
    for (const KeyAction& a : actions) {
        if (++state.sincePump >= kActionsPerPump) {
            state.sincePump = 0;
            desktop_.FlushInput();
            waiter_.clock().PumpEvents();
        }
        if (!failure_.isEmpty()) {
            state.failure = failure_;
            state.stopped = true;
            return;
        }
        if (Stopped() || (interrupted_ && interrupted_())) {
            state.stopped = true;
            return;
        }
        switch (a.kind) {
        case KeyAction::Kind::Press:
            KeyDown({a.key, 0}, false, acknowledge);
            Hold(holds_.systemHoldMs);
            state.held |= static_cast<quint8>(a.modifier);
            state.events += a.events;
            break;
        case KeyAction::Kind::Release:
            KeyUp({a.key, 0}, false, acknowledge);
            state.held &= static_cast<quint8>(~static_cast<quint8>(a.modifier));
            break;
        case KeyAction::Kind::Tap:
            if (a.pressesEsc) {
                ownEsc_ = true;
            }
            Tap({a.key, 0}, a.extended, acknowledge);
            state.events += a.events;
            break;
        case KeyAction::Kind::Type:
            if (!legacy_ && (state.held & kCtrlOrAlt) == 0 && a.character != U' ' &&
                !a.keypadGroup) {
                TypeCharacter(a.character, acknowledge);
                state.events += 3;
            } else {
                TypeThroughLayout(a.character, state, acknowledge);
            }
            break;
        case KeyAction::Kind::Repeat:
            for (qint64 i = 0; i < a.count; ++i) {
                const quint64 before = sent_;
                Execute(a.body, state, acknowledge);
                if (state.stopped) {
                    return;
                }
                // A body that sent nothing (characters the layout cannot type) sends nothing
                // the next time either: the held keys do not change inside a repetition.
                if (sent_ == before) {
                    break;
                }
            }
            break;
        }
    }
}

namespace {

void CollectCharacters(const std::vector<KeyAction>& actions, std::u32string& into) {
    for (const KeyAction& a : actions) {
        if (a.kind == KeyAction::Kind::Type) {
            into.push_back(a.character);
        } else if (a.kind == KeyAction::Kind::Repeat) {
            CollectCharacters(a.body, into);
        }
    }
}

} // namespace

SendKeysResult KeySender::SendKeys(QStringView text, bool acknowledge) {
    ownEsc_ = false;
    failure_.clear();
    RunState state;
    const InputWaits waits(desktop_, waiter_);
    const std::vector<KeyAction> actions = ParseKeyNotation(text);
    std::u32string characters;
    CollectCharacters(actions, characters);
    if (!characters.empty()) {
        desktop_.PrepareToType(characters);
    }
    // The keys of one text go out together, flushed before every pause and every few dozen keys;
    // a stop between keys is still seen before the next key is queued.
    const InputBatch batch(desktop_);
    Execute(actions, state, acknowledge);
    if (state.failure.isEmpty() && !failure_.isEmpty()) {
        state.failure = failure_; // the text's last character
        state.stopped = true;
    }
    if (state.stopped) {
        // Never leave a modifier down.
        for (const Modifier m : {Modifier::LeftAlt, Modifier::RightAlt, Modifier::LeftCtrl,
                                 Modifier::RightCtrl, Modifier::Shift}) {
            if (Holds(state.held, m)) {
                KeyUp({ModifierKey(m), 0}, false, false);
            }
        }
    }
    SendKeysResult result;
    result.events =
        static_cast<int>(std::min<qint64>(state.events, std::numeric_limits<int>::max()));
    result.pressedEsc = ownEsc_;
    result.stopped = state.stopped && state.failure.isEmpty();
    result.failure = state.failure;
    ownEsc_ = false;
    failure_.clear();
    return result;
}

} // namespace qv
