#pragma once

#include "grid/ColumnSetupRules.h"

#include <QDialog>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QMenu;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace qv {

class ColumnSetupPage;
class SheetModel;

// "Quorvane Column Setup - ... Sheet": the titles and the validation rules of a sheet's columns,
// with further per-column tabs (browser fields) added as pages. The grids are a working copy;
// Save & Close stores them into the sheet, Cancel drops them. Inserting and deleting columns
// acts on the sheet at once.
class TfrmTitle : public QDialog {
    Q_OBJECT

public:
    // The rows of the data validation grid.
    enum DataRow { NotNullRow = 0, UniqueRow, TypeRow, FormatRow, MinRow, MaxRow, DataRowCount };

    // `target` outlives the dialog; `sheetName` is "Header", "Main" or "Footer".
    TfrmTitle(SheetModel& target, const QString& sheetName, QWidget* parent = nullptr);
    ~TfrmTitle() override;

    // Insert Col and Delete Col: allowed in macro mode when the protection of the target sheet
    // allows inserting, deleting columns.
    void SetColumnEditsAllowed(bool insert, bool remove);
    // A further tab; the dialog takes it over. Added before the dialog is shown.
    void AddPage(ColumnSetupPage* page);
    void SetGridFont(const QFont& font);

    // The pop-up menu's commands on the current column.
    enum class ClearWhat { Title, Validation, Pages, All };
    void ClearCol(ClearWhat what);
    void InsertCol();
    void DeleteCol();
    // Save & Close.
    void btnOKClick();

    int ColumnCount() const;
    int CurrentColumn() const; // counted from 1
    void SetCurrentColumn(int col);
    ColumnRuleTexts RuleTexts(int col) const;
    QString TitleText(int col) const;

    QTableWidget* TitleGrid() const { return grdTitles_; }
    QTableWidget* DataGrid() const { return grdData_; }
    QCheckBox* CheckPanel() const { return chkData_; }
    QComboBox* DropList() const { return cmbData_; }
    QTabWidget* Pages() const { return pages_; }
    QMenu* PopupMenu() const { return popup_; }
    QAction* InsertColAction() const { return pckInsertCol_; }
    QAction* DeleteColAction() const { return pckDeleteCol_; }
    QPushButton* OkButton() const { return btnOK_; }
    QPushButton* CancelButton() const { return btnCancel_; }

signals:
    // A title was typed, a column inserted or deleted, or the setup saved: the load changed.
    void loadModified();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    void DataDblClick(int row, int column);
    void ShowCheckPanel(int row, int column);
    void ShowDropList(int row, int column, const QStringList& items);
    void DropListChosen(int index);
    void HideEditors();
    void SetText(QTableWidget* grid, int row, int column, const QString& text);
    QString Text(const QTableWidget* grid, int row, int column) const;
    void SetRuleTexts(int col, const ColumnRuleTexts& texts);
    std::vector<QTableWidget*> Grids() const;
    void KeepInStep(QTableWidget* source);

    SheetModel& target_;
    QString sheetName_;
    std::vector<ColumnSetupPage*> extraPages_;
    bool filling_ = false;
    bool syncing_ = false;
    int editRow_ = -1;
    int editColumn_ = -1;

    QTableWidget* grdTitles_ = nullptr;
    QTableWidget* grdData_ = nullptr;
    QTabWidget* pages_ = nullptr;
    QCheckBox* chkData_ = nullptr;
    QComboBox* cmbData_ = nullptr;
    QMenu* popup_ = nullptr;
    QAction* pckClearPages_ = nullptr;
    QAction* pckInsertCol_ = nullptr;
    QAction* pckDeleteCol_ = nullptr;
    QPushButton* btnOK_ = nullptr;
    QPushButton* btnCancel_ = nullptr;
};

} // namespace qv
