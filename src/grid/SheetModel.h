#pragma once

#include "grid/CellInfo.h"
#include "grid/CellText.h"
#include "grid/SheetLocale.h"
#include "grid/ValidationRule.h"

#include <QObject>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace qv {

class UniqueIndex;

inline constexpr int kDefaultColWidth = 64;
inline constexpr int kDefaultRowHeight = 24;

// A rectangle of grid cells, bounds included.
struct CellRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    friend bool operator==(const CellRect&, const CellRect&) = default;
};

struct CellPos {
    int Col = 0;
    int Row = 0;
    friend bool operator==(const CellPos&, const CellPos&) = default;
};

// Shows the busy cursor for the length of a long operation. The widget supplies one; without it
// nothing is shown.
class BusyIndicator {
public:
    virtual ~BusyIndicator() = default;
    virtual void Begin() = 0;
    virtual void End() = 0;
};

// What Copy hands to the clipboard.
struct ClipboardText {
    // Rows ended by CR LF, cells separated by tabs; multi-line cells quoted.
    QString Plain;
    // One line per commented cell, "Comment<col>,<row>=<comment>"; empty when no cell of the
    // block has a comment.
    QString Comments;
};

// What Paste wants the user to be told.
struct PasteResult {
    // Empty, or the message the paste raised (the paste may have gone on all the same).
    QString Message;
    // Nothing was pasted because the block cannot fit into any sheet.
    bool Refused = false;
};

// The sheet behind every TEditGrid: cells with their texts and objects, the data extent, row and
// column sizes, the selection, the column rules with their checks, the clipboard texts and the
// structural edits. QtCore only; the widget owns one and forwards to it.
//
// Row 0 holds the column titles and column 0 the row numbers; data starts at (1, 1). Storage is
// row-major: each row keeps a dense array of its cells up to its last non-empty one, and a cell's
// object slot costs nothing unless it holds an object.
class SheetModel : public QObject {
    Q_OBJECT

public:
    static constexpr int kFixedRows = 1;
    static constexpr int kFixedCols = 1;
    // The most rows and columns a sheet can have; larger requests are clipped or refused.
    static constexpr int kMaxRowCount = 1 << 22;
    static constexpr int kMaxColCount = (1 << 20) + 1;

    explicit SheetModel(std::shared_ptr<SheetLocale> locale = nullptr, QObject* parent = nullptr);
    ~SheetModel() override;

    SheetLocale& LocaleContext() const { return *locale_; }

    // --- Grid size and properties -------------------------------------------------------
    int RowCount() const { return rowCount_; }
    int ColCount() const { return colCount_; }
    // The plain grid size setters (no extent bookkeeping); clipped to the fixed cells + 1.
    void SetRowCount(int count);
    void SetColCount(int count);

    bool AutoRow() const { return autoRow_; }
    bool AutoCol() const { return autoCol_; }
    void SetAutoRow(bool on);
    void SetAutoCol(bool on);
    bool RowSelection = true;
    bool ColSelection = true;
    bool ReadOnly = false;
    bool FixedCellHighlight = false;
    bool UseDatePicker = true;

    int LastRow() const { return lastRow_; }
    int LastCol() const { return lastCol_; }
    void SetLastRow(int value);
    void SetLastCol(int value);
    int BlankRows() const { return blankRows_; }
    int BlankCols() const { return blankCols_; }
    void SetBlankRows(int count);
    void SetBlankCols(int count);
    void ScanLastRow();
    void ScanLastRow(int from);
    void ScanLastCol();
    void ScanLastCol(int from);
    void AddRowNumbers();

    // --- Cells ----------------------------------------------------------------------------
    QString GetCells(int col, int row) const;
    bool IsCellEmpty(int col, int row) const;
    // Reads a cell without copying it: f receives a QStringView.
    template <class F>
    decltype(auto) VisitCell(int col, int row, F&& f) const {
        if (const CellText* cell = CellAt(col, row)) {
            return cell->Visit(std::forward<F>(f));
        }
        return f(QStringView());
    }
    // VisitCell for writers that can take inline Latin-1 bytes as they are (CellText's
    // VisitEncoded); an empty or missing cell gives latin1(nullptr, 0).
    template <class L, class U>
    decltype(auto) VisitCellEncoded(int col, int row, L&& latin1, U&& utf16) const {
        if (const CellText* cell = CellAt(col, row)) {
            return cell->VisitEncoded(std::forward<L>(latin1), std::forward<U>(utf16));
        }
        return latin1(nullptr, qsizetype(0));
    }
    void SetCells(int col, int row, const QString& text);
    QStringList GetRows(int row) const;
    QStringList GetCols(int col) const;
    // Replace a row or column from a list; no extent, validation or events.
    void SetRows(int row, const QStringList& texts);
    void SetCols(int col, const QStringList& texts);
    void BackupCellData(int col, int row);

    // --- Cell objects ---------------------------------------------------------------------
    const CellInfo* GetCellInfo(int col, int row) const;
    CellInfo* GetCellInfo(int col, int row);
    // The data cell's CellInfo, created when missing; nullptr outside the data cells.
    CellInfo* EnsureCellInfo(int col, int row);
    QString GetComment(int col, int row) const;
    bool HasComment(int col, int row) const { return !GetComment(col, row).isEmpty(); }
    // Stores a comment, creating the CellInfo when needed; an empty comment keeps the record.
    void SetComment(int col, int row, const QString& comment);
    // Title cells hold the owner's objects; the sheet moves them with their columns and reports
    // them through OnDeleteObject just before it drops them.
    CellObject* GetTitleObject(int col) const;
    void SetTitleObject(int col, std::unique_ptr<CellObject> object);

    // --- Sizes ------------------------------------------------------------------------------
    int ColWidths(int col) const;
    int RowHeights(int row) const;
    // Plain setters without notifications; a drag by the user raises Change() and
    // ColumnResized() itself.
    void SetColWidths(int col, int width);
    void SetRowHeights(int row, int height);
    // Measures a cell text as drawn (bold for titles); the widget supplies it.
    using TextMeasure = std::function<QSize(const QString& text, bool bold)>;
    void SetTextMeasure(TextMeasure measure) { measure_ = std::move(measure); }
    void SetColWidth(int col, int fromRow, int toRow);
    void SetRowHeight(int row, int fromCol, int toCol);

    // --- Current cell and selection ------------------------------------------------------
    CellPos Current() const { return current_; }
    CellPos Anchor() const { return anchor_; }
    CellRect Selection() const;
    // Moves the current cell; with moveAnchor the selection collapses onto it.
    void MoveCurrent(int col, int row, bool moveAnchor = true);
    void SetSelection(CellPos anchor, CellPos current);
    void Select(int kind);

    // --- The cell editor, as far as cell changes concern it ------------------------------
    void SetEditorCell(std::optional<CellPos> cell) { editorCell_ = cell; }
    // The editor's text goes straight into its cell while the user types (no extent, checks or
    // events); closing the editor brings the extent and the checks up to date.
    void StoreEditorText(int col, int row, const QString& text);
    void CommitEditedCell(int col, int row);
    std::optional<CellPos> EditorCell() const { return editorCell_; }

    // --- Clearing, inserting, deleting, sorting -------------------------------------------
    void ClearCells(CellRect rect);
    void ClearSelectedCells() { ClearCells(Selection()); }
    void ClearGrid();
    void InsertRows(int row, int count);
    void DeleteRows(int fromRow, int toRow);
    void InsertCols(int col, int count);
    void DeleteCols(int fromCol, int toCol);
    void Sort(int fromRow, int toRow, int col1, bool asc1, int col2 = -1, bool asc2 = true,
              int col3 = -1, bool asc3 = true);
    void QSort(int fromRow, int toRow, int col1, bool asc1, int col2 = -1, bool asc2 = true,
               int col3 = -1, bool asc3 = true);
    void Swap(int rowA, int rowB);

    // --- Validation -------------------------------------------------------------------------
    ValidationRule GetValidationRule(int col) const;
    void SetValidationRule(int col, const ValidationRule& rule);
    bool GetNotNull(int col) const { return GetValidationRule(col).NotNull; }
    int GetDataType(int col) const { return GetValidationRule(col).DataType; }
    int GetDataFormat(int col) const { return GetValidationRule(col).DataFormat; }
    QString GetMax(int col) const { return GetValidationRule(col).Max; }
    QString GetMin(int col) const { return GetValidationRule(col).Min; }
    bool GetUnique(int col) const { return GetValidationRule(col).Unique; }
    // Unique, and the column's index (nullptr when the column is not unique).
    bool GetUniqueEx(int col, const UniqueIndex** index) const;
    bool SetNotNull(int col, bool value);
    bool SetDataType(int col, int value);
    bool SetDataFormat(int col, int value);
    bool SetMax(int col, const QString& value);
    bool SetMin(int col, const QString& value);
    bool SetUnique(int col, bool value);
    static DataRule CreateDataRule() { return DataRule(); }
    bool DeleteValidationRule(int col);
    void DeleteAllValidationRules();
    const std::map<int, DataRule>& DataRules() const { return rules_; }
    void ValidateCell(int fromCol, int toCol, int fromRow, int toRow);
    bool SetCellInvalid(int col, int row, bool invalid);
    void ResetValidationFailures(int fromCol, int toCol, int fromRow, int toRow);
    void RemoveUniqueValue(const QString& value, int col, int row);
    void UpdateDataIndexRowNumbers(int fromRow, int delta);
    bool CellValidation() const { return cellValidation_; }
    void SetCellValidation(bool on);
    int InvalidCells() const { return invalidCells_; }
    // Whether a typed character is accepted in the cell. editorCaret: the caret position while
    // the cell editor is open, nothing while it is closed.
    bool ValidateKey(QStringView key, int col, int row,
                     std::optional<int> editorCaret = std::nullopt) const;
    bool StringToDate(const QString& text, int format, QDate* date, QString* normalised = nullptr) {
        return locale_->StringToDate(text, format, date, normalised);
    }

    // --- Clipboard texts and import ------------------------------------------------------
    ClipboardText Copy() const { return Copy(Selection()); }
    ClipboardText Copy(CellRect block) const;
    PasteResult Paste(const QString& plain, const QString& comments = QString());
    void ImportDelimitedFile(const QStringList& lines, QStringView delimiter, int firstRow,
                             bool unescape);

    // Calls f(col, row, info) for every data cell that carries a CellInfo, row by row and left
    // to right; rows without objects cost nothing.
    template <class F>
    void ForEachCellInfo(F&& f) const {
        for (size_t r = 1; r < rows_.size(); ++r) {
            if (!rows_[r].Objects) {
                continue;
            }
            for (const ObjectSlot& slot : *rows_[r].Objects) {
                if (slot.Col < kFixedCols) {
                    continue;
                }
                if (const auto* info = dynamic_cast<const CellInfo*>(slot.Object.get())) {
                    f(slot.Col, int(r), *info);
                }
            }
        }
    }

    // --- Seams and notifications ---------------------------------------------------------
    void SetBusyIndicator(BusyIndicator* busy) { busy_ = busy; }
    BusyIndicator* GetBusyIndicator() const { return busy_; }
    // The virtual operations that raise the notifications.
    virtual void ValidationChange();
    virtual void Change();
    virtual void ColumnResized();

signals:
    void OnChange();
    void OnValidationChange();
    void OnColumnResized();
    void OnLastRow();
    void OnLastCol();
    void OnDeleteObject(int ACol, int ARow);
    // The cell editor stands on a cell whose text was just set; it shows the new text.
    void EditorTextReplaced(const QString& text);
    // The row or column count changed (for the view).
    void GridSizeChanged();

private:
    struct ObjectSlot {
        int Col;
        std::unique_ptr<CellObject> Object;
    };
    struct Row {
        std::vector<CellText> Cells;                      // trailing empty cells are not kept
        std::unique_ptr<std::vector<ObjectSlot>> Objects; // sorted by column; null when none
        int Height = kDefaultRowHeight;
    };

    const CellText* CellAt(int col, int row) const;
    void Store(int col, int row, QStringView text);
    void UpdateAfterStore(int col, int row, int oldLastRow, bool validating);
    Row& EnsureRow(int row);
    CellObject* ObjectAt(int col, int row) const;
    void DropObject(int col, int row);
    void DropObjectsOfRow(int row, int fromCol, int toCol);
    void TrimRowsTo(int count);
    void TrimColsTo(int count);
    bool RowHasData(int row) const;
    bool ColHasData(int col) const;
    void MoveColumnZeroBack(int lo, int hi, const std::vector<CellText>& numbers);

    DataRule* RuleOf(int col);
    const DataRule* RuleOf(int col) const;
    DataRule& MakeRule(int col);
    void AfterRuleChange(int col, bool changed);
    QString UniqueKey(const QString& text, const ValidationRule& rule);
    void ValidateOne(int col, int row, const DataRule* rule, bool& changed);
    void RemoveUniqueValueAt(UniqueIndex& index, const QString& key, int row, int col);
    bool TextRangeFails(const QString& value, const ValidationRule& rule) const;
    void ApplyPermutation(int lo, int hi, const std::vector<int>& order);

    std::shared_ptr<SheetLocale> locale_;
    std::vector<Row> rows_;
    std::vector<int> colWidths_;
    int rowCount_ = 0;
    int colCount_ = 0;
    bool autoRow_ = true;
    bool autoCol_ = true;
    int lastRow_ = 0;
    int lastCol_ = 0;
    int blankRows_ = 100;
    int blankCols_ = 100;
    bool cellValidation_ = true;
    int invalidCells_ = 0;
    std::map<int, DataRule> rules_;
    CellPos current_{1, 1};
    CellPos anchor_{1, 1};
    std::optional<CellPos> editorCell_;
    TextMeasure measure_;
    BusyIndicator* busy_ = nullptr;
};

} // namespace qv
