#pragma once

#include "platform/InputHooks.h"

#include <QPoint>
#include <QString>
#include <optional>

namespace qv {

// Fills a mouse command the user has just typed ("*ML(", "*MR(", "*DL(") with the screen
// position of the next click of its button, wherever on the desktop it happens.
class MouseCapture {
public:
    MouseCapture() = default;
    MouseCapture(const MouseCapture&) = delete;
    MouseCapture& operator=(const MouseCapture&) = delete;
    ~MouseCapture() { Disarm(); }

    // A cell that waits for a position: the command word alone, in any case.
    static bool IsUnfinishedCommand(const QString& cellText);
    // The question asked before arming, and what is said once the cell is filled.
    static QString Question();
    static QString FilledMessage();

    // Starts the mouse hook; armed when it runs.
    bool Arm(InputHooks* hooks);
    void Disarm();
    bool armed() const { return hooks_ != nullptr; }

    // A mouse message while armed, with the current cell's text and the cursor's position: the
    // cell's new text when this is the click the cell waits for (the hook is then stopped and
    // the capture disarmed); nothing for any other click, which leaves the capture armed.
    std::optional<QString> Click(MouseMessage message, const QString& cellText, QPoint cursor);

private:
    InputHooks* hooks_ = nullptr;
};

} // namespace qv
