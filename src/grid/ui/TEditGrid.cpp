#include "grid/ui/TEditGrid.h"

#include "grid/ValidationRule.h"

#include <QApplication>
#include <QDateEdit>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTextBlock>
#include <algorithm>

namespace qv {

namespace {

constexpr int kLine = 1;        // grid line width
constexpr int kSplitMargin = 3; // how near a border the split cursor shows
constexpr int kFitMargin = 10;  // room around a fitted text, as SetColWidth leaves
const QColor kSelectedColour(234, 236, 245);
const QColor kInvalidColour(254, 209, 206);
const QColor kHighlightColour(255, 128, 0);
const QColor kGradientStart(255, 255, 255);
const QColor kGradientEnd(214, 219, 233);
const QColor kFixedColour(240, 240, 240);
const QColor kLineColour(208, 208, 208);
const QColor kCornerMark(Qt::red);

// Cells keep line breaks as CR LF; the editor works with LF.
QString ToEditorText(const QString& cell) {
    QString text = cell;
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return text;
}

QString FromEditorText(const QString& edited) {
    QString text = edited;
    text.replace(QChar(0x2029), QLatin1Char('\n'));
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return text;
}

// A key is printable when it gives a single blank or something that is not blank.
bool IsPrintable(const QKeyEvent* event) {
    const Qt::KeyboardModifiers mods = event->modifiers();
    if ((mods & (Qt::ControlModifier | Qt::MetaModifier)) && !(mods & Qt::AltModifier)) {
        return false; // shortcuts, not characters
    }
    const QString text = event->text();
    if (text.isEmpty() || text.size() > 5) {
        return false;
    }
    if (text == QLatin1String(" ")) {
        return true;
    }
    return !text.trimmed().isEmpty() &&
           std::all_of(text.begin(), text.end(), [](QChar c) { return c.isPrint(); });
}

} // namespace

TEditGrid::TEditGrid(SheetModel* model, QWidget* parent)
    : QAbstractScrollArea(parent), model_(model) {
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    viewport()->setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setBackgroundRole(QPalette::Base);
    verticalScrollBar()->setSingleStep(1);
    horizontalScrollBar()->setSingleStep(1);
    model_->SetTextMeasure([this](const QString& text, bool bold) {
        QFont f = font();
        f.setBold(bold);
        const QFontMetrics metrics(f);
        return metrics.size(0, text);
    });
    const auto refresh = [this] {
        viewport()->update();
    };
    connect(model_, &SheetModel::OnChange, this, refresh);
    connect(model_, &SheetModel::OnValidationChange, this, refresh);
    connect(model_, &SheetModel::OnLastRow, this, refresh);
    connect(model_, &SheetModel::OnLastCol, this, refresh);
    connect(model_, &SheetModel::OnColumnResized, this, [this] {
        UpdateScrollBars();
        viewport()->update();
    });
    connect(model_, &SheetModel::GridSizeChanged, this, [this] {
        FitFixedCol(); // more rows may mean a longer row number; a cleared grid lost the width
        UpdateScrollBars();
        viewport()->update();
    });
    connect(model_, &SheetModel::EditorTextReplaced, this, [this](const QString& text) {
        if (editMode_ && editor_ && !updatingEditor_) {
            const QScopedValueRollback guard(updatingEditor_, true);
            editor_->setPlainText(ToEditorText(text));
            editor_->moveCursor(QTextCursor::End);
        }
    });
    model_->SetBusyIndicator(&busyCursor_);
    FitFixedCol();
    UpdateScrollBars();
}

TEditGrid::~TEditGrid() {
    model_->SetTextMeasure({});
    model_->SetEditorCell(std::nullopt);
    if (model_->GetBusyIndicator() == &busyCursor_) {
        model_->SetBusyIndicator(nullptr);
    }
}

// --- Geometry -------------------------------------------------------------------------------

int TEditGrid::ColLeft(int col) const {
    if (col < SheetModel::kFixedCols) {
        return 0;
    }
    if (col < leftCol_) {
        return -1;
    }
    int x = model_->ColWidths(0) + kLine;
    const int limit = viewport()->width();
    for (int c = leftCol_; c < col; ++c) {
        x += model_->ColWidths(c) + kLine;
        if (x > limit) {
            return -1;
        }
    }
    return x;
}

int TEditGrid::RowTop(int row) const {
    if (row < SheetModel::kFixedRows) {
        return 0;
    }
    if (row < topRow_) {
        return -1;
    }
    int y = model_->RowHeights(0) + kLine;
    const int limit = viewport()->height();
    for (int r = topRow_; r < row; ++r) {
        y += model_->RowHeights(r) + kLine;
        if (y > limit) {
            return -1;
        }
    }
    return y;
}

QRect TEditGrid::CellRect(int col, int row) const {
    if (col < 0 || row < 0 || col >= model_->ColCount() || row >= model_->RowCount()) {
        return {};
    }
    const int x = ColLeft(col);
    const int y = RowTop(row);
    if (x < 0 || y < 0 || x >= viewport()->width() || y >= viewport()->height()) {
        return {};
    }
    return QRect(x, y, model_->ColWidths(col), model_->RowHeights(row));
}

CellPos TEditGrid::CellAt(QPoint point) const {
    CellPos pos{-1, -1};
    if (point.x() < 0 || point.y() < 0) {
        return pos;
    }
    int x = 0;
    for (int c = 0; c < model_->ColCount() && x <= viewport()->width();
         c = (c == 0 ? leftCol_ : c + 1)) {
        const int right = x + model_->ColWidths(c) + kLine;
        if (point.x() < right) {
            pos.Col = c;
            break;
        }
        x = right;
    }
    int y = 0;
    for (int r = 0; r < model_->RowCount() && y <= viewport()->height();
         r = (r == 0 ? topRow_ : r + 1)) {
        const int bottom = y + model_->RowHeights(r) + kLine;
        if (point.y() < bottom) {
            pos.Row = r;
            break;
        }
        y = bottom;
    }
    if (pos.Col < 0 || pos.Row < 0) {
        return {-1, -1};
    }
    return pos;
}

int TEditGrid::VisibleRowCount() const {
    int y = model_->RowHeights(0) + kLine;
    int count = 0;
    for (int r = topRow_; r < model_->RowCount(); ++r) {
        y += model_->RowHeights(r) + kLine;
        if (y > viewport()->height()) {
            break;
        }
        ++count;
    }
    return std::max(count, 1);
}

int TEditGrid::VisibleColCount() const {
    int x = model_->ColWidths(0) + kLine;
    int count = 0;
    for (int c = leftCol_; c < model_->ColCount(); ++c) {
        x += model_->ColWidths(c) + kLine;
        if (x > viewport()->width()) {
            break;
        }
        ++count;
    }
    return std::max(count, 1);
}

void TEditGrid::UpdateScrollBars() {
    // The last top row that still fills the view, counted back from the end (cheap: one screen).
    const int rows = model_->RowCount();
    int space = viewport()->height() - model_->RowHeights(0) - kLine;
    int maxTop = rows - 1;
    while (maxTop > SheetModel::kFixedRows && space - model_->RowHeights(maxTop) - kLine >= 0) {
        space -= model_->RowHeights(maxTop) + kLine;
        --maxTop;
    }
    if (space - model_->RowHeights(maxTop) - kLine < 0 && maxTop < rows - 1) {
        ++maxTop;
    }
    const int cols = model_->ColCount();
    int width = viewport()->width() - model_->ColWidths(0) - kLine;
    int maxLeft = cols - 1;
    while (maxLeft > SheetModel::kFixedCols && width - model_->ColWidths(maxLeft) - kLine >= 0) {
        width -= model_->ColWidths(maxLeft) + kLine;
        --maxLeft;
    }
    if (width - model_->ColWidths(maxLeft) - kLine < 0 && maxLeft < cols - 1) {
        ++maxLeft;
    }
    verticalScrollBar()->setRange(1, std::max(1, maxTop));
    verticalScrollBar()->setPageStep(VisibleRowCount());
    horizontalScrollBar()->setRange(1, std::max(1, maxLeft));
    horizontalScrollBar()->setPageStep(VisibleColCount());
    topRow_ = std::clamp(topRow_, 1, std::max(1, maxTop));
    leftCol_ = std::clamp(leftCol_, 1, std::max(1, maxLeft));
}

void TEditGrid::SetTopRow(int row) {
    verticalScrollBar()->setValue(row);
    topRow_ = verticalScrollBar()->value();
    viewport()->update();
}

void TEditGrid::SetLeftCol(int col) {
    horizontalScrollBar()->setValue(col);
    leftCol_ = horizontalScrollBar()->value();
    viewport()->update();
}

void TEditGrid::scrollContentsBy(int, int) {
    const int top = verticalScrollBar()->value();
    const int left = horizontalScrollBar()->value();
    if (top == topRow_ && left == leftCol_) {
        return;
    }
    topRow_ = top;
    leftCol_ = left;
    ToggleEditMode(false); // the editor stays with its cell, not with the view
    viewport()->update();
}

void TEditGrid::EnsureVisible(int col, int row) {
    if (row < topRow_) {
        SetTopRow(row);
    } else if (row >= topRow_ + VisibleRowCount()) {
        // Bring the row to the bottom of the view.
        int space = viewport()->height() - model_->RowHeights(0) - kLine;
        int top = row;
        while (top > SheetModel::kFixedRows &&
               space - model_->RowHeights(top) - kLine - model_->RowHeights(top - 1) - kLine >= 0) {
            space -= model_->RowHeights(top) + kLine;
            --top;
        }
        SetTopRow(top);
    }
    if (col < leftCol_) {
        SetLeftCol(col);
    } else if (col >= leftCol_ + VisibleColCount()) {
        int space = viewport()->width() - model_->ColWidths(0) - kLine;
        int left = col;
        while (left > SheetModel::kFixedCols &&
               space - model_->ColWidths(left) - kLine - model_->ColWidths(left - 1) - kLine >= 0) {
            space -= model_->ColWidths(left) + kLine;
            --left;
        }
        SetLeftCol(left);
    }
}

void TEditGrid::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBars();
}

void TEditGrid::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        FitFixedCol();
    }
}

void TEditGrid::SetFixedColTexts(const QStringList& texts) {
    fixedColTexts_ = texts;
    FitFixedCol();
}

void TEditGrid::FitFixedCol() {
    const QFontMetrics plain(font());
    QFont boldFont = font();
    boldFont.setBold(true); // the numbers of selected rows are drawn bold
    const QFontMetrics bold(boldFont);
    int text = bold.horizontalAdvance(QString::number(model_->RowCount() - 1));
    text = std::max(text, plain.horizontalAdvance(model_->GetCells(0, 0)));
    for (const QString& title : fixedColTexts_) {
        text = std::max(text, plain.horizontalAdvance(title));
    }
    const int needed = std::max(kDefaultColWidth, text + kFitMargin);
    const int width = model_->ColWidths(0);
    // Never narrower than its texts; a width the user dragged beyond that stays.
    if (width >= needed && width != fixedColFitted_) {
        return;
    }
    fixedColFitted_ = needed;
    if (width != needed) {
        model_->SetColWidths(0, needed);
        model_->ColumnResized(); // everything right of it moved
    }
}

// --- Current cell -----------------------------------------------------------------------------

void TEditGrid::MoveAndClick(int col, int row, bool extend) {
    model_->MoveCurrent(col, row, !extend);
    const CellPos cur = model_->Current();
    EnsureVisible(cur.Col, cur.Row);
    ClickCell();
    viewport()->update();
}

void TEditGrid::FocusCell(int col, int row, bool extend) {
    MoveAndClick(col, row, extend);
}

void TEditGrid::ClickCell() {
    emit Click();
    const CellPos cur = model_->Current();
    const ValidationRule rule = model_->GetValidationRule(cur.Col);
    if (rule.DataType == DataTypeCode::Date && model_->UseDatePicker) {
        if (!dateBox_) {
            dateBox_ = new QDateEdit(viewport());
            dateBox_->setCalendarPopup(true);
            dateBox_->setDisplayFormat(model_->LocaleContext().ShortDateFormat());
            connect(dateBox_, &QDateEdit::dateChanged, this, [this] { DateBoxChange(); });
            dateBox_->installEventFilter(this);
        }
        const QSignalBlocker block(dateBox_);
        if (rule.DataFormat == DataFormatCode::DayMonYear) {
            dateBox_->setDisplayFormat(QStringLiteral("dd-MMM-yyyy"));
        } else {
            dateBox_->setDisplayFormat(model_->LocaleContext().ShortDateFormat());
        }
        const QString text = model_->GetCells(cur.Col, cur.Row);
        QDate date;
        if (!text.isEmpty() && model_->StringToDate(text, rule.DataFormat, &date)) {
            dateBox_->setDate(date);
        }
        const QRect rect = CellRect(cur.Col, cur.Row);
        dateBox_->move(rect.topLeft());
        dateBox_->resize(std::max(rect.width(), dateBox_->sizeHint().width()),
                         dateBox_->sizeHint().height());
        dateBox_->show();
        dateBox_->setFocus();
    } else if (dateBox_) {
        dateBox_->hide();
    }
    ToggleEditMode(false);
    clickCol_ = cur.Col;
    clickRow_ = cur.Row;
}

void TEditGrid::DateBoxChange() {
    model_->SetCells(clickCol_, clickRow_, dateBox_->date().toString(dateBox_->displayFormat()));
}

// --- The cell editor ------------------------------------------------------------------------

void TEditGrid::ToggleEditMode(bool on) {
    if (on) {
        if (model_->ReadOnly || editMode_) {
            return;
        }
        const CellPos cur = model_->Current();
        editCol_ = cur.Col;
        editRow_ = cur.Row;
        if (!model_->DataRules().empty() && !model_->IsCellEmpty(editCol_, editRow_)) {
            model_->BackupCellData(editCol_, editRow_);
        }
        if (!editor_) {
            editor_ = new QPlainTextEdit(viewport());
            editor_->setFrameShape(QFrame::NoFrame);
            editor_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            editor_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            editor_->setLineWrapMode(QPlainTextEdit::NoWrap);
            editor_->document()->setDocumentMargin(0);
            editor_->installEventFilter(this);
            connect(editor_, &QPlainTextEdit::textChanged, this, [this] { CellEditorChange(); });
        }
        EnsureVisible(editCol_, editRow_);
        {
            const QScopedValueRollback guard(updatingEditor_, true);
            editor_->setPlainText(ToEditorText(model_->GetCells(editCol_, editRow_)));
        }
        editStartText_ = model_->GetCells(editCol_, editRow_);
        editor_->setFont(font());
        editor_->moveCursor(QTextCursor::End);
        model_->SetEditorCell(CellPos{editCol_, editRow_});
        editMode_ = true;
        ResizeCellEditor();
        editor_->show();
        editor_->setFocus();
        return;
    }
    if (!editMode_) {
        return;
    }
    editMode_ = false;
    model_->SetEditorCell(std::nullopt);
    const bool hadFocus = editor_->hasFocus();
    editor_->hide();
    if (hadFocus) {
        setFocus();
    }
    model_->CommitEditedCell(editCol_, editRow_);
    // The commit may move the sheet's extent; whoever saved in between must learn of it.
    if (model_->GetCells(editCol_, editRow_) != editStartText_) {
        model_->Change();
    }
    viewport()->update();
    emit EditCommitted(editCol_, editRow_);
}

void TEditGrid::ResizeCellEditor() {
    if (!editor_) {
        return;
    }
    const QRect cell = CellRect(editCol_, editRow_);
    if (cell.isEmpty()) {
        return;
    }
    const QPoint pos = cell.topLeft() + QPoint(1, 1);
    const QFontMetrics metrics(editor_->font());
    const QSize text = metrics.size(0, editor_->toPlainText() + QLatin1Char(' '));
    int width = cell.width() - 2;
    if (text.width() + 1 >= width) {
        width = std::min(text.width() + 1, viewport()->width() - pos.x());
    }
    int height = cell.height() - 2;
    if (text.height() >= height) {
        height = std::min(text.height(), viewport()->height() - pos.y());
    }
    editor_->setGeometry(QRect(pos, QSize(width, height)));
}

void TEditGrid::CellEditorChange() {
    if (updatingEditor_ || !editMode_) {
        return;
    }
    FollowColumnCase();
    ResizeCellEditor();
    const QString text = FromEditorText(editor_->toPlainText());
    model_->StoreEditorText(editCol_, editRow_, text);
    emit SetEditText(editCol_, editRow_, text);
    model_->Change();
}

// Upper case for an Uppercase column, lower case for a Lowercase one, else as typed.
QString TEditGrid::ColumnCase(int col, const QString& text) const {
    const int format = model_->GetValidationRule(col).DataFormat;
    if (format == DataFormatCode::Uppercase) {
        return model_->LocaleContext().ToUpper(text);
    }
    if (format == DataFormatCode::Lowercase) {
        return model_->LocaleContext().ToLower(text);
    }
    return text;
}

// Typed keys arrive in the column's case already; this catches pastes and input methods.
void TEditGrid::FollowColumnCase() {
    const QString text = editor_->toPlainText();
    const QString cased = ColumnCase(editCol_, text);
    if (cased == text) {
        return;
    }
    const QScopedValueRollback guard(updatingEditor_, true);
    QTextCursor cursor = editor_->textCursor();
    const qsizetype fromEnd = text.size() - cursor.position();
    cursor.select(QTextCursor::Document);
    cursor.insertText(cased);
    cursor.setPosition(int(std::max<qsizetype>(0, cased.size() - fromEnd)));
    editor_->setTextCursor(cursor);
}

bool TEditGrid::CellEditorKeyDown(QKeyEvent* event) {
    const int key = event->key();
    const bool alt = event->modifiers() & Qt::AltModifier;
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && alt) {
        editor_->insertPlainText(QStringLiteral("\n"));
        return true;
    }
    // The grid's last row and column are those before the edit made the grid grow.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        const int row = editRow_;
        const bool lastRow = row >= model_->RowCount() - 1;
        ToggleEditMode(false);
        if (!lastRow) {
            MoveAndClick(model_->Current().Col, row + 1, false);
        }
        return true;
    }
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
        const int col = editCol_;
        const bool lastCol = col >= model_->ColCount() - 1;
        ToggleEditMode(false);
        if (key == Qt::Key_Tab && !lastCol) {
            MoveAndClick(col + 1, model_->Current().Row, false);
        }
        return true;
    }
    if (key == Qt::Key_Escape) {
        ToggleEditMode(false);
        return true;
    }
    // Characters: the column's key filter decides; tabs and returns never enter a cell.
    const QString text = event->text();
    if (!text.isEmpty() && !(event->modifiers() & Qt::ControlModifier)) {
        if (text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\t'))) {
            return true;
        }
        if (IsPrintable(event) &&
            !model_->ValidateKey(text, clickCol_, clickRow_, editor_->textCursor().position())) {
            return true;
        }
        const QString cased = ColumnCase(editCol_, text);
        if (cased != text) {
            editor_->insertPlainText(cased);
            return true;
        }
    }
    return false;
}

bool TEditGrid::eventFilter(QObject* watched, QEvent* event) {
    if (watched == editor_ && editor_) {
        if (event->type() == QEvent::KeyPress) {
            return CellEditorKeyDown(static_cast<QKeyEvent*>(event));
        }
        if (event->type() == QEvent::ShortcutOverride) {
            // Keys the editor handles itself must not trigger menu shortcuts meanwhile.
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Escape || key->key() == Qt::Key_Return ||
                key->key() == Qt::Key_Enter) {
                event->accept();
                return true;
            }
        }
        if (event->type() == QEvent::FocusOut && editMode_) {
            const auto* focus = static_cast<QFocusEvent*>(event);
            QWidget* next = QApplication::focusWidget();
            if (focus->reason() != Qt::PopupFocusReason && next != this) {
                ToggleEditMode(false);
            }
        }
    }
    if (watched == dateBox_ && dateBox_ && event->type() == QEvent::FocusOut) {
        QWidget* next = QApplication::focusWidget();
        if (!next || !dateBox_->isAncestorOf(next)) {
            const auto* focus = static_cast<QFocusEvent*>(event);
            if (focus->reason() != Qt::PopupFocusReason) {
                dateBox_->hide();
            }
        }
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

bool TEditGrid::focusNextPrevChild(bool) {
    return false; // Tab moves between cells
}

// --- Keyboard -------------------------------------------------------------------------------

CellPos TEditGrid::JumpTarget(int dCol, int dRow) const {
    const SheetModel& m = *model_;
    const qv::CellRect sel = m.Selection();
    const CellPos cur = m.Current();
    const bool vertical = dRow != 0;
    const int step = vertical ? dRow : dCol;
    const int last = vertical ? m.LastRow() : m.LastCol();
    const int count = vertical ? m.RowCount() : m.ColCount();
    const int first = vertical ? SheetModel::kFixedRows : SheetModel::kFixedCols;
    const auto empty = [&](int index) {
        return vertical ? m.IsCellEmpty(cur.Col, index) : m.IsCellEmpty(index, cur.Row);
    };
    int start = 0;
    int target = 0;
    if (step > 0) {
        target = count - 1;
        start = vertical ? sel.Bottom : sel.Right;
    } else {
        target = first;
        start = vertical ? sel.Top : sel.Left;
    }
    const bool search = step > 0 ? start < last : start > first;
    if (search) {
        if (empty(start)) {
            int i = start;
            if (step < 0 && start > last) {
                i = last + 1;
            }
            for (i += step; i >= 1 && i <= last; i += step) {
                if (!empty(i)) {
                    target = i;
                    break;
                }
            }
        } else if (start + step >= 1 && start + step < count && !empty(start + step)) {
            for (int i = start + 2 * step; i >= 1 && i <= last + 1 && i < count; i += step) {
                if (empty(i)) {
                    target = i - step;
                    break;
                }
            }
        } else {
            for (int i = start + 2 * step; i >= 1 && i <= last; i += step) {
                if (!empty(i)) {
                    target = i;
                    break;
                }
            }
        }
    }
    return vertical ? CellPos{cur.Col, target} : CellPos{target, cur.Row};
}

void TEditGrid::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    const Qt::KeyboardModifiers mods = event->modifiers();
    const bool shift = mods & Qt::ShiftModifier;
    const bool ctrl = mods & Qt::ControlModifier;
    const bool alt = mods & Qt::AltModifier;
    const CellPos cur = model_->Current();

    if (alt && (key == Qt::Key_PageDown || key == Qt::Key_PageUp)) {
        emit SheetSwitch(key == Qt::Key_PageDown ? 1 : -1);
        return;
    }
    if (IsPrintable(event)) {
        if (!model_->ValidateKey(event->text(), clickCol_, clickRow_)) {
            return;
        }
        model_->MoveCurrent(cur.Col, cur.Row, true);
        ToggleEditMode(true);
        if (editMode_) {
            editor_->setPlainText(ColumnCase(cur.Col, event->text())); // typing overwrites
            editor_->moveCursor(QTextCursor::End);
        }
        return;
    }
    if (key == Qt::Key_F2 || key == Qt::Key_Backspace) {
        model_->MoveCurrent(cur.Col, cur.Row, true);
        ToggleEditMode(true);
        return;
    }
    switch (key) {
    case Qt::Key_Delete:
        model_->ClearSelectedCells();
        emit CellsCleared();
        viewport()->update();
        return;
    case Qt::Key_Insert:
        if (shift && OnPaste) {
            OnPaste();
        }
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (shift) {
            if (cur.Row > SheetModel::kFixedRows) {
                MoveAndClick(cur.Col, cur.Row - 1, false);
            }
        } else if (cur.Row < model_->RowCount() - 1) {
            MoveAndClick(cur.Col, cur.Row + 1, false);
        }
        return;
    default:
        break;
    }
    if (ctrl &&
        (key == Qt::Key_Down || key == Qt::Key_Up || key == Qt::Key_Left || key == Qt::Key_Right)) {
        const int dCol = key == Qt::Key_Right ? 1 : key == Qt::Key_Left ? -1 : 0;
        const int dRow = key == Qt::Key_Down ? 1 : key == Qt::Key_Up ? -1 : 0;
        const CellPos target = JumpTarget(dCol, dRow);
        MoveAndClick(target.Col, target.Row, shift);
        return;
    }
    // The rest as a plain grid does it.
    const int lastRow = model_->RowCount() - 1;
    const int lastCol = model_->ColCount() - 1;
    const int page = VisibleRowCount();
    switch (key) {
    case Qt::Key_Down:
        MoveAndClick(cur.Col, cur.Row + 1, shift);
        return;
    case Qt::Key_Up:
        MoveAndClick(cur.Col, cur.Row - 1, shift);
        return;
    case Qt::Key_Right:
        MoveAndClick(cur.Col + 1, cur.Row, shift);
        return;
    case Qt::Key_Left:
        MoveAndClick(cur.Col - 1, cur.Row, shift);
        return;
    case Qt::Key_PageDown:
        SetTopRow(topRow_ + page);
        MoveAndClick(cur.Col, cur.Row + page, shift);
        return;
    case Qt::Key_PageUp:
        SetTopRow(topRow_ - page);
        MoveAndClick(cur.Col, cur.Row - page, shift);
        return;
    case Qt::Key_Home:
        MoveAndClick(SheetModel::kFixedCols, ctrl ? SheetModel::kFixedRows : cur.Row, shift);
        return;
    case Qt::Key_End:
        MoveAndClick(lastCol, ctrl ? lastRow : cur.Row, shift);
        return;
    case Qt::Key_Tab:
        if (cur.Col < lastCol) {
            MoveAndClick(cur.Col + 1, cur.Row, false);
        } else if (cur.Row < lastRow) {
            MoveAndClick(SheetModel::kFixedCols, cur.Row + 1, false);
        }
        return;
    case Qt::Key_Backtab:
        if (cur.Col > SheetModel::kFixedCols) {
            MoveAndClick(cur.Col - 1, cur.Row, false);
        } else if (cur.Row > SheetModel::kFixedRows) {
            MoveAndClick(lastCol, cur.Row - 1, false);
        }
        return;
    default:
        QAbstractScrollArea::keyPressEvent(event);
    }
}

// --- Mouse ----------------------------------------------------------------------------------

TEditGrid::Split TEditGrid::SplitAt(QPoint point, int* index) const {
    const int titleHeight = model_->RowHeights(0) + kLine;
    const int numberWidth = model_->ColWidths(0) + kLine;
    if (point.y() < titleHeight) {
        int x = 0;
        for (int c = 0; c < model_->ColCount() && x <= viewport()->width();
             c = (c == 0 ? leftCol_ : c + 1)) {
            x += model_->ColWidths(c) + kLine;
            if (std::abs(point.x() - x) <= kSplitMargin) {
                *index = c;
                return Split::Col;
            }
        }
    }
    if (point.x() < numberWidth) {
        int y = 0;
        for (int r = 0; r < model_->RowCount() && y <= viewport()->height();
             r = (r == 0 ? topRow_ : r + 1)) {
            y += model_->RowHeights(r) + kLine;
            if (std::abs(point.y() - y) <= kSplitMargin) {
                *index = r;
                return Split::Row;
            }
        }
    }
    return Split::None;
}

void TEditGrid::mousePressEvent(QMouseEvent* event) {
    setFocus(Qt::MouseFocusReason);
    const QPoint point = event->position().toPoint();
    int index = 0;
    const Split split = SplitAt(point, &index);
    if (split != Split::None && event->button() == Qt::LeftButton) {
        dragSplit_ = split;
        dragIndex_ = index;
        dragOrigin_ = split == Split::Col ? point.x() : point.y();
        dragSize_ = split == Split::Col ? model_->ColWidths(index) : model_->RowHeights(index);
        return;
    }
    const CellPos cell = CellAt(point);
    if (cell.Col < 0) {
        return;
    }
    const bool right = event->button() == Qt::RightButton;
    const qv::CellRect sel = model_->Selection();
    const auto inSelection = [&](int col, int row) {
        return col >= sel.Left && col <= sel.Right && row >= sel.Top && row <= sel.Bottom;
    };
    const int lastRow = std::max(model_->LastRow(), 1);
    const int lastCol = std::max(model_->LastCol(), 1);
    if (cell.Col >= SheetModel::kFixedCols && cell.Row >= SheetModel::kFixedRows) {
        if (right) {
            if (!inSelection(cell.Col, cell.Row)) {
                MoveAndClick(cell.Col, cell.Row, false);
            }
        } else {
            dataDrag_ = true;
            MoveAndClick(cell.Col, cell.Row, event->modifiers() & Qt::ShiftModifier);
        }
        return;
    }
    if (cell.Row == 0 && cell.Col >= SheetModel::kFixedCols && model_->ColSelection) {
        const bool wholeColumn = inSelection(cell.Col, 1) && sel.Top == 1 && sel.Bottom >= lastRow;
        if (right && wholeColumn) {
            return;
        }
        const bool extend = event->modifiers() & Qt::ShiftModifier;
        MoveAndClick(cell.Col, 1, extend);
        if (!extend) {
            model_->Select(2);
        } else {
            model_->SetSelection({model_->Anchor().Col, lastRow}, {cell.Col, 1});
        }
        clickRow_ = 0;
        viewport()->update();
        return;
    }
    if (cell.Col == 0 && cell.Row >= SheetModel::kFixedRows && model_->RowSelection) {
        const bool wholeRow = inSelection(1, cell.Row) && sel.Left == 1 && sel.Right >= lastCol;
        if (right && wholeRow) {
            return;
        }
        MoveAndClick(1, cell.Row, false);
        model_->Select(1);
        clickCol_ = 0;
        viewport()->update();
        return;
    }
    if (cell.Col == 0 && cell.Row == 0 && model_->ColSelection && model_->RowSelection) {
        model_->Select(3);
        viewport()->update();
    }
}

void TEditGrid::mouseMoveEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    if (!(event->buttons() & Qt::LeftButton)) {
        int index = 0;
        const Split split = SplitAt(point, &index);
        viewport()->setCursor(split == Split::Col   ? Qt::SplitHCursor
                              : split == Split::Row ? Qt::SplitVCursor
                                                    : Qt::ArrowCursor);
        return;
    }
    if (dragSplit_ == Split::Col) {
        colSized_ = true;
        model_->SetColWidths(dragIndex_, std::max(0, dragSize_ + point.x() - dragOrigin_));
        UpdateScrollBars();
        viewport()->update();
        return;
    }
    if (dragSplit_ == Split::Row) {
        rowSized_ = true;
        model_->SetRowHeights(dragIndex_, std::max(0, dragSize_ + point.y() - dragOrigin_));
        UpdateScrollBars();
        viewport()->update();
        return;
    }
    const CellPos cell = CellAt(point);
    const CellPos anchor = model_->Anchor();
    if (clickCol_ < SheetModel::kFixedCols && clickRow_ >= SheetModel::kFixedRows) {
        // Whole rows by the row numbers.
        if (cell.Col == 0 && cell.Row >= SheetModel::kFixedRows) {
            model_->SetSelection(anchor, {model_->Current().Col, cell.Row});
            viewport()->update();
        }
        if (cell.Row >= topRow_ + VisibleRowCount() - 1 && cell.Row < model_->RowCount() - 1) {
            SetTopRow(topRow_ + 1);
        } else if (cell.Row >= 0 && cell.Row <= topRow_ && topRow_ > 1) {
            SetTopRow(topRow_ - 1);
        }
        return;
    }
    if (clickRow_ < SheetModel::kFixedRows && clickCol_ >= SheetModel::kFixedCols) {
        if (cell.Row == 0 && cell.Col >= SheetModel::kFixedCols) {
            model_->SetSelection(anchor, {cell.Col, model_->Current().Row});
            viewport()->update();
        }
        if (cell.Col >= leftCol_ + VisibleColCount() - 1 && cell.Col < model_->ColCount() - 1) {
            SetLeftCol(leftCol_ + 1);
        } else if (cell.Col >= 0 && cell.Col <= leftCol_ && leftCol_ > 1) {
            SetLeftCol(leftCol_ - 1);
        }
        return;
    }
    if (dataDrag_ && cell.Col >= 1 && cell.Row >= 1) {
        model_->MoveCurrent(cell.Col, cell.Row, false);
        viewport()->update();
    }
}

void TEditGrid::mouseReleaseEvent(QMouseEvent* event) {
    const bool sized = colSized_ || rowSized_;
    if (colSized_) {
        colSized_ = false;
        model_->ColumnResized();
    }
    rowSized_ = false;
    dragSplit_ = Split::None;
    dataDrag_ = false;
    if (sized) {
        model_->Change();
    }
    // A title drag ends: the click cell is back in step with the current cell.
    const CellPos cur = model_->Current();
    const CellPos cell = CellAt(event->position().toPoint());
    clickCol_ = cur.Col;
    clickRow_ = cur.Row;
    if (event->button() == Qt::LeftButton && (cell.Row == 0 || cell.Col == 0)) {
        viewport()->update();
        emit TitleMouseUp();
    }
}

void TEditGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    int index = 0;
    const Split split = SplitAt(point, &index);
    // Beyond the last column or row, outside every cell, the data's last one is fitted.
    const bool outside = split != Split::None && CellAt(point).Col < 0;
    if (split == Split::Col) {
        const int col = outside ? model_->LastCol() : index;
        if (col >= (outside ? SheetModel::kFixedCols : 0)) {
            model_->SetColWidth(col, 0, model_->LastRow());
            UpdateScrollBars();
            viewport()->update();
        }
        return;
    }
    if (split == Split::Row) {
        const int row = outside ? model_->LastRow() : index;
        if (row >= (outside ? SheetModel::kFixedRows : 0)) {
            model_->SetRowHeight(row, 0, model_->LastCol());
            UpdateScrollBars();
            viewport()->update();
        }
        return;
    }
    const CellPos cell = CellAt(point);
    if (cell.Col >= SheetModel::kFixedCols && cell.Row >= SheetModel::kFixedRows && !editMode_) {
        if (!(model_->Current() == cell)) {
            MoveAndClick(cell.Col, cell.Row, false); // the press that began the double click
        }
        ToggleEditMode(true);
    }
    emit DblClick();
}

void TEditGrid::wheelEvent(QWheelEvent* event) {
    // Touchpads and smooth wheels turn in small steps that add up to notches; a turn the other
    // way starts afresh.
    const int angle = event->angleDelta().y();
    if ((angle > 0 && wheelAngle_ < 0) || (angle < 0 && wheelAngle_ > 0)) {
        wheelAngle_ = 0;
    }
    wheelAngle_ += angle;
    const int notches = wheelAngle_ / QWheelEvent::DefaultDeltasPerStep;
    wheelAngle_ -= notches * QWheelEvent::DefaultDeltasPerStep;
    const int top = std::clamp(topRow_ - notches, 1, std::max(1, verticalScrollBar()->maximum()));
    if (top != topRow_) {
        SetTopRow(top);
    }
    event->accept();
}

void TEditGrid::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    emit Entered();
    viewport()->update();
}

void TEditGrid::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

// --- Painting -------------------------------------------------------------------------------
//
// A screenful is painted in passes (fills, the current cell's frame, grid lines, texts, marks),
// each with its painter state set once: a cell's fill never reaches its grid lines and its text is
// clipped to the cell, so the passes give the pixels of painting each cell on its own.

namespace {

// How a cell's background is filled; neighbours in a row that look alike share one fillRect.
struct Fill {
    enum Kind { Solid, Title, TitleHighlight, NumberHighlight } kind = Solid;
    QColor colour;
    bool Joins(const Fill& other) const {
        return kind == other.kind && kind != NumberHighlight &&
               (kind != Solid || colour == other.colour);
    }
};

void PaintFill(QPainter& painter, const Fill& fill, const QRect& rect) {
    if (fill.kind == Fill::Solid) {
        painter.fillRect(rect, fill.colour);
        return;
    }
    // A title's gradient runs down the row (so a run of titles shares it), a row number's across
    // its cell.
    QLinearGradient gradient(
        rect.topLeft(), fill.kind == Fill::NumberHighlight ? rect.topRight() : rect.bottomLeft());
    const bool highlight = fill.kind != Fill::Title;
    gradient.setColorAt(0, highlight ? QColor(Qt::white) : kGradientStart);
    gradient.setColorAt(1, highlight ? kHighlightColour : kGradientEnd);
    painter.fillRect(rect, gradient);
}

} // namespace

void TEditGrid::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    const int width = viewport()->width();
    const int height = viewport()->height();
    painter.fillRect(QRect(0, 0, width, height), palette().color(QPalette::Window));

    // Only the cells the update reaches, with the grid lines right of and below them.
    const QRect area = event->rect();
    Spans cols;
    for (int c = 0, x = 0; c < model_->ColCount() && x < width; c = (c == 0 ? leftCol_ : c + 1)) {
        const int w = model_->ColWidths(c);
        if (w > 0 && x <= area.right() && x + w >= area.left()) {
            cols.push_back({c, x, w});
        }
        x += w + kLine;
    }
    Spans rows;
    for (int r = 0, y = 0; r < model_->RowCount() && y < height; r = (r == 0 ? topRow_ : r + 1)) {
        const int h = model_->RowHeights(r);
        if (h > 0 && y <= area.bottom() && y + h >= area.top()) {
            rows.push_back({r, y, h});
        }
        y += h + kLine;
    }
    if (cols.isEmpty() || rows.isEmpty()) {
        return;
    }
    PaintFills(painter, cols, rows);
    PaintGridLines(painter, cols, rows);
    PaintTexts(painter, cols, rows);
    if (OnDrawCell) {
        for (const Span& row : rows) {
            for (const Span& col : cols) {
                OnDrawCell(painter, col.index, row.index,
                           QRect(col.start, row.start, col.size, row.size));
            }
        }
    }
}

bool TEditGrid::Adjacent(const Span& before, const Span& after) {
    return after.start == before.End() + kLine;
}

// Fixed cells of the selection's rows and columns, when highlighted, are bold on a gradient.
bool TEditGrid::HighlightedFixedCell(int col, int row) const {
    if (!model_->FixedCellHighlight) {
        return false;
    }
    const qv::CellRect sel = model_->Selection();
    return (col == 0 && row > 0 && row >= sel.Top && row <= sel.Bottom) ||
           (row == 0 && col > 0 && col >= sel.Left && col <= sel.Right);
}

void TEditGrid::PaintFills(QPainter& painter, const Spans& cols, const Spans& rows) {
    const qv::CellRect sel = model_->Selection();
    const CellPos cur = model_->Current();
    const auto fillOf = [&](int col, int row) -> Fill {
        if (col < SheetModel::kFixedCols || row < SheetModel::kFixedRows) {
            if (HighlightedFixedCell(col, row)) {
                return {row == 0 ? Fill::TitleHighlight : Fill::NumberHighlight, {}};
            }
            return row == 0 ? Fill{Fill::Title, {}} : Fill{Fill::Solid, kFixedColour};
        }
        if (col == cur.Col && row == cur.Row) {
            return {Fill::Solid, Qt::white};
        }
        if (col >= sel.Left && col <= sel.Right && row >= sel.Top && row <= sel.Bottom) {
            return {Fill::Solid, kSelectedColour};
        }
        if (const CellInfo* info = model_->GetCellInfo(col, row); info && info->Invalid) {
            return {Fill::Solid, kInvalidColour};
        }
        return {Fill::Solid, OnCellColour ? OnCellColour(col, row) : QColor(Qt::white)};
    };
    // A run of alike neighbours at a time: the grid lines between them are drawn over it later.
    QRect currentRect;
    for (const Span& row : rows) {
        Fill run;
        int runStart = 0;
        int runEnd = -1;
        for (qsizetype i = 0; i < cols.size(); ++i) {
            const Span& col = cols[i];
            const Fill fill = fillOf(col.index, row.index);
            if (runEnd >= 0 && (!fill.Joins(run) || !Adjacent(cols[i - 1], col))) {
                PaintFill(painter, run, QRect(runStart, row.start, runEnd - runStart, row.size));
                runEnd = -1;
            }
            if (runEnd < 0) {
                run = fill;
                runStart = col.start;
            }
            runEnd = col.End();
            if (col.index == cur.Col && row.index == cur.Row) {
                currentRect = QRect(col.start, row.start, col.size, row.size);
            }
        }
        PaintFill(painter, run, QRect(runStart, row.start, runEnd - runStart, row.size));
    }
    if (!currentRect.isEmpty()) {
        const bool focused = hasFocus() || (editMode_ && editor_ && editor_->hasFocus());
        painter.setPen(focused ? QColor(Qt::black) : QColor(Qt::gray));
        painter.drawRect(currentRect.adjusted(0, 0, -1, -1));
    }
}

// The lines right of and below every cell, joined along runs of adjacent cells; filled as
// one-pixel rectangles, which is far cheaper than stroking them pixel by pixel.
void TEditGrid::PaintGridLines(QPainter& painter, const Spans& cols, const Spans& rows) {
    const auto line = [&](QPoint from, QPoint to) {
        painter.fillRect(QRect(from, to), kLineColour);
    };
    for (const Span& row : rows) {
        for (qsizetype first = 0, last = 0; first < cols.size(); first = ++last) {
            while (last + 1 < cols.size() && Adjacent(cols[last], cols[last + 1])) {
                ++last;
            }
            line({cols[first].start, row.End()}, {cols[last].End(), row.End()});
        }
    }
    for (const Span& col : cols) {
        for (qsizetype first = 0, last = 0; first < rows.size(); first = ++last) {
            while (last + 1 < rows.size() && Adjacent(rows[last], rows[last + 1])) {
                ++last;
            }
            line({col.End(), rows[first].start}, {col.End(), rows[last].End()});
        }
    }
}

// Each text clipped to its cell; the fonts and their metrics are made once for the screenful.
void TEditGrid::PaintTexts(QPainter& painter, const Spans& cols, const Spans& rows) {
    QFont plainFont = font();
    plainFont.setBold(false);
    QFont boldFont = font();
    boldFont.setBold(true);
    const QFontMetrics plainMetrics(plainFont);
    const QFontMetrics boldMetrics(boldFont);
    const int plainAscent = plainMetrics.ascent();
    const int boldAscent = boldMetrics.ascent();
    bool bold = false;
    painter.setFont(plainFont);
    painter.setPen(palette().color(QPalette::WindowText));
    for (const Span& row : rows) {
        for (const Span& col : cols) {
            model_->VisitCell(col.index, row.index, [&](QStringView view) {
                if (view.isEmpty()) {
                    return;
                }
                if (const bool wanted = HighlightedFixedCell(col.index, row.index);
                    wanted != bold) {
                    bold = wanted;
                    painter.setFont(bold ? boldFont : plainFont);
                }
                const QFontMetrics& metrics = bold ? boldMetrics : plainMetrics;
                const QRect rect(col.start, row.start, col.size, row.size);
                // The cell's own characters, not a copy: the view outlives the drawing.
                const QString text =
                    QString::fromRawData(reinterpret_cast<const QChar*>(view.utf16()), view.size());
                const bool multiLine = view.contains(u'\r') || view.contains(u'\n');
                const bool centred = row.index == 0 && col.index >= SheetModel::kFixedCols &&
                                     !multiLine && metrics.horizontalAdvance(text) < rect.width();
                painter.setClipRect(rect);
                if (!multiLine && !centred) {
                    // One line, drawn as it is: no layout, no mnemonic processing (an ampersand
                    // stays).
                    const int ascent = bold ? boldAscent : plainAscent;
                    painter.drawText(QPoint(rect.left() + 2, rect.top() + 2 + ascent), text);
                } else {
                    // Line breaks give several lines; nothing else is interpreted.
                    QString shown = text;
                    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
                    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
                    if (centred) {
                        painter.drawText(rect, Qt::AlignCenter, shown);
                    } else {
                        painter.drawText(rect.adjusted(2, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop,
                                         shown);
                    }
                }
                painter.setClipping(false);
            });
        }
    }
}

} // namespace qv
