/*
 * Turns a comma-separated window specification into a WindowSpec: the first item is the title, a
 * trailing whole number is the time-out, and each item between is read as an action word.
 */
#include "macro/WindowSpec.h"

#include "core/TextHelpers.h"

#include <QStringList>

namespace qv {

namespace {

std::optional<WindowSpec::Action> ParseAction(QString item) {
    // Spaces anywhere are dropped before the case-free match, so " m a x " still reads as MAX.
    item.remove(u' ');
    const QString word = UpperText(item);
    if (word == u"ACTIVATE") {
        return WindowSpec::Action::Activate;
    }
    if (word == u"MAX") {
        return WindowSpec::Action::Maximize;
    }
    if (word == u"MIN") {
        return WindowSpec::Action::Minimize;
    }
    if (word == u"CLOSE") {
        return WindowSpec::Action::Close;
    }
    return std::nullopt;
}

} // namespace

WindowSpec ParseWindowSpec(const QString& text) {
    QStringList items = SplitDelimited(text, u",");
    WindowSpec spec;
    if (items.isEmpty()) {
        return spec;
    }
    spec.title = items.takeFirst();
    if (!items.isEmpty()) {
        bool whole = false;
        const int seconds = items.last().trimmed().toInt(&whole);
        if (whole) {
            spec.timeoutSeconds = std::max(seconds, 0);
            items.removeLast();
        }
    }
    // ACTIVATE applies only when no item is left; "Notepad,foo" gives no actions at all, since the
    // unknown word is dropped.
    if (items.isEmpty()) {
        spec.actions = {WindowSpec::Action::Activate};
        return spec;
    }
    for (const QString& item : items) {
        if (const auto action = ParseAction(item)) {
            spec.actions.append(*action);
        }
    }
    return spec;
}

} // namespace qv
