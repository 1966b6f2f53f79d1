// Tools > Excel Import in the main window: the spreadsheet's cells pasted at the current cell
// through the window's own paste, the clipboard emptied, and the load started after it only in
// macro mode with "Import && Start Load".
#include "MemoryLoadDesktop.h"
#include "MenuItems.h"
#include "ScriptedPrompts.h"
#include "app/TfrmQuorvane.h"
#include "grid/ui/TEditGrid.h"
#include "import/ui/ExcelImportCommand.h"
#include "platform/gui/QtClipboard.h"
#include "platform/memory/MemoryClipboardWatch.h"

#include <QApplication>
#include <QClipboard>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace qv {
namespace {

const QString kTsvc = u"application/x-libreoffice-tsvc"_s;

class ExcelImportWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        state = std::make_shared<test::ScriptedPrompts::State>();
        window = std::make_unique<TfrmQuorvane>(LoadDefaults{},
                                                std::make_unique<test::ScriptedPrompts>(state));
        window->show();
        window->StartUp(QString());
        // The window's paste reads the program's clipboard, so the import writes there too.
        LoadDesktopRec rec = test::MemoryLoadDesktop(u"Target"_s, std::make_unique<QtClipboard>());
        desktop = static_cast<MemoryDesktop*>(rec.desktop.get());
        clock = static_cast<FakeClock*>(rec.clock.get());
        own = desktop->AddWindow(u"Quorvane"_s);
        desktop->SetOwnProcess(own, true);
        desktop->SetForeground(own);
        window->SetLoadDesktop(std::move(rec));
        window->ExcelImport().SetClipboardWatch(&watch);
        // Calc copies its cells (a quoted line break and all) on Ctrl+C while it is in front.
        desktop->SetInputListener([this](const QString& action) {
            if (action == u"down key:C"_s && desktop->IsKeyDown(Key::LeftCtrl) && calc != 0 &&
                desktop->ForegroundWindow() == calc) {
                clock->After(50, [this] {
                    watch.Offer({{kTsvc, "Grüße\t\"two\nlines\"\r\n42\t2026-12-13\r\n"}}, {});
                });
            }
        });
        QApplication::clipboard()->setText(u"before"_s);
    }
    void TearDown() override { window->Load().modified = false; }

    void Import() {
        QAction* item = test::MenuItem(window->menuBar(), {u"&Tools"_s, u"&Excel Import"_s});
        ASSERT_NE(item, nullptr);
        ASSERT_TRUE(item->isEnabled());
        item->trigger();
    }
    SheetModel& Main() { return window->Load().main(); }

    std::shared_ptr<test::ScriptedPrompts::State> state;
    std::unique_ptr<TfrmQuorvane> window;
    MemoryDesktop* desktop = nullptr;
    FakeClock* clock = nullptr;
    MemoryClipboardWatch watch;
    WindowId own = 0;
    WindowId calc = 0;
};

TEST_F(ExcelImportWindowTest, TheSelectedCellsArrivePastedAtTheCurrentCell) {
    calc = desktop->AddWindow(u"Book - LibreOffice Calc"_s, u"libreoffice-calc"_s);
    desktop->RaiseWindow(own);
    window->Sheet(LoadDocument::Main)->setFocus();
    window->Sheet(LoadDocument::Main)->FocusCell(2, 3);
    Import();
    EXPECT_EQ(state->told, QStringList());
    EXPECT_EQ(Main().GetCells(2, 3), u"Grüße"_s);
    EXPECT_EQ(Main().GetCells(3, 3), u"two\r\nlines"_s); // the sheet keeps line breaks as CR LF
    EXPECT_EQ(Main().GetCells(2, 4), u"42"_s);
    EXPECT_EQ(Main().GetCells(3, 4), u"2026-12-13"_s);
    EXPECT_EQ(Main().GetCells(1, 3), QString());
    EXPECT_EQ(desktop->ForegroundWindow(), own);
    EXPECT_EQ(QApplication::clipboard()->text(), QString());
    EXPECT_TRUE(window->Modified());
}

TEST_F(ExcelImportWindowTest, WithoutASpreadsheetTheMessageComesAndNothingChanges) {
    Main().SetCells(1, 1, u"kept"_s);
    window->Load().options.importLoad = 1;
    Import();
    EXPECT_EQ(state->told,
              QStringList{u"Quorvane Error: Excel is not currently running. Please start Excel "
                          u"before using the import function."_s});
    EXPECT_EQ(Main().GetCells(1, 1), u"kept"_s);
    EXPECT_EQ(Main().LastRow(), 1);
    // A failed import starts no load, which would type the sheets as they were.
    EXPECT_EQ(state->asked, QStringList());
    EXPECT_EQ(QApplication::clipboard()->text(), u"before"_s);
}

} // namespace
} // namespace qv
