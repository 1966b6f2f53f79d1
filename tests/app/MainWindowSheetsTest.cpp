#include "ScriptedPrompts.h"
#include "app/TfrmQuorvane.h"
#include "grid/ui/TEditGrid.h"

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace qv {
namespace {

// How the main window sets up its three sheets.
class MainWindowSheetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = std::make_unique<TfrmQuorvane>(LoadDefaults{},
                                                std::make_unique<test::ScriptedPrompts>(state));
        window->show();
        window->StartUp(QString());
        QApplication::processEvents();
    }
    void TearDown() override { window->Load().modified = false; }

    std::shared_ptr<test::ScriptedPrompts::State> state =
        std::make_shared<test::ScriptedPrompts::State>();
    std::unique_ptr<TfrmQuorvane> window;
};

TEST_F(MainWindowSheetsTest, TheTitlesOfTheSelectionAreHighlightedInEverySheet) {
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(window->Sheet(i)->Model().FixedCellHighlight) << i;
    }
    TEditGrid* grid = window->Sheet(LoadDocument::Main);
    grid->FocusCell(2, 3);
    const QImage image = grid->viewport()->grab().toImage();
    const QRect title = grid->CellRect(2, 0);
    const QColor bottom = image.pixelColor(title.left() + 2, title.bottom());
    EXPECT_GT(bottom.red(), 240);
    EXPECT_LT(bottom.blue(), 25); // orange, not the plain titles' blue-grey
}

TEST_F(MainWindowSheetsTest, TheRowNumberColumnFitsTheCornerTitlesAndTheLargestRowNumber) {
    window->Load().main().SetCells(1, 123456, u"x"_s);
    const auto check = [&](int size) {
        for (int i = 0; i < 3; ++i) {
            const TEditGrid* grid = window->Sheet(i);
            const SheetModel& sheet = grid->Model();
            QFont bold = grid->font();
            bold.setBold(true); // the numbers of selected rows are drawn bold
            const QFontMetrics plain(grid->font());
            const QFontMetrics numbers(bold);
            int needed = numbers.horizontalAdvance(QString::number(sheet.RowCount() - 1));
            for (const QString& corner : {u"Header Load"_s, u"Main Load"_s, u"Footer Load"_s}) {
                needed = std::max(needed, plain.horizontalAdvance(corner));
            }
            // The text starts 2 pixels in from the cell's left edge.
            EXPECT_GE(sheet.ColWidths(0), needed + 4) << "sheet " << i << ", size " << size;
        }
    };
    for (const int size : {9, 16, 28}) {
        window->Load().options.fontSize = QString::number(size);
        ASSERT_TRUE(window->ApplyFontOptions());
        check(size);
    }
    // A new load puts the column widths back to their defaults, and the column fits again.
    window->SetModified(false);
    ASSERT_TRUE(window->NewLoad());
    check(28);
}

} // namespace
} // namespace qv
