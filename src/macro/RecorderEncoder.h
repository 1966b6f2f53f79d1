#pragma once

#include "platform/InputHooks.h"
#include "platform/Key.h"

#include <QPoint>
#include <QString>
#include <QStringList>
#include <span>

namespace qv {

// One thing the recorder saw: a key going down or up, or a mouse button message.
struct RecorderEvent {
    enum class Kind : quint8 { KeyDown, KeyUp, Mouse };

    Kind kind = Kind::KeyDown;
    // KeyDown, KeyUp: which key. Keys the layout uses to choose characters (AltGr, a group
    // switch) arrive as layout keys without text and so record nothing themselves.
    Key key = Key::None;
    // KeyDown: what the key gives with the keymap's current group and every modifier held, so
    // a Cyrillic layout gives Cyrillic letters and AltGr+q gives "@". Ctrl+c gives the control
    // character U+0003; dead keys and unfinished compose sequences give nothing.
    QString text;
    // KeyDown: the system repeats a held key.
    bool autoRepeat = false;
    // Mouse: the hook's message and the cursor's screen position when it was handled.
    MouseMessage mouse = MouseMessage::LeftDown;
    QPoint position;

    static RecorderEvent Down(Key key, QString text = {}, bool autoRepeat = false);
    static RecorderEvent Up(Key key);
    static RecorderEvent Click(MouseMessage message, QPoint position);
};

// The encodings of a sequence of events: every code one after the other, and the codes
// grouped into the cells the user copies into a sheet.
struct RecorderEncoding {
    QString text;
    QStringList cells;

    friend bool operator==(const RecorderEncoding&, const RecorderEncoding&) = default;
};

// Turns recorded keys and clicks into keystroke notation. Plain characters typed one after
// the other share a cell (pasted as data); every other key starts a keystroke cell marked
// with "\"; keys pressed while Ctrl is held stay in one cell behind a single "^"; a special
// key pressed again counts up ("{TAB 2}") instead of growing the cell.
class RecorderEncoder {
public:
    // The codes of the events, fed in order to a fresh encoder.
    static RecorderEncoding Encode(std::span<const RecorderEvent> events,
                                   bool recordMouseClicks = false);

    // Handles one event; returns the code it appended to the text, empty when it produced
    // none (the window then passes the key on as usual).
    QString Feed(const RecorderEvent& event);

    const QString& text() const { return text_; }
    const QStringList& cells() const { return cells_; }
    RecorderEncoding encoding() const { return {text_, cells_}; }

    bool recordMouseClicks() const { return recordMouseClicks_; }
    void SetRecordMouseClicks(bool on) { recordMouseClicks_ = on; }

    // Nothing is recorded while paused, modifier releases included.
    bool paused() const { return paused_; }
    void SetPaused(bool paused) { paused_ = paused; }

    // Empties the text (the encoding box's Clear All).
    void ClearText() { text_.clear(); }
    // Removes every cell (the grid's Clear All); the next code starts the first cell again.
    void ClearCells();
    // Replaces the cells first .. last by their merge (see MergedCell); out-of-range bounds
    // are clamped and an empty range does nothing.
    void MergeCells(qsizetype first, qsizetype last);
    // Removes the cells first .. last (the grid's Delete Columns), clamped like MergeCells.
    void DeleteCells(qsizetype first, qsizetype last);

    // Cells concatenated left to right with their "\" marks dropped; one "\" in front when any
    // of them had one, so a merge that takes in a keystroke cell stays a keystroke cell.
    static QString MergedCell(const QStringList& cells);

private:
    QString Record(QString code, bool plain, bool click);
    void Place(const QString& prefixed, bool plain);
    void ForgetRepeat();

    QString text_;
    QStringList cells_;
    bool recordMouseClicks_ = false;
    bool paused_ = false;
    bool shiftDown_ = false;
    bool ctrlDown_ = false;
    bool inCtrlGroup_ = false;
    bool lastWasPlain_ = false;
    // The code last produced before prefixes and counts, the modifiers it was recorded with,
    // and its counted form as it stands at the end of the last cell.
    QString lastCode_;
    bool lastShift_ = false;
    bool lastCtrl_ = false;
    QString lastPlaced_;
    int repeatCount_ = 1;
    bool printScreenDown_ = false;
};

} // namespace qv
