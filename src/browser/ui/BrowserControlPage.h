#pragma once

#include "browser/BrowserDriver.h"
#include "grid/ui/ColumnSetupPage.h"
#include "platform/Desktop.h"

#include <QList>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QTimer;

namespace qv {

// The column setup's "Browser Control" tab: the browser field of each sheet column (the HTMLInfo
// on its title cell), typed in or captured from the field that has the focus in the browser.
// While the dialog is open the browser window the user works in is kept above the other windows,
// so that the user can click between its fields and this dialog.
class BrowserControlPage : public ColumnSetupPage {
    Q_OBJECT

public:
    // The rows of the grid, in the order the tab shows them.
    enum FieldRow { NameRow = 0, IDRow, TagRow, TypeRow, LinkRow, NumberRow, FieldRowCount };

    // The dialog's height while this tab is shown, and while the Data Validation tab is.
    static constexpr int kBrowserTabHeight = 582;
    static constexpr int kValidationTabHeight = 387;
    static constexpr int kTimerInterval = 250; // milliseconds

    // `driver` and `desktop` may be null (no browser control, no window pinning); when given they
    // outlive the page.
    BrowserControlPage(BrowserDriver* driver, Desktop* desktop, QWidget* parent = nullptr);
    ~BrowserControlPage() override;

    // Whether the tab's controls work: the load is in macro mode with macro loads on.
    void SetBrowserControlAllowed(bool allowed);

    // ColumnSetupPage
    QString Title() const override;
    QTableWidget* Grid() const override;
    void ShowColumns(const SheetModel& target, int columnCount) override;
    void InsertColumn(int col) override;
    void DeleteColumn(int col) override;
    void ClearColumn(int col) override;
    void StoreColumn(SheetModel& target, int col) override;

    // One tick of Timer1: reads the field that has the focus in the browser.
    void Timer1Timer();
    // Copies the field's details into the current column and moves all grids to the next one.
    void btnInsertHTMLTagClick();
    // Refills cmbIEList with the titles of the browser's windows.
    void RefillBrowserList();

    // The browser window kept above the others, 0 when none.
    WindowId PinnedWindow() const { return pinned_; }

private:
    void ReadFocusedField();
    QString WindowTitle(const BrowserPage& page);
    void BrowserChosen(const QString& title);
    void Pin(WindowId window);
    void Unpin();
    void FitDialogHeight();
    // The texts of lblName, lblID, lblTag, lblType and lblLink, in that order.
    QStringList DetailTexts() const;
    void ClearDetails();
    QString Text(int row, int column) const;
    void SetText(int row, int column, const QString& text);

    BrowserDriver* driver_;
    Desktop* desktop_;
    WindowId pinned_ = 0;
    // The windows of the last refill of cmbIEList, to pin the one the user picks.
    QList<WindowInfo> listedWindows_;
    QTabWidget* tabs_ = nullptr;

    QTableWidget* grdBrowserControl_ = nullptr;
    QLabel* lblFieldDetails_ = nullptr;
    QComboBox* cmbIEList_ = nullptr;
    QLabel* lblName_ = nullptr;
    QLabel* lblID_ = nullptr;
    QLabel* lblTag_ = nullptr;
    QLabel* lblType_ = nullptr;
    QLabel* lblLink_ = nullptr;
    QLabel* lblElementNum_ = nullptr;
    QPushButton* btnInsertHTMLTag_ = nullptr;
    QCheckBox* chkAutoPopulate_ = nullptr;
    QTimer* Timer1_ = nullptr;
};

} // namespace qv
