#pragma once

#include <QObject>
#include <array>
#include <functional>

class QLineEdit;
class QWidget;

namespace qv {

class TEditGrid;
class UserPrompts;

// Edit > Cut, Copy, Paste, Clear and Select All: on the focused sheet's cells, or on the text box
// that has the focus (the cell-text box writes what it gets into the current cell).
class ClipboardCommands : public QObject {
    Q_OBJECT

public:
    using CurrentSheet = std::function<TEditGrid*()>;

    ClipboardCommands(QWidget* window, std::array<TEditGrid*, 3> sheets, QLineEdit* cellText,
                      CurrentSheet currentSheet, UserPrompts& prompts);

    void Copy();
    void Cut();
    void Paste();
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
    void SetCurrentCellFromBox();

    QWidget* window_;
    std::array<TEditGrid*, 3> sheets_;
    QLineEdit* cellText_;
    CurrentSheet currentSheet_;
    UserPrompts& prompts_;
};

} // namespace qv
