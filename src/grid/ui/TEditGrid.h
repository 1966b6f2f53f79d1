#pragma once

#include "grid/SheetModel.h"
#include "grid/ui/BusyCursor.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QPointer>
#include <QStringList>
#include <QVarLengthArray>
#include <functional>

class QDateEdit;
class QPlainTextEdit;

namespace qv {

// The spreadsheet control: a view over a SheetModel that paints only the visible cells (so a
// sheet of millions of cells scrolls like an empty one), with the cell editor, the date box, the
// keyboard and mouse handling. The model belongs to the owner and outlives the grid.
class TEditGrid : public QAbstractScrollArea {
    Q_OBJECT

public:
    explicit TEditGrid(SheetModel* model, QWidget* parent = nullptr);
    ~TEditGrid() override;

    SheetModel& Model() const { return *model_; }

    // --- The editor ------------------------------------------------------------------------
    bool EditMode() const { return editor_ != nullptr && editMode_; }
    int EditCol() const { return editCol_; }
    int EditRow() const { return editRow_; }
    int ClickCol() const { return clickCol_; }
    int ClickRow() const { return clickRow_; }
    void ToggleEditMode(bool on);
    // The open editor (nullptr while browsing); for the owner's edit commands and for tests.
    QPlainTextEdit* CellEditor() const { return editMode_ ? editor_ : nullptr; }
    QDateEdit* DateBox() const { return dateBox_; }

    // --- View ----------------------------------------------------------------------------
    int TopRow() const { return topRow_; }
    int LeftCol() const { return leftCol_; }
    void SetTopRow(int row);
    void SetLeftCol(int col);
    // Makes (col, row) current (the selection collapses onto it unless extend) and runs Click.
    void FocusCell(int col, int row, bool extend = false);
    QRect CellRect(int col, int row) const; // viewport coordinates; empty when not visible
    // The cell under a viewport point; {-1, -1} outside every cell.
    CellPos CellAt(QPoint point) const;
    // The rows and columns fully visible below the titles and right of the row numbers.
    int VisibleRowCount() const;
    int VisibleColCount() const;

    // The cell Ctrl+arrow goes to from the selection (dCol, dRow one of the four directions).
    CellPos JumpTarget(int dCol, int dRow) const;

    // Texts the row-number column is kept wide enough for besides its own corner title and its
    // largest row number; sheets shown one above the other get each other's corner titles, so
    // that their columns line up.
    void SetFixedColTexts(const QStringList& texts);

    // --- Owner hooks -------------------------------------------------------------------------
    // Colour of a plain data cell (white when unset).
    std::function<QColor(int col, int row)> OnCellColour;
    // Draws marks on top of a painted cell, inside its rectangle.
    std::function<void(QPainter&, int col, int row, const QRect&)> OnDrawCell;
    // Pastes the clipboard into the sheet (Shift+Insert); the owner supplies the clipboard.
    std::function<void()> OnPaste;

signals:
    void Click(); // the current cell changed
    void SetEditText(int col, int row, const QString& text);
    void EditCommitted(int col, int row); // the editor closed and its text went into the cell
    void Entered();                       // the grid took the focus
    void CellsCleared();                  // Delete cleared the selection
    void SheetSwitch(int direction);      // Alt+Page Down (+1) / Alt+Page Up (-1)
    void DblClick();
    void TitleMouseUp();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    enum class Split { None, Col, Row };

    void UpdateScrollBars();
    void EnsureVisible(int col, int row);
    void ClickCell();
    void ResizeCellEditor();
    void CellEditorChange();
    QString ColumnCase(int col, const QString& text) const;
    void FollowColumnCase();
    void FitFixedCol();
    bool CellEditorKeyDown(QKeyEvent* event);
    void DateBoxChange();
    // A visible column or row as painted: its index, where it starts and its width or height.
    struct Span {
        int index;
        int start;
        int size;
        int End() const { return start + size; } // where its grid line is
    };
    using Spans = QVarLengthArray<Span, 128>;
    static bool Adjacent(const Span& before, const Span& after); // no hidden one between
    bool HighlightedFixedCell(int col, int row) const;
    void PaintFills(QPainter& painter, const Spans& cols, const Spans& rows);
    void PaintGridLines(QPainter& painter, const Spans& cols, const Spans& rows);
    void PaintTexts(QPainter& painter, const Spans& cols, const Spans& rows);
    int ColLeft(int col) const; // viewport x of a visible column, -1 when hidden
    int RowTop(int row) const;
    Split SplitAt(QPoint point, int* index) const;
    void MoveAndClick(int col, int row, bool extend);

    SheetModel* model_;
    int topRow_ = 1;
    int leftCol_ = 1;
    bool editMode_ = false;
    // The cell's text when the editor opened: a commit that changed it changes the sheet.
    QString editStartText_;
    int editCol_ = 0;
    int editRow_ = 0;
    int clickCol_ = 1;
    int clickRow_ = 1;
    bool colSized_ = false;
    bool rowSized_ = false;
    bool updatingEditor_ = false;
    Split dragSplit_ = Split::None;
    int dragIndex_ = 0;
    int dragOrigin_ = 0;
    int dragSize_ = 0;
    bool dataDrag_ = false;
    QPlainTextEdit* editor_ = nullptr;
    QDateEdit* dateBox_ = nullptr;
    int wheelAngle_ = 0; // turned but not yet a whole notch
    QStringList fixedColTexts_;
    int fixedColFitted_ = -1; // the width FitFixedCol last gave the row-number column
    BusyCursor busyCursor_;
};

} // namespace qv
