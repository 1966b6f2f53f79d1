#include "macro/MouseCapture.h"

using namespace Qt::StringLiterals;

namespace qv {

namespace {

bool IsLeftPress(MouseMessage m) {
    return m == MouseMessage::LeftDown || m == MouseMessage::NcLeftDown ||
           m == MouseMessage::LeftDoubleClick || m == MouseMessage::NcLeftDoubleClick;
}

bool IsRightPress(MouseMessage m) {
    return m == MouseMessage::RightDown || m == MouseMessage::NcRightDown;
}

} // namespace

bool MouseCapture::IsUnfinishedCommand(const QString& cellText) {
    const QString upper = cellText.toUpper();
    return upper == u"*ML("_s || upper == u"*MR("_s || upper == u"*DL("_s;
}

QString MouseCapture::Question() {
    return u"Click OK to turn on the mouse recorder or Cancel to close this window.\n\n"
           "After you click OK the location of your next mouse click will be recorded,\n"
           "so you should click were you want the mouse click to occur during the load.\n\n"
           "The mouse click's location will be inserted in to your Quorvane command."_s;
}

QString MouseCapture::FilledMessage() {
    return u"Your last mouse click has been used to populate the Quorvane mouse command."_s;
}

bool MouseCapture::Arm(InputHooks* hooks) {
    Disarm();
    if (hooks == nullptr || !hooks->Start(InputHooks::Hook::Mouse).ok) {
        return false;
    }
    hooks_ = hooks;
    return true;
}

void MouseCapture::Disarm() {
    if (hooks_ != nullptr) {
        hooks_->Stop(InputHooks::Hook::Mouse);
        hooks_ = nullptr;
    }
}

std::optional<QString> MouseCapture::Click(MouseMessage message, const QString& cellText,
                                           QPoint cursor) {
    if (!armed()) {
        return std::nullopt;
    }
    const QString upper = cellText.toUpper();
    // A double click's first press already arrives as a left press, so "*DL(" takes that one.
    const bool wanted = ((upper == u"*ML("_s || upper == u"*DL("_s) && IsLeftPress(message)) ||
                        (upper == u"*MR("_s && IsRightPress(message));
    if (!wanted) {
        return std::nullopt;
    }
    Disarm();
    return upper + QString::number(cursor.x()) + u',' + QString::number(cursor.y()) + u')';
}

} // namespace qv
