#include "browser/ui/BrowserControlPage.h"

#include "browser/ElementQuery.h"
#include "browser/model/HTMLInfo.h"
#include "grid/SheetModel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>

using namespace Qt::StringLiterals;

namespace qv {

namespace {

// A drop-down list that refills itself just before it opens.
class RefillingComboBox : public QComboBox {
public:
    RefillingComboBox(std::function<void()> refill, QWidget* parent)
        : QComboBox(parent), refill_(std::move(refill)) {}

    void showPopup() override {
        refill_();
        QComboBox::showPopup();
    }

private:
    std::function<void()> refill_;
};

// A label that shows one detail of the focused field. Plain text: a link's inner HTML is shown
// as written, not rendered.
QLabel* DetailLabel(QWidget* parent, const QString& name) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    label->setMinimumWidth(150);
    return label;
}

} // namespace

BrowserControlPage::BrowserControlPage(BrowserDriver* driver, Desktop* desktop, QWidget* parent)
    : ColumnSetupPage(parent), driver_(driver), desktop_(desktop) {
    setObjectName(u"tabBrowserControl"_s);

    grdBrowserControl_ = new QTableWidget(FieldRowCount, 0, this);
    grdBrowserControl_->setObjectName(u"grdBrowserControl"_s);
    grdBrowserControl_->setVerticalHeaderLabels(
        {u"Name"_s, u"ID"_s, u"HTML Tag"_s, u"Input Type"_s, u"Link Text"_s, u"Number"_s});
    // The title grid above shows the column numbers for all grids of the dialog.
    grdBrowserControl_->horizontalHeader()->hide();
    grdBrowserControl_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Scrolled by whole columns, like the dialog's other grids, so that they can stay in step.
    grdBrowserControl_->setHorizontalScrollMode(QAbstractItemView::ScrollPerItem);
    grdBrowserControl_->setSelectionMode(QAbstractItemView::SingleSelection);
    grdBrowserControl_->setTabKeyNavigation(true);
    grdBrowserControl_->setContextMenuPolicy(Qt::CustomContextMenu);

    lblFieldDetails_ = new QLabel(u"IE Field Details"_s, this);
    lblFieldDetails_->setObjectName(u"lblFieldDetails"_s);
    cmbIEList_ = new RefillingComboBox([this] { RefillBrowserList(); }, this);
    cmbIEList_->setObjectName(u"cmbIEList"_s);
    cmbIEList_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cmbIEList_->setMinimumContentsLength(30);
    connect(cmbIEList_, &QComboBox::textActivated, this, &BrowserControlPage::BrowserChosen);

    lblName_ = DetailLabel(this, u"lblName"_s);
    lblID_ = DetailLabel(this, u"lblID"_s);
    lblTag_ = DetailLabel(this, u"lblTag"_s);
    lblType_ = DetailLabel(this, u"lblType"_s);
    lblLink_ = DetailLabel(this, u"lblLink"_s);
    lblElementNum_ = DetailLabel(this, u"lblElementNum"_s);

    btnInsertHTMLTag_ = new QPushButton(u"Insert"_s, this);
    btnInsertHTMLTag_->setObjectName(u"btnInsertHTMLTag"_s);
    btnInsertHTMLTag_->setToolTip(u"Populate with current browser field details"_s);
    // Enter ends the typing in a grid cell; it must not press this button.
    btnInsertHTMLTag_->setAutoDefault(false);
    connect(btnInsertHTMLTag_, &QPushButton::clicked, this,
            &BrowserControlPage::btnInsertHTMLTagClick);
    chkAutoPopulate_ = new QCheckBox(u"Auto populate on IE field navgation"_s, this);
    chkAutoPopulate_->setObjectName(u"chkAutoPopulate"_s);
    chkAutoPopulate_->setToolTip(u"Insert the IE field details when the field changes"_s);

    auto* details = new QGridLayout;
    const std::pair<QString, QLabel*> rows[] = {
        {u"Name"_s, lblName_},       {u"ID"_s, lblID_},          {u"HTML Tag"_s, lblTag_},
        {u"Input Type"_s, lblType_}, {u"Link Text"_s, lblLink_}, {u"Number"_s, lblElementNum_},
    };
    // Two columns of caption and value, three rows each.
    for (int i = 0; i < int(std::size(rows)); ++i) {
        const int row = i % 3;
        const int column = (i / 3) * 2;
        details->addWidget(new QLabel(rows[i].first, this), row, column);
        details->addWidget(rows[i].second, row, column + 1);
    }
    details->setColumnStretch(1, 1);
    details->setColumnStretch(3, 1);

    auto* browser = new QHBoxLayout;
    browser->addWidget(lblFieldDetails_);
    browser->addWidget(cmbIEList_, 1);
    auto* commands = new QHBoxLayout;
    commands->addWidget(btnInsertHTMLTag_);
    commands->addWidget(chkAutoPopulate_);
    commands->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grdBrowserControl_, 1);
    layout->addLayout(browser);
    layout->addLayout(details);
    layout->addLayout(commands);

    Timer1_ = new QTimer(this);
    Timer1_->setObjectName(u"Timer1"_s);
    Timer1_->setInterval(kTimerInterval);
    connect(Timer1_, &QTimer::timeout, this, &BrowserControlPage::Timer1Timer);
    Timer1_->start();
}

BrowserControlPage::~BrowserControlPage() {
    // A dialog destroyed without closing must not leave the browser above every window.
    Unpin();
}

QString BrowserControlPage::Title() const {
    return u"Browser Control"_s;
}

QTableWidget* BrowserControlPage::Grid() const {
    return grdBrowserControl_;
}

void BrowserControlPage::SetBrowserControlAllowed(bool allowed) {
    setEnabled(allowed);
}

// --- The grid ---------------------------------------------------------------------------------

QString BrowserControlPage::Text(int row, int column) const {
    const QTableWidgetItem* item = grdBrowserControl_->item(row, column);
    return item ? item->text() : QString();
}

void BrowserControlPage::SetText(int row, int column, const QString& text) {
    if (column < 0 || column >= grdBrowserControl_->columnCount()) {
        return;
    }
    if (QTableWidgetItem* item = grdBrowserControl_->item(row, column)) {
        item->setText(text);
    } else if (!text.isEmpty()) {
        grdBrowserControl_->setItem(row, column, new QTableWidgetItem(text));
    }
}

void BrowserControlPage::ShowColumns(const SheetModel& target, int columnCount) {
    grdBrowserControl_->clearContents();
    grdBrowserControl_->setColumnCount(columnCount);
    for (int col = 1; col <= columnCount; ++col) {
        const auto* info = dynamic_cast<const HTMLInfo*>(target.GetTitleObject(col));
        if (!info) {
            continue;
        }
        const int c = col - 1;
        SetText(NameRow, c, info->Name);
        SetText(IDRow, c, info->ID);
        SetText(TagRow, c, info->Tag);
        SetText(TypeRow, c, info->Type);
        SetText(LinkRow, c, info->Link);
        SetText(NumberRow, c, QString::number(info->Number));
    }

    // The page lives in the dialog's tabs from now on: follow the tab changes for the height and
    // the closing of the dialog for the pinned window.
    if (!tabs_) {
        for (QWidget* w = parentWidget(); w && !tabs_; w = w->parentWidget()) {
            tabs_ = qobject_cast<QTabWidget*>(w);
        }
        if (tabs_) {
            connect(tabs_, &QTabWidget::currentChanged, this, &BrowserControlPage::FitDialogHeight);
        }
    }
    if (auto* dialog = qobject_cast<QDialog*>(window())) {
        connect(dialog, &QDialog::finished, this, &BrowserControlPage::Unpin, Qt::UniqueConnection);
    }
    FitDialogHeight();
}

void BrowserControlPage::FitDialogHeight() {
    QWidget* dialog = window();
    if (dialog == this) {
        return;
    }
    const bool shown = tabs_ && tabs_->currentWidget() == this;
    dialog->setFixedHeight(shown ? kBrowserTabHeight : kValidationTabHeight);
}

void BrowserControlPage::InsertColumn(int col) {
    grdBrowserControl_->insertColumn(col - 1);
}

void BrowserControlPage::DeleteColumn(int col) {
    grdBrowserControl_->removeColumn(col - 1);
}

void BrowserControlPage::ClearColumn(int col) {
    for (int row = 0; row < FieldRowCount; ++row) {
        SetText(row, col - 1, QString());
    }
}

void BrowserControlPage::StoreColumn(SheetModel& target, int col) {
    const int c = col - 1;
    if (c >= grdBrowserControl_->columnCount()) {
        return;
    }
    auto* info = dynamic_cast<HTMLInfo*>(target.GetTitleObject(col));
    bool blank = true;
    for (int row = NameRow; row <= LinkRow; ++row) {
        blank = blank && Text(row, c).isEmpty();
    }
    // A Number alone describes no field.
    if (blank) {
        if (info) {
            target.SetTitleObject(col, nullptr);
        }
        return;
    }
    std::unique_ptr<HTMLInfo> created;
    if (!info) {
        created = std::make_unique<HTMLInfo>();
        info = created.get();
    }
    info->Name = Text(NameRow, c);
    info->ID = Text(IDRow, c);
    info->Tag = Text(TagRow, c);
    info->Type = Text(TypeRow, c);
    info->Link = Text(LinkRow, c);
    bool ok = false;
    const int number = Text(NumberRow, c).toInt(&ok, 10);
    info->Number = ok ? number : 1;
    if (created) {
        target.SetTitleObject(col, std::move(created));
    }
}

// --- The focused field ------------------------------------------------------------------------

void BrowserControlPage::Timer1Timer() {
    // The driver may wait for the browser with the event loop running: no tick may start while
    // this one is still reading.
    const bool running = Timer1_->isActive();
    Timer1_->stop();
    ReadFocusedField();
    if (running) {
        Timer1_->start();
    }
}

void BrowserControlPage::ReadFocusedField() {
    // Without browser control for this load the tab is disabled; it then neither reads the
    // browser nor keeps its window above the others.
    if (!driver_ || !isEnabled()) {
        return;
    }
    const std::optional<BrowserPage> page = driver_->ActivePage();
    if (!page) {
        return;
    }
    const QString title = WindowTitle(*page);
    if (title != cmbIEList_->currentText()) {
        RefillBrowserList();
        cmbIEList_->setCurrentIndex(cmbIEList_->findText(title, Qt::MatchExactly));
    }
    if (page->window != pinned_) {
        Pin(page->window);
    }

    const ElementRef element = driver_->ActiveElement(*page);
    if (!element) {
        return;
    }
    const std::optional<ElementDetails> details = driver_->Details(element);
    if (!details) {
        // The page went away or stopped answering while it was read.
        ClearDetails();
        return;
    }
    const QStringList before = DetailTexts();
    lblName_->setText(details->name);
    lblTag_->setText(details->tag);
    lblID_->setText(details->id);
    lblType_->setText(details->type);
    lblLink_->setText(details->tag.toUpper() == u"A"_s ? details->link : QString());

    // The field's ordinal among the fields these details describe, as a load will count it.
    ElementQuery query;
    query.tag = lblTag_->text();
    query.id = lblID_->text();
    query.link = lblLink_->text();
    query.type = lblType_->text();
    query.name = lblName_->text();
    query.inner = u"*"_s;
    query.number = -1;
    const ElementRef found = driver_->FindElement(*page, query, element);
    lblElementNum_->setText(found ? QString::number(query.number) : u"1"_s);

    if (chkAutoPopulate_->isChecked() && DetailTexts() != before) {
        btnInsertHTMLTagClick();
    }
}

QString BrowserControlPage::WindowTitle(const BrowserPage& page) {
    // The list shows the windows' full titles; a page without a window of its own has only its
    // document's title.
    if (page.window != 0) {
        for (const WindowInfo& window : driver_->Windows()) {
            if (window.id == page.window) {
                return window.title;
            }
        }
    }
    return page.title;
}

QStringList BrowserControlPage::DetailTexts() const {
    return {lblName_->text(), lblID_->text(), lblTag_->text(), lblType_->text(), lblLink_->text()};
}

void BrowserControlPage::ClearDetails() {
    for (QLabel* label : {lblName_, lblID_, lblTag_, lblType_, lblLink_}) {
        label->clear();
    }
}

void BrowserControlPage::btnInsertHTMLTagClick() {
    const int column = grdBrowserControl_->currentColumn();
    if (column < 0) {
        return;
    }
    SetText(NameRow, column, lblName_->text());
    SetText(IDRow, column, lblID_->text());
    SetText(TagRow, column, lblTag_->text());
    SetText(TypeRow, column, lblType_->text());
    SetText(LinkRow, column, lblLink_->text());
    SetText(NumberRow, column, lblElementNum_->text());
    // The next field of the page goes into the next column; the dialog moves its other grids
    // along with this one.
    if (column + 1 < grdBrowserControl_->columnCount()) {
        grdBrowserControl_->setCurrentCell(std::max(0, grdBrowserControl_->currentRow()),
                                           column + 1);
    }
}

// --- The browser's windows --------------------------------------------------------------------

void BrowserControlPage::RefillBrowserList() {
    cmbIEList_->clear();
    listedWindows_.clear();
    if (!driver_) {
        return;
    }
    listedWindows_ = driver_->Windows();
    for (const WindowInfo& window : listedWindows_) {
        if (!window.title.isEmpty() && cmbIEList_->findText(window.title, Qt::MatchExactly) < 0) {
            cmbIEList_->addItem(window.title);
        }
    }
}

void BrowserControlPage::BrowserChosen(const QString& title) {
    for (const WindowInfo& window : listedWindows_) {
        if (window.title == title) {
            Pin(window.id);
            return;
        }
    }
}

void BrowserControlPage::Pin(WindowId window) {
    if (window == 0 || window == pinned_ || !desktop_) {
        return;
    }
    Unpin();
    if (desktop_->IsMinimized(window)) {
        desktop_->RestoreWindow(window);
    }
    desktop_->SetForegroundWindow(window);
    desktop_->RaiseWindow(window);
    desktop_->SetKeepAbove(window, true);
    pinned_ = window;
}

void BrowserControlPage::Unpin() {
    if (pinned_ == 0 || !desktop_) {
        return;
    }
    desktop_->SetKeepAbove(pinned_, false);
    desktop_->LowerWindow(pinned_);
    pinned_ = 0;
}

} // namespace qv
