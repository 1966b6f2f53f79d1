#pragma once

#include <QString>
#include <QWidget>

class QTableWidget;

namespace qv {

class SheetModel;

// A further tab of the column setup that keeps something per column of the sheet (the browser
// fields of the columns). Its grid has one column per sheet column, starting with column 1, and
// is scrolled, sized and kept on the current column together with the dialog's own grids.
class ColumnSetupPage : public QWidget {
    Q_OBJECT

public:
    using QWidget::QWidget;

    virtual QString Title() const = 0;
    // The page's grid, or nullptr when it has none to keep in step.
    virtual QTableWidget* Grid() const = 0;
    // Shows the target's columns (the dialog is being shown); `columnCount` columns from 1.
    virtual void ShowColumns(const SheetModel& target, int columnCount) = 0;
    // Column edits made in all grids at once; columns counted from 1.
    virtual void InsertColumn(int col) = 0;
    virtual void DeleteColumn(int col) = 0;
    virtual void ClearColumn(int col) = 0;
    // Save & Close: stores the page's setting of a column into the target, before its rule and
    // title.
    virtual void StoreColumn(SheetModel& target, int col) = 0;
};

} // namespace qv
