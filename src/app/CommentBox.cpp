/*
 * Keeps one floating text editor per window that shows, edits and deletes the comment of a sheet
 * cell. Show places it by the cell's top-right corner and remembers the sheet, column and row it
 * belongs to. Fill loads text without counting it as an edit, while typing sets the edited flag
 * and emits modified. Commit writes the text back to the remembered cell only when something was
 * typed, then hides the box. A focus loss commits, except when a popup menu takes the focus, and
 * Commit, Delete and Showing all read the remembered cell.
 */
#include "app/CommentBox.h"

#include "grid/ui/TEditGrid.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QFocusEvent>
#include <QPlainTextEdit>
#include <QScopedValueRollback>

namespace qv {

// The box is a child of the window, so its position is in the window's coordinates; the event
// filter installed here is what turns a focus loss into a commit.
CommentBox::CommentBox(QWidget* window, std::array<TEditGrid*, 3> sheets, EditableSheet editable)
    : QObject(window), window_(window), sheets_(sheets), editable_(std::move(editable)),
      box_(new QPlainTextEdit(window)) {
    box_->setObjectName(QStringLiteral("CommentBox"));
    box_->setStyleSheet(QStringLiteral("background: rgb(255, 255, 185);"));
    box_->resize(233, 137);
    box_->hide();
    box_->installEventFilter(this);
    // textChanged also fires for text set by Fill and while the box is hidden; only a change on a
    // visible box outside Fill counts as an edit.
    connect(box_, &QPlainTextEdit::textChanged, this, [this] {
        if (box_->isVisible() && !filling_) {
            edited_ = true;
            emit modified();
        }
    });
}

void CommentBox::Fill(const QString& text) {
    // filling_ is true only while setPlainText runs and is restored on return, so the textChanged
    // handler ignores this change.
    const QScopedValueRollback guard(filling_, true);
    box_->setPlainText(text);
}

void CommentBox::Show(TEditGrid* sheet, int col, int row) {
    const QRect cell = sheet->CellRect(col, row);
    const QPoint corner = sheet->viewport()->mapTo(window_, cell.topRight());
    const int w = box_->width();
    const int h = box_->height();
    int x = corner.x();
    // The box opens to the right of the corner and flips left only when it would pass the window's
    // right edge and there is room on the left. Example: window width 800, corner x 700, box width
    // 233: 933 > 800 and 467 > 0, so x becomes 467.
    if (x + w > window_->width() && x - w > 0) {
        x -= w;
    }
    int y = corner.y();
    // The same rule vertically: the box flips above the corner only when it would pass the bottom
    // and fits above.
    if (y + h > window_->height() && y - h > 0) {
        y -= h;
    }
    box_->move(x, y);
    box_->setReadOnly(!editable_(sheet));
    box_->raise();
    box_->show();
    sheet_ = sheet;
    col_ = col;
    row_ = row;
    // Each showing starts unedited, so a box closed without typing leaves the cell's comment
    // untouched.
    edited_ = false;
    box_->setFocus();
}

void CommentBox::Add(TEditGrid* sheet) {
    SheetModel& m = sheet->Model();
    const CellPos cur = m.Current();
    // Cleared before Show so the previous comment's text is not carried to the new cell; going
    // through Fill keeps this from counting as an edit.
    Fill(QString());
    m.EnsureCellInfo(cur.Col, cur.Row);
    Show(sheet, cur.Col, cur.Row);
}

bool CommentBox::Showing() const {
    // sheet_ is set only by Show, so a visible box that never went through Show reports false.
    return box_->isVisible() && sheet_ != nullptr;
}

bool CommentBox::HasComment(const TEditGrid* sheet) const {
    // An open box counts even when empty, so Edit offers Delete Comment while it is open.
    if (Showing()) {
        return true;
    }
    const CellPos cur = sheet->Model().Current();
    return sheet->Model().HasComment(cur.Col, cur.Row);
}

void CommentBox::Delete(TEditGrid* sheet) {
    // The open box's cell, else the sheet's current cell.
    int col = col_;
    int row = row_;
    // When the box is open the given sheet is ignored in favour of the box's own.
    if (Showing()) {
        sheet = sheet_;
    } else {
        col = sheet->Model().Current().Col;
        row = sheet->Model().Current().Row;
    }
    // A cell without info has nothing to clear, yet modified is still emitted.
    if (CellInfo* info = sheet->Model().GetCellInfo(col, row)) {
        info->Comment.clear();
    }
    // edited_ is cleared before hiding, so a commit triggered by the focus leaving the hidden box
    // writes nothing back into the cell just cleared.
    edited_ = false;
    box_->hide();
    sheet->viewport()->update();
    emit modified();
}

void CommentBox::Commit() {
    // Nothing is written when nothing was typed or the box never had a cell.
    if (edited_ && sheet_) {
        sheet_->Model().SetComment(col_, row_, box_->toPlainText());
        sheet_->viewport()->update();
    }
    edited_ = false;
    box_->hide();
}

bool CommentBox::eventFilter(QObject* watched, QEvent* event) {
    // A menu taking the focus for a moment (the box's own context menu, the Edit menu) leaves
    // the box open: its commands act on the box.
    if (watched == box_ && event->type() == QEvent::FocusOut &&
        static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
        // Commit may run twice, from here and from the window; the second call finds edited_ false
        // and only hides.
        Commit();
    }
    return QObject::eventFilter(watched, event);
}

void CommentBox::PopUpUnderPointer() {
    // An open box, being read or edited, is never replaced by the cell under the pointer.
    if (box_->isVisible()) {
        return;
    }
    QWidget* under = QApplication::widgetAt(QCursor::pos());
    for (TEditGrid* sheet : sheets_) {
        // The pointer may rest on the grid itself or on its viewport; a hidden grid is skipped.
        if (under && (under == sheet || under == sheet->viewport()) && sheet->isVisible()) {
            const CellPos cell = sheet->CellAt(sheet->viewport()->mapFromGlobal(QCursor::pos()));
            // Positions below 1 are skipped, and only cells that have a comment pop up.
            if (cell.Col >= 1 && cell.Row >= 1 && sheet->Model().HasComment(cell.Col, cell.Row)) {
                // The popup goes through Show too, so it takes the focus and is editable when the
                // sheet allows.
                Fill(sheet->Model().GetComment(cell.Col, cell.Row));
                Show(sheet, cell.Col, cell.Row);
            }
        }
    }
}

} // namespace qv
