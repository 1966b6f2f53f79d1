#include "ScriptedPrompts.h"
#include "app/TfrmQuorvane.h"
#include "grid/ui/TEditGrid.h"

#include <QApplication>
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

} // namespace
} // namespace qv
