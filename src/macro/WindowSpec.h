#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace qv {

// A target window as the Window box or a *CW command names it: a title, then actions, then an
// optional time-out in seconds, separated by commas; a title with a comma can be quoted.
struct WindowSpec {
    enum class Action { Activate, Maximize, Minimize, Close };

    QString title;
    QList<Action> actions;
    std::optional<int> timeoutSeconds;

    bool operator==(const WindowSpec&) const = default;
};

// Splits a window specification. Unknown actions are ignored; without any action item the one
// action is ACTIVATE.
WindowSpec ParseWindowSpec(const QString& text);

} // namespace qv
