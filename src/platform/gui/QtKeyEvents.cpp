#include "platform/gui/QtKeyEvents.h"

#include <QGuiApplication>
#include <QKeyEvent>

namespace qv {

namespace {

// On X11 the native virtual key of a Qt key event is the keysym.
constexpr quint32 kShiftR = 0xffe2;
constexpr quint32 kControlR = 0xffe4;
constexpr quint32 kAltR = 0xffea;

bool IsRight(const QKeyEvent& event, quint32 keysym) {
    return QGuiApplication::platformName() == QLatin1String("xcb") &&
           event.nativeVirtualKey() == keysym;
}

} // namespace

Key KeyOfQtEvent(const QKeyEvent& event) {
    const int k = event.key();
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24) {
        return FunctionKey(k - Qt::Key_F1 + 1);
    }
    switch (k) {
    case Qt::Key_Backspace:
        return Key::Backspace;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: // Shift+Tab
        return Key::Tab;
    case Qt::Key_Return:
        return Key::Enter;
    case Qt::Key_Enter:
        return Key::KeypadEnter;
    case Qt::Key_Escape:
        return Key::Escape;
    case Qt::Key_Shift:
        return IsRight(event, kShiftR) ? Key::RightShift : Key::LeftShift;
    case Qt::Key_Control:
        return IsRight(event, kControlR) ? Key::RightCtrl : Key::LeftCtrl;
    case Qt::Key_Alt:
        return IsRight(event, kAltR) ? Key::RightAlt : Key::LeftAlt;
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
        return Key::LeftMeta;
    case Qt::Key_Super_R:
        return Key::RightMeta;
    case Qt::Key_Menu:
        return Key::Menu;
    case Qt::Key_CapsLock:
        return Key::CapsLock;
    case Qt::Key_NumLock:
        return Key::NumLock;
    case Qt::Key_ScrollLock:
        return Key::ScrollLock;
    case Qt::Key_Print:
        return Key::PrintScreen;
    case Qt::Key_Pause:
        return Key::Pause;
    case Qt::Key_PageUp:
        return Key::PageUp;
    case Qt::Key_PageDown:
        return Key::PageDown;
    case Qt::Key_End:
        return Key::End;
    case Qt::Key_Home:
        return Key::Home;
    case Qt::Key_Left:
        return Key::Left;
    case Qt::Key_Up:
        return Key::Up;
    case Qt::Key_Right:
        return Key::Right;
    case Qt::Key_Down:
        return Key::Down;
    case Qt::Key_Insert:
        return Key::Insert;
    case Qt::Key_Delete:
        return Key::Delete;
    case Qt::Key_unknown:
        return Key::None;
    default:
        return Key::LayoutKey;
    }
}

} // namespace qv
