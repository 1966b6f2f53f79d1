#pragma once

#include "grid/SheetModel.h"

#include <QObject>
#include <array>

class QWidget;

namespace qv {

class TEditGrid;
class UserPrompts;

// Edit > Cut, Copy, Paste, Clear and Select All: on the focused sheet's cells, or on the text box
// that has the focus (the cell text box reports its edits itself, and they reach the cell).
class ClipboardCommands : public QObject {
    Q_OBJECT

public:
    ClipboardCommands(QWidget* window, std::array<TEditGrid*, 3> sheets, UserPrompts& prompts);

    void Copy();
    void Cut();
    void Paste();
    // The sheet's paste into `sheet`, whether or not it has the focus (Excel Import pastes the
    // moment the foreground has come back, before the window has its focus again).
    PasteResult PasteInto(TEditGrid* sheet);
    void Clear();
    void SelectAll();

signals:
    // Cells were pasted into `sheet` from row `top` on.
    void pasted(TEditGrid* sheet, int top);
    // The paste is over, its message shown.
    void pasteFinished(TEditGrid* sheet);
    void currentCellChanged();
    // A text box's text changed.
    void modified();

private:
    // The focused sheet, also while its cell editor has the focus; nullptr otherwise.
    TEditGrid* FocusedSheet() const;

    QWidget* window_;
    std::array<TEditGrid*, 3> sheets_;
    UserPrompts& prompts_;
};

} // namespace qv
