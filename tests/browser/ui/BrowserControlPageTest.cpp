#include "browser/ui/BrowserControlPage.h"

#include "FakeBrowserDriver.h"
#include "browser/model/HTMLInfo.h"
#include "grid/SheetModel.h"
#include "grid/ui/TfrmTitle.h"
#include "platform/memory/MemoryDesktop.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace qv {
namespace {

using test::Element;
using test::FakeElementPtr;

HTMLInfo Info(const QString& name, const QString& id, const QString& type, const QString& tag,
              const QString& link, int number) {
    HTMLInfo info;
    info.Name = name;
    info.ID = id;
    info.Type = type;
    info.Tag = tag;
    info.Link = link;
    info.Number = number;
    return info;
}

class BrowserControlPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        sheet.SetColCount(kColumns + 1);
        sheet.MoveCurrent(1, 1);
        orders = desktop.AddWindow(u"Orders - Chromium"_s, u"chromium"_s);
        other = desktop.AddWindow(u"Other - Chromium"_s, u"chromium"_s);
        desktop.SetForeground(orders);
        browser.windows = {WindowInfo{orders, u"Orders - Chromium"_s, u"chromium"_s, true},
                           WindowInfo{other, u"Other - Chromium"_s, u"chromium"_s, true}};
        browser.active = BrowserPage{u"T1"_s, u"Orders"_s, u"http://127.0.0.1/orders"_s, orders};
    }

    // The column setup with the page, shown on the Browser Control tab. The page's own timer is
    // stopped: the test makes every tick itself.
    void Open(bool allowed = true, bool onBrowserTab = true) {
        dialog = std::make_unique<TfrmTitle>(sheet, u"Main"_s);
        page = new BrowserControlPage(&browser, &desktop);
        page->SetBrowserControlAllowed(allowed);
        dialog->AddPage(page);
        dialog->show();
        dialog->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
        page->findChild<QTimer*>(u"Timer1"_s)->stop();
        if (onBrowserTab) {
            dialog->Pages()->setCurrentWidget(page);
        }
        desktop.ClearActions();
    }

    QString Label(const char* name) const {
        return page->findChild<QLabel*>(QString::fromLatin1(name))->text();
    }
    QStringList Labels() const {
        return {Label("lblName"), Label("lblID"),   Label("lblTag"),
                Label("lblType"), Label("lblLink"), Label("lblElementNum")};
    }
    QStringList GridColumn(int col) const {
        QStringList texts;
        for (int row = 0; row < BrowserControlPage::FieldRowCount; ++row) {
            const QTableWidgetItem* item = page->Grid()->item(row, col - 1);
            texts << (item ? item->text() : QString());
        }
        return texts;
    }
    // Types into a cell of the page's grid through its editor, replacing the cell's text.
    void Type(int row, int col, const QString& text) {
        QTableWidget* grid = page->Grid();
        grid->setFocus();
        grid->setCurrentCell(row, col - 1);
        if (!grid->item(row, col - 1)) {
            grid->setItem(row, col - 1, new QTableWidgetItem);
        }
        grid->editItem(grid->item(row, col - 1));
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr) << "no cell editor opened";
        editor->selectAll();
        if (text.isEmpty()) {
            QTest::keyClick(editor, Qt::Key_Delete);
        } else {
            QTest::keyClicks(editor, text);
        }
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
    }
    void SetChecked(const char* name, bool on) {
        auto* box = page->findChild<QCheckBox*>(QString::fromLatin1(name));
        if (box->isChecked() != on) {
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
        }
        ASSERT_EQ(box->isChecked(), on);
    }
    // The current column, counted from 1, of the dialog's three grids.
    std::vector<int> CurrentColumns() const {
        return {dialog->TitleGrid()->currentColumn() + 1, dialog->DataGrid()->currentColumn() + 1,
                page->Grid()->currentColumn() + 1};
    }
    static void Hang(SheetModel& sheet, int col, const HTMLInfo& info) {
        sheet.SetTitleObject(col, std::make_unique<HTMLInfo>(info));
    }
    const HTMLInfo* Record(int col) const {
        return dynamic_cast<const HTMLInfo*>(sheet.GetTitleObject(col));
    }

    static constexpr int kColumns = 7;
    SheetModel sheet;
    MemoryDesktop desktop;
    WindowId orders = 0;
    WindowId other = 0;
    test::FakeBrowserDriver browser;
    std::unique_ptr<TfrmTitle> dialog;
    BrowserControlPage* page = nullptr;
};

TEST_F(BrowserControlPageTest, TickShowsTheFocusedFieldAndItsNumber) {
    const FakeElementPtr qty1 = Element(u"INPUT"_s, {}, u"qty"_s, u"text"_s);
    const FakeElementPtr qty2 = Element(u"INPUT"_s, {}, u"qty"_s, u"text"_s);
    const FakeElementPtr code = Element(u"INPUT"_s, u"code"_s, u"code"_s, u"text"_s);
    const FakeElementPtr next = Element(u"A"_s, {}, {}, {}, u"Next <b>page</b>"_s);
    const FakeElementPtr country = Element(u"SELECT"_s, {}, u"country"_s, {});
    const FakeElementPtr framed = Element(u"INPUT"_s, {}, u"inner"_s, u"text"_s);
    const struct {
        const char* name;
        FakeElementPtr focused;
        QStringList labels; // Name, ID, HTML Tag, Input Type, Link Text, Number
    } cases[] = {
        {"the second of two alike", qty2, {u"qty"_s, {}, u"INPUT"_s, u"text"_s, {}, u"2"_s}},
        {"the first of two alike", qty1, {u"qty"_s, {}, u"INPUT"_s, u"text"_s, {}, u"1"_s}},
        {"with an id", code, {u"code"_s, u"code"_s, u"INPUT"_s, u"text"_s, {}, u"1"_s}},
        {"a link shows its inner HTML as text",
         next,
         {{}, {}, u"A"_s, {}, u"Next <b>page</b>"_s, u"1"_s}},
        {"no type attribute", country, {u"country"_s, {}, u"SELECT"_s, {}, {}, u"1"_s}},
        {"not found by the search", framed, {u"inner"_s, {}, u"INPUT"_s, u"text"_s, {}, u"1"_s}},
    };
    browser.elements = {qty1, code, qty2, next, country};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        browser.focused = c.focused;
        Open();
        page->Timer1Timer();
        EXPECT_EQ(Labels(), c.labels);
        // Reading the field writes nothing into the columns.
        EXPECT_EQ(GridColumn(1), QStringList(BrowserControlPage::FieldRowCount, QString()));
    }
}

TEST_F(BrowserControlPageTest, TickListsTheBrowserWindowsAndPinsTheActiveOne) {
    desktop.SetMinimized(orders, true);
    browser.focused = Element(u"INPUT"_s, {}, u"qty"_s, u"text"_s);
    Open();
    page->Timer1Timer();
    auto* list = page->findChild<QComboBox*>(u"cmbIEList"_s);
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->currentText(), u"Orders - Chromium"_s);
    EXPECT_EQ(page->PinnedWindow(), orders);
    EXPECT_TRUE(desktop.IsKeptAbove(orders));
    EXPECT_TRUE(desktop.actions().contains(u"restore %1"_s.arg(orders)));
    EXPECT_TRUE(desktop.actions().contains(u"foreground %1"_s.arg(orders)));

    // Pinned already: the next tick leaves the window alone.
    desktop.ClearActions();
    page->Timer1Timer();
    EXPECT_EQ(desktop.actions(), QStringList());

    // Choosing another window in the list pins that one instead.
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(list->currentText(), u"Other - Chromium"_s);
    EXPECT_EQ(page->PinnedWindow(), other);
    EXPECT_FALSE(desktop.IsKeptAbove(orders));
    EXPECT_TRUE(desktop.IsKeptAbove(other));
    EXPECT_TRUE(desktop.actions().contains(u"lower %1"_s.arg(orders)));

    // The list is read afresh when it drops down.
    browser.windows.append(WindowInfo{99, u"Invoices - Chromium"_s, u"chromium"_s, true});
    list->showPopup();
    list->hidePopup();
    EXPECT_EQ(list->count(), 3);
    EXPECT_EQ(list->itemText(2), u"Invoices - Chromium"_s);
}

TEST_F(BrowserControlPageTest, AutoPopulateFillsOneColumnPerFieldChange) {
    std::vector<FakeElementPtr> fields;
    for (int i = 0; i <= 5; ++i) {
        fields.push_back(Element(u"INPUT"_s, u"f%1"_s.arg(i), u"field%1"_s.arg(i), u"text"_s));
    }
    browser.elements = fields;
    Open();

    // Off, a tick only shows the field; switched on, a tick without a change fills nothing.
    browser.focused = fields[0];
    page->Timer1Timer();
    SetChecked("chkAutoPopulate", true);
    page->Timer1Timer();
    EXPECT_EQ(GridColumn(1), QStringList(BrowserControlPage::FieldRowCount, QString()));

    // Tabbing through five fields fills five columns, moving every grid along.
    for (int i = 1; i <= 5; ++i) {
        browser.focused = fields[size_t(i)];
        page->Timer1Timer();
    }
    for (int col = 1; col <= 5; ++col) {
        SCOPED_TRACE(col);
        EXPECT_EQ(GridColumn(col), (QStringList{u"field%1"_s.arg(col), u"f%1"_s.arg(col),
                                                u"INPUT"_s, u"text"_s, QString(), u"1"_s}));
    }
    EXPECT_EQ(CurrentColumns(), (std::vector<int>{6, 6, 6}));

    page->Timer1Timer();
    EXPECT_EQ(GridColumn(6), QStringList(BrowserControlPage::FieldRowCount, QString()));
    EXPECT_EQ(CurrentColumns(), (std::vector<int>{6, 6, 6}));
}

TEST_F(BrowserControlPageTest, InsertButtonFillsTheCurrentColumnAndMovesOnUntilTheLast) {
    const FakeElementPtr qty1 = Element(u"INPUT"_s, {}, u"qty"_s, u"text"_s);
    const FakeElementPtr qty2 = Element(u"INPUT"_s, {}, u"qty"_s, u"text"_s);
    browser.elements = {qty1, qty2};
    browser.focused = qty2;
    Open();
    page->Timer1Timer();
    auto* insert = page->findChild<QPushButton*>(u"btnInsertHTMLTag"_s);
    const QStringList expected{u"qty"_s, {}, u"INPUT"_s, u"text"_s, {}, u"2"_s};

    dialog->SetCurrentColumn(3);
    QTest::mouseClick(insert, Qt::LeftButton);
    EXPECT_EQ(GridColumn(3), expected);
    EXPECT_EQ(CurrentColumns(), (std::vector<int>{4, 4, 4}));

    dialog->SetCurrentColumn(kColumns);
    QTest::mouseClick(insert, Qt::LeftButton);
    EXPECT_EQ(GridColumn(kColumns), expected);
    EXPECT_EQ(CurrentColumns(), (std::vector<int>{kColumns, kColumns, kColumns}));
}

TEST_F(BrowserControlPageTest, SaveAndCloseWritesTheColumnsBack) {
    Hang(sheet, 1, Info(u"Name1"_s, u"Id1"_s, u"text"_s, u"INPUT"_s, {}, 4));
    Hang(sheet, 2, Info(u"Name2"_s, u"Id2"_s, u"text"_s, u"INPUT"_s, {}, 2));
    Hang(sheet, 3, Info(u"Name3"_s, u"Id3"_s, u"checkbox"_s, u"INPUT"_s, u"L"_s, -1));
    const HTMLInfo* kept = Record(2);
    Open();
    // The tab shows Name, ID, HTML Tag, Input Type, Link Text and Number.
    EXPECT_EQ(GridColumn(3),
              (QStringList{u"Name3"_s, u"Id3"_s, u"INPUT"_s, u"checkbox"_s, u"L"_s, u"-1"_s}));

    using R = BrowserControlPage::FieldRow;
    const struct {
        int col;
        std::vector<std::pair<R, QString>> typed;
        std::optional<HTMLInfo> saved; // nothing: the column has no record
    } cases[] = {
        // The five texts emptied: the record goes, whatever the Number says.
        {1, {{R::NameRow, {}}, {R::IDRow, {}}, {R::TagRow, {}}, {R::TypeRow, {}}}, {}},
        {2,
         {{R::NameRow, u"qty{$RowNum}"_s}, {R::NumberRow, u"abc"_s}},
         Info(u"qty{$RowNum}"_s, u"Id2"_s, u"text"_s, u"INPUT"_s, {}, 1)},
        {3, {}, Info(u"Name3"_s, u"Id3"_s, u"checkbox"_s, u"INPUT"_s, u"L"_s, -1)},
        {4, {{R::TagRow, u"SELECT"_s}}, Info({}, {}, {}, u"SELECT"_s, {}, 1)},
        {5, {{R::NumberRow, u"7"_s}}, {}},
        {6,
         {{R::LinkRow, u"*Next*"_s}, {R::NumberRow, u"3"_s}},
         Info({}, {}, {}, {}, u"*Next*"_s, 3)},
    };
    for (const auto& c : cases) {
        for (const auto& [row, text] : c.typed) {
            Type(row, c.col, text);
        }
    }
    QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
    ASSERT_EQ(dialog->result(), QDialog::Accepted);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.col);
        const HTMLInfo* saved = Record(c.col);
        ASSERT_EQ(saved != nullptr, c.saved.has_value());
        if (saved) {
            EXPECT_EQ(*saved, *c.saved);
        }
    }
    EXPECT_EQ(Record(2), kept) << "a changed column keeps its record";
}

TEST_F(BrowserControlPageTest, CancelLeavesTheRecordsAsTheyWere) {
    const HTMLInfo before = Info(u"Name1"_s, u"Id1"_s, u"text"_s, u"INPUT"_s, {}, 4);
    Hang(sheet, 1, before);
    browser.focused = Element(u"INPUT"_s, u"x"_s, u"x"_s, u"text"_s);
    Open();
    page->Timer1Timer();
    QTest::mouseClick(page->findChild<QPushButton*>(u"btnInsertHTMLTag"_s), Qt::LeftButton);
    Type(BrowserControlPage::TagRow, 2, u"SELECT"_s);
    QTest::mouseClick(dialog->CancelButton(), Qt::LeftButton);
    ASSERT_EQ(dialog->result(), QDialog::Rejected);
    ASSERT_NE(Record(1), nullptr);
    EXPECT_EQ(*Record(1), before);
    EXPECT_EQ(Record(2), nullptr);
}

TEST_F(BrowserControlPageTest, ClosingEitherWayUnpinsTheBrowserWindow) {
    browser.focused = Element(u"INPUT"_s, u"x"_s, u"x"_s, u"text"_s);
    const struct {
        const char* name;
        std::function<void(TfrmTitle&)> close;
    } cases[] = {
        {"Save && Close",
         [](TfrmTitle& d) {
             QTest::mouseClick(d.OkButton(), Qt::LeftButton);
         }},
        {"Cancel",
         [](TfrmTitle& d) {
             QTest::mouseClick(d.CancelButton(), Qt::LeftButton);
         }},
        {"Esc",
         [](TfrmTitle& d) {
             QTest::keyClick(&d, Qt::Key_Escape);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Open();
        page->Timer1Timer();
        ASSERT_TRUE(desktop.IsKeptAbove(orders));
        desktop.ClearActions();
        c.close(*dialog);
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(desktop.actions(),
                  (QStringList{u"keepabove %1 off"_s.arg(orders), u"lower %1"_s.arg(orders)}));
        EXPECT_EQ(page->PinnedWindow(), 0u);
    }
}

TEST_F(BrowserControlPageTest, AFailedReadEmptiesTheFieldDetails) {
    const FakeElementPtr qty1 = Element(u"INPUT"_s, {}, u"qty"_s, u"text"_s);
    const FakeElementPtr qty2 = Element(u"INPUT"_s, {}, u"qty"_s, u"text"_s);
    browser.elements = {qty1, qty2};
    browser.focused = qty2;
    Open();
    SetChecked("chkAutoPopulate", true);
    page->Timer1Timer();
    ASSERT_EQ(Labels(), (QStringList{u"qty"_s, {}, u"INPUT"_s, u"text"_s, {}, u"2"_s}));
    dialog->SetCurrentColumn(4);

    browser.detailsFail = true;
    page->Timer1Timer();
    // The five details are emptied; the Number stays and nothing is populated.
    EXPECT_EQ(Labels(), (QStringList{{}, {}, {}, {}, {}, u"2"_s}));
    EXPECT_EQ(GridColumn(4), QStringList(BrowserControlPage::FieldRowCount, QString()));
    EXPECT_EQ(CurrentColumns(), (std::vector<int>{4, 4, 4}));
}

TEST_F(BrowserControlPageTest, TheBrowserIsLeftAloneWithoutItOrWhenNotAllowed) {
    browser.focused = Element(u"INPUT"_s, u"x"_s, u"x"_s, u"text"_s);
    Open(false);
    EXPECT_FALSE(page->findChild<QPushButton*>(u"btnInsertHTMLTag"_s)->isEnabled());
    EXPECT_FALSE(page->Grid()->isEnabled());
    page->Timer1Timer();
    EXPECT_EQ(browser.activePageCalls, 0);
    EXPECT_EQ(Labels(), QStringList(6, QString()));
    EXPECT_EQ(desktop.actions(), QStringList());

    // No driver at all: an empty list and empty labels, and the dialog still saves.
    dialog.reset();
    dialog = std::make_unique<TfrmTitle>(sheet, u"Main"_s);
    page = new BrowserControlPage(nullptr, nullptr);
    page->SetBrowserControlAllowed(true);
    dialog->AddPage(page);
    dialog->show();
    dialog->Pages()->setCurrentWidget(page);
    page->Timer1Timer();
    auto* list = page->findChild<QComboBox*>(u"cmbIEList"_s);
    list->showPopup();
    list->hidePopup();
    EXPECT_EQ(list->count(), 0);
    EXPECT_EQ(Labels(), QStringList(6, QString()));
    dialog->btnOKClick();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
}

TEST_F(BrowserControlPageTest, DialogHeightFollowsTheTab) {
    Open(true, false);
    EXPECT_EQ(dialog->Pages()->currentIndex(), 0);
    EXPECT_EQ(dialog->height(), 387);
    dialog->Pages()->setCurrentWidget(page);
    EXPECT_EQ(dialog->height(), 582);
    EXPECT_EQ(dialog->minimumHeight(), dialog->maximumHeight());
    dialog->Pages()->setCurrentIndex(0);
    EXPECT_EQ(dialog->height(), 387);
}

} // namespace
} // namespace qv
