#pragma once

#include "macro/KeyNotation.h"
#include "platform/Desktop.h"
#include "platform/Waiter.h"

#include <QString>
#include <QStringView>
#include <functional>

namespace qv {

class HookCounters;

// How long keys are held down, in milliseconds.
struct KeyHoldTimes {
    int keyHoldMs = 50;    // ordinary keys and typed characters
    int systemHoldMs = 50; // Shift, Ctrl, Alt, Caps Lock
};

struct SendKeysResult {
    // The input events the target is expected to see.
    int events = 0;
    // The text pressed Esc itself, so the load's next Esc check must be skipped.
    bool pressedEsc = false;
    // A stop request ended the sending early (held keys were released).
    bool stopped = false;
    // Why a character or key of the text could not be sent, which ended the sending (held keys
    // were released); empty when everything was sent or a stop ended it.
    QString failure;
};

// Sends keystroke texts to the window that has the keyboard focus.
//
// Each key is pressed, held and released; with acknowledgement every press and release waits
// until the key monitor's counters show that the system has seen it. A stop request ends the
// sending between keys (so that {LEFT 50000000} stays stoppable), unless the text has pressed
// Esc itself: that Esc reaches the Esc hook too and must not cut its own text short.
class KeySender {
public:
    // `counters` may be null when acknowledgement is never asked for. `waiter` must outlive the
    // sender: its stop test is consulted.
    KeySender(Desktop& desktop, const Waiter& waiter, const HookCounters* counters);
    KeySender(const KeySender&) = delete;
    KeySender& operator=(const KeySender&) = delete;

    void SetHoldTimes(KeyHoldTimes times) { holds_ = times; }
    // The legacy keystroke mode types every character through the keyboard layout.
    void SetLegacyMode(bool legacy) { legacy_ = legacy; }
    // The longest wait for one acknowledgement; a monitor that never answers must not hang the
    // load (negative: no limit).
    void SetAcknowledgeTimeout(qint64 ms) { ackTimeoutMs_ = ms; }
    // Asked between keys, where a stop request is: true ends the sending as a stop would, even
    // after the text pressed Esc itself. Empty: nothing interrupts.
    void SetInterruption(std::function<bool()> interrupted) {
        interrupted_ = std::move(interrupted);
    }

    SendKeysResult SendKeys(QStringView text, bool acknowledge);

    // The key primitives.
    bool KeyDown(KeyRef key, bool extended, bool acknowledge);
    bool KeyUp(KeyRef key, bool extended, bool acknowledge);
    // Down, hold (the system-key or ordinary hold by key), up.
    bool Tap(KeyRef key, bool extended, bool acknowledge);
    // A character sent as itself: down, hold KeyHold, up.
    bool TypeCharacter(char32_t c, bool acknowledge);

private:
    struct RunState;

    void Execute(const std::vector<KeyAction>& actions, RunState& state, bool acknowledge);
    void TypeThroughLayout(char32_t c, RunState& state, bool acknowledge);
    bool Stopped() const;
    void Hold(int ms) const;
    void AwaitAcknowledge(bool press, quint32 before) const;
    bool SendKeyEvent(bool down, KeyRef key, bool extended, bool acknowledge);

    Desktop& desktop_;
    Waiter waiter_;
    const HookCounters* counters_;
    KeyHoldTimes holds_;
    bool legacy_ = false;
    qint64 ackTimeoutMs_ = 2000;
    bool ownEsc_ = false;
    std::function<bool()> interrupted_;
    // Why the last character could not be typed (set by TypeCharacter).
    QString failure_;
    // Key and character events sent so far.
    quint64 sent_ = 0;
};

} // namespace qv
