#include "macro/RecorderEncoder.h"

#include <algorithm>
#include <optional>

using namespace Qt::StringLiterals;

namespace qv {

namespace {

// The keys recorded by name. A value without text means the key is known but records nothing
// (it must not fall through to its text, which for Delete or Esc is a control character).
std::optional<QString> SpecialKeyCode(Key key) {
    const int k = static_cast<int>(key);
    if (k >= static_cast<int>(Key::F1) && k <= static_cast<int>(Key::F1) + 15) {
        return u"{F%1}"_s.arg(k - static_cast<int>(Key::F1) + 1);
    }
    if (k > static_cast<int>(Key::F1) + 15 && k <= static_cast<int>(Key::F1) + 23) {
        return QString();
    }
    switch (key) {
    case Key::Backspace:
        return u"{BACKSPACE}"_s;
    case Key::Tab:
        return u"{TAB}"_s;
    case Key::Enter:
    case Key::KeypadEnter:
        return u"{ENTER}"_s;
    case Key::CapsLock:
        return u"{CAPSLOCK}"_s;
    case Key::Escape:
        return u"{ESC}"_s;
    case Key::PageUp:
        return u"{PGUP}"_s;
    case Key::PageDown:
        return u"{PGDN}"_s;
    case Key::End:
        return u"{END}"_s;
    case Key::Home:
        return u"{HOME}"_s;
    case Key::Left:
        return u"{LEFT}"_s;
    case Key::Up:
        return u"{UP}"_s;
    case Key::Right:
        return u"{RIGHT}"_s;
    case Key::Down:
        return u"{DOWN}"_s;
    case Key::PrintScreen:
        return u"{PRNTSCRN}"_s;
    case Key::Insert:
        return u"{INSERT}"_s;
    case Key::Delete:
        return u"{DELETE}"_s;
    case Key::NumLock:
        return u"{NUMLOCK}"_s;
    case Key::LeftAlt:
        return u"%"_s;
    case Key::RightAlt:
        return u"&"_s;
    case Key::None:
    case Key::LeftShift:
    case Key::RightShift:
    case Key::LeftCtrl:
    case Key::RightCtrl:
    case Key::LeftMeta:
    case Key::RightMeta:
    case Key::Menu:
    case Key::ScrollLock:
    case Key::Pause:
        return QString();
    default:
        // Space, the keypad's digits and operators and the layout's keys record their text.
        return std::nullopt;
    }
}

bool IsShift(Key key) {
    return key == Key::LeftShift || key == Key::RightShift;
}

bool IsCtrl(Key key) {
    return key == Key::LeftCtrl || key == Key::RightCtrl;
}

// The code of a key that gives text. Ctrl turns letters into control characters; the
// recorder writes the letter instead (Ctrl+c is "C"), which is the inverse of the ASCII
// control mapping and so also covers Ctrl+[ and the like. Any other control character is
// noise from the keymap and records nothing.
QString CharacterCode(const QString& text, bool ctrl) {
    if (text.size() == 1 && text[0].unicode() < 0x20) {
        return ctrl ? QString(QChar(text[0].unicode() + 0x40)) : QString();
    }
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control) {
            return {};
        }
    }
    return text;
}

// Inside a keystroke cell the notation's symbols must be quoted to be typed; a plain
// character is pasted as data and needs no quoting.
QString QuotedForKeystrokes(const QString& code) {
    if (code.size() == 1 && QStringView(u"+^*%&{}").contains(code[0])) {
        return u'{' + code + u'}';
    }
    return code;
}

QString ClickCode(MouseMessage message, QPoint at) {
    QString command;
    switch (message) {
    case MouseMessage::LeftDown:
    case MouseMessage::NcLeftDown:
        command = u"*ML("_s;
        break;
    case MouseMessage::LeftDoubleClick:
    case MouseMessage::NcLeftDoubleClick:
        command = u"*DL("_s;
        break;
    case MouseMessage::RightDown:
    case MouseMessage::NcRightDown:
        command = u"*MR("_s;
        break;
    default:
        return {};
    }
    return command + QString::number(at.x()) + u',' + QString::number(at.y()) + u')';
}

} // namespace

RecorderEvent RecorderEvent::Down(Key key, QString text, bool autoRepeat) {
    RecorderEvent e;
    e.kind = Kind::KeyDown;
    e.key = key;
    e.text = std::move(text);
    e.autoRepeat = autoRepeat;
    return e;
}

RecorderEvent RecorderEvent::Up(Key key) {
    RecorderEvent e;
    e.kind = Kind::KeyUp;
    e.key = key;
    return e;
}

RecorderEvent RecorderEvent::Click(MouseMessage message, QPoint position) {
    RecorderEvent e;
    e.kind = Kind::Mouse;
    e.mouse = message;
    e.position = position;
    return e;
}

RecorderEncoding RecorderEncoder::Encode(std::span<const RecorderEvent> events,
                                         bool recordMouseClicks) {
    RecorderEncoder encoder;
    encoder.SetRecordMouseClicks(recordMouseClicks);
    for (const RecorderEvent& e : events) {
        encoder.Feed(e);
    }
    return encoder.encoding();
}

QString RecorderEncoder::Feed(const RecorderEvent& event) {
    if (paused_) {
        return {};
    }
    switch (event.kind) {
    case RecorderEvent::Kind::KeyUp:
        if (IsShift(event.key)) {
            shiftDown_ = false;
        } else if (IsCtrl(event.key)) {
            ctrlDown_ = false;
            inCtrlGroup_ = false;
        } else if (event.key == Key::PrintScreen) {
            // Some desktops take the press of Print Screen for themselves and let only the
            // release through; record the release then, but never one press twice.
            const bool sawPress = printScreenDown_;
            printScreenDown_ = false;
            if (!sawPress) {
                return Record(u"{PRNTSCRN}"_s, false, false);
            }
        }
        return {};
    case RecorderEvent::Kind::Mouse: {
        if (!recordMouseClicks_) {
            return {};
        }
        const QString code = ClickCode(event.mouse, event.position);
        return code.isEmpty() ? QString() : Record(code, false, true);
    }
    case RecorderEvent::Kind::KeyDown:
        break;
    }

    if (event.autoRepeat) {
        return {};
    }
    if (IsShift(event.key)) {
        shiftDown_ = true;
        return {};
    }
    if (IsCtrl(event.key)) {
        ctrlDown_ = true;
        return {};
    }
    if (event.key == Key::PrintScreen) {
        printScreenDown_ = true;
    }
    if (const std::optional<QString> special = SpecialKeyCode(event.key)) {
        return special->isEmpty() ? QString() : Record(*special, false, false);
    }
    const QString code = CharacterCode(event.text, ctrlDown_);
    if (code.isEmpty()) {
        return {};
    }
    const bool plain = !ctrlDown_;
    return Record(plain ? code : QuotedForKeystrokes(code), plain, false);
}

QString RecorderEncoder::Record(QString code, bool plain, bool click) {
    // A special key pressed again under the same modifiers counts up in place. Plain
    // characters never count: "{" typed twice is two braces, not a brace group.
    const bool repeat = !plain && code.startsWith(u'{') && code == lastCode_ &&
                        shiftDown_ == lastShift_ && ctrlDown_ == lastCtrl_ &&
                        (!ctrlDown_ || inCtrlGroup_) && !cells_.isEmpty() &&
                        cells_.constLast().endsWith(lastPlaced_);
    lastCode_ = code;
    QString counted = code;
    if (repeat) {
        ++repeatCount_;
        counted.insert(counted.size() - 1, u' ' + QString::number(repeatCount_));
    } else {
        repeatCount_ = 1;
    }

    QString prefixed = counted;
    if (shiftDown_ && !plain) {
        prefixed.prepend(u'+');
    }
    if (ctrlDown_ && !inCtrlGroup_) {
        prefixed.prepend(u'^');
    }
    if (!plain && !inCtrlGroup_ && !click) {
        // Marks the cell as keystrokes in the default copy-and-paste load method.
        prefixed.prepend(u'\\');
    }
    text_ += prefixed;

    if (repeat) {
        // The earlier press keeps its prefixes, which still hold for the count.
        QString& cell = cells_.last();
        cell.chop(lastPlaced_.size());
        cell += counted;
    } else {
        Place(prefixed, plain);
    }
    lastPlaced_ = counted;
    lastShift_ = shiftDown_;
    lastCtrl_ = ctrlDown_;
    lastWasPlain_ = plain;
    if (ctrlDown_) {
        inCtrlGroup_ = true;
    }
    return prefixed;
}

void RecorderEncoder::Place(const QString& prefixed, bool plain) {
    const bool startsCell = !(plain && lastWasPlain_);
    if (cells_.isEmpty() || (startsCell && !cells_.constLast().isEmpty() && !inCtrlGroup_)) {
        cells_.append(QString());
    }
    QString& cell = cells_.last();
    if (plain && cell.isEmpty() && prefixed.startsWith(u'\\')) {
        // A data cell that begins with "\" would be taken for keystrokes; the doubled
        // backslash is pasted as one.
        cell += u'\\';
    }
    cell += prefixed;
}

void RecorderEncoder::ForgetRepeat() {
    lastCode_.clear();
    lastPlaced_.clear();
    repeatCount_ = 1;
}

void RecorderEncoder::ClearCells() {
    cells_.clear();
    ForgetRepeat();
}

void RecorderEncoder::MergeCells(qsizetype first, qsizetype last) {
    first = std::max<qsizetype>(first, 0);
    last = std::min(last, cells_.size() - 1);
    if (first > last) {
        return;
    }
    cells_[first] = MergedCell(cells_.mid(first, last - first + 1));
    cells_.remove(first + 1, last - first);
    ForgetRepeat();
}

void RecorderEncoder::DeleteCells(qsizetype first, qsizetype last) {
    first = std::max<qsizetype>(first, 0);
    last = std::min(last, cells_.size() - 1);
    if (first > last) {
        return;
    }
    cells_.remove(first, last - first + 1);
    // The next code starts a cell of its own: the one it would have continued may be gone.
    lastWasPlain_ = false;
    ForgetRepeat();
}

QString RecorderEncoder::MergedCell(const QStringList& cells) {
    QString merged;
    bool keystrokes = false;
    for (const QString& cell : cells) {
        if (cell.startsWith(u'\\')) {
            keystrokes = true;
            merged += QStringView(cell).mid(1);
        } else {
            merged += cell;
        }
    }
    return keystrokes ? u'\\' + merged : merged;
}

} // namespace qv
