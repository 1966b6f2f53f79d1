#include "Child.h"
#include "ScriptedPrompts.h"
#include "TestEnvironment.h"
#include "app/CellTextBox.h"
#include "app/TfrmQuorvane.h"
#include "core/TextFile.h"
#include "grid/ui/TEditGrid.h"
#include "macro/CellKindAids.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace qv {
namespace {

// Option colours keep red in the low byte.
constexpr int kRed = 0x0000FF;
constexpr int kGreen = 0x00FF00;
constexpr int kBlue = 0xFF0000;

class CellKindsWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        LoadDefaults defaults;
        defaults.commands = CommandTable::fromLines(
            {u"Command\tForms\tWeb\tDescription"_s, u"*SAVE\t^s\t{ENTER}\tsave"_s});
        // Every question is answered No; imports are comma-delimited.
        script->otherAnswers = QMessageBox::No;
        script->delimiter = u","_s;
        window = std::make_unique<TfrmQuorvane>(std::move(defaults),
                                                std::make_unique<test::ScriptedPrompts>(script));
        window->show();
        window->StartUp(QString());
        QApplication::processEvents();
    }
    void TearDown() override { window->Load().modified = false; }

    SheetModel& Main() { return window->Load().main(); }
    TEditGrid* MainGrid() { return window->Sheet(LoadDocument::Main); }
    void SetColours(int data, int command, int keystroke) {
        OptionsRec& o = window->Load().options;
        o.dataColour = data;
        o.commandColour = command;
        o.keystrokeColour = keystroke;
    }
    // Types into the main sheet's cell as a user does: click, type, Enter.
    void TypeInto(int col, int row, const QString& text) {
        TEditGrid* grid = MainGrid();
        grid->FocusCell(col, row);
        grid->setFocus();
        QTest::keyClicks(grid, text.left(1));
        ASSERT_NE(grid->CellEditor(), nullptr);
        QTest::keyClicks(grid->CellEditor(), text.mid(1));
        QTest::keyClick(grid->CellEditor(), Qt::Key_Return);
    }
    void ClickCell(int col, int row) {
        TEditGrid* grid = MainGrid();
        const QRect rect = grid->CellRect(col, row);
        ASSERT_FALSE(rect.isEmpty()) << col << "," << row;
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, rect.center());
    }
    // The colour painted near the bottom-right corner of a cell, away from its text.
    QColor PaintedColour(int col, int row) {
        TEditGrid* grid = MainGrid();
        const QRect rect = grid->CellRect(col, row);
        const QImage image = grid->viewport()->grab().toImage();
        return image.pixelColor(rect.right() - 3, rect.bottom() - 3);
    }

    std::shared_ptr<test::ScriptedPrompts::State> script =
        std::make_shared<test::ScriptedPrompts::State>();
    std::unique_ptr<TfrmQuorvane> window;
};

TEST_F(CellKindsWindowTest, SheetsColourDataCommandAndKeystrokeCells) {
    const struct {
        const char* what;
        bool pasteLoad;
        QString text;
        QColor expected;
    } cases[] = {
        {"data with copy and paste", true, u"abc"_s, Qt::red},
        {"a user command", true, u"*save"_s, Qt::green},
        {"a built-in command", true, u"*SL(2)"_s, Qt::green},
        {"keystrokes with copy and paste", true, u"\\abc"_s, Qt::blue},
        {"a literal backslash pastes as data", true, u"\\\\abc"_s, Qt::red},
        {"keystrokes by default", false, u"abc"_s, Qt::blue},
        {"data under keystrokes", false, u"\\abc"_s, Qt::red},
        {"a blank cell with copy and paste", true, QString(), Qt::white},
        {"a comment", true, u"#note"_s, Qt::white},
    };
    SetColours(kRed, kGreen, kBlue);
    window->Load().options.cellComment = u"#"_s;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        window->Load().options.pasteLoad = c.pasteLoad;
        // Row 1 gives the extent; the cell under test is (2, 2), neither current nor selected.
        Main().SetCells(3, 3, u"extent"_s);
        Main().SetCells(2, 2, c.text);
        MainGrid()->FocusCell(1, 1);
        EXPECT_EQ(MainGrid()->OnCellColour(2, 2), c.expected);
        EXPECT_EQ(PaintedColour(2, 2), c.expected);
    }
    // Beyond the data extent a cell is unused, whatever the method says about empty cells.
    window->Load().options.pasteLoad = false;
    EXPECT_EQ(MainGrid()->OnCellColour(5, 5), QColor(Qt::white));
    // Every sheet asks, not only the main one.
    window->Load().header().SetCells(1, 1, u"*SAVE"_s);
    EXPECT_EQ(window->Sheet(LoadDocument::Header)->OnCellColour(1, 1), QColor(Qt::green));
}

TEST_F(CellKindsWindowTest, NoColoursInFormsPlaybackOrWithWhiteOptions) {
    Main().SetCells(1, 1, u"abc"_s);
    Main().SetCells(2, 1, u"*SAVE"_s);
    Main().SetCells(3, 1, u"\\k"_s);
    Main().SetCells(4, 4, u"x"_s);
    EXPECT_EQ(MainGrid()->OnCellColour(1, 1), QColor(Qt::white)) << "white by default";

    window->Load().modified = false;
    ASSERT_TRUE(window->NewLoad(LoadMode::FormsPlayback));
    SetColours(kRed, kGreen, kBlue);
    Main().SetCells(1, 1, u"abc"_s);
    Main().SetCells(2, 1, u"*SAVE"_s);
    Main().SetCells(3, 1, u"\\k"_s);
    for (int col = 1; col <= 3; ++col) {
        EXPECT_EQ(MainGrid()->OnCellColour(col, 1), QColor(Qt::white)) << col;
    }
}

TEST_F(CellKindsWindowTest, OptionColoursKeepRedInTheLowByte) {
    EXPECT_EQ(OptionColour(0x123456), QColor(0x56, 0x34, 0x12));
    EXPECT_EQ(OptionColour(16777215), QColor(Qt::white));
}

TEST_F(CellKindsWindowTest, EditingTheFirstRowTitlesTheColumn) {
    Main().SetCells(4, 0, u"Amount"_s);
    TypeInto(1, 1, u"*save"_s);
    TypeInto(2, 1, u"abc"_s);
    TypeInto(3, 1, u"\\k"_s);
    TypeInto(4, 1, u"*SAVE"_s);
    TypeInto(5, 2, u"*SAVE"_s);
    EXPECT_EQ(Main().GetCells(1, 0), u"*save");
    EXPECT_EQ(Main().GetCells(2, 0), u"Data");
    EXPECT_EQ(Main().GetCells(3, 0), u"Keystrokes");
    EXPECT_EQ(Main().GetCells(4, 0), u"Amount") << "a typed title stays";
    EXPECT_EQ(Main().GetCells(5, 0), u"") << "only the first data row names the column";

    // A command title gives way when the first row no longer holds a command.
    TypeInto(1, 1, u"plain"_s);
    EXPECT_EQ(Main().GetCells(1, 0), u"Data");

    // The cell text box edits the current cell as well.
    MainGrid()->FocusCell(6, 1);
    CellTextBox* box = test::Child<CellTextBox>(window.get(), u"txtCellText"_s);
    box->setFocus();
    QTest::keyClicks(box, u"*SL(1)"_s);
    EXPECT_EQ(Main().GetCells(6, 1), u"*SL(1)");
    EXPECT_EQ(Main().GetCells(6, 0), u"*SL(1)");

    // Forms playback titles name the recorded fields and are never derived.
    window->Load().modified = false;
    ASSERT_TRUE(window->NewLoad(LoadMode::FormsPlayback));
    Main().SetCells(1, 0, u"Data"_s);
    TypeInto(1, 1, u"*SAVE"_s);
    EXPECT_EQ(Main().GetCells(1, 1), u"*SAVE");
    EXPECT_EQ(Main().GetCells(1, 0), u"Data");
}

TEST_F(CellKindsWindowTest, TitlesFollowTheLoadMethodAndFitWhenAsked) {
    window->Load().options.pasteLoad = false;
    window->Load().options.titleSize = true;
    TypeInto(1, 1, u"abc"_s);
    TypeInto(2, 1, u"\\abc"_s);
    EXPECT_EQ(Main().GetCells(1, 0), u"Keystrokes");
    EXPECT_EQ(Main().GetCells(2, 0), u"Data");

    TypeInto(3, 1, u"*CW(A very long target window title)"_s);
    EXPECT_GT(Main().ColWidths(3), 64) << "the column fits its long title";
}

TEST_F(CellKindsWindowTest, PasteAndImportTitleTheirColumns) {
    MainGrid()->FocusCell(1, 1);
    MainGrid()->setFocus();
    QApplication::clipboard()->setText(u"*SAVE\tabc\t\\k\r\nx\ty\tz\r\n"_s);
    window->PasteCommand();
    EXPECT_EQ(Main().GetCells(1, 0), u"*SAVE");
    EXPECT_EQ(Main().GetCells(2, 0), u"Data");
    EXPECT_EQ(Main().GetCells(3, 0), u"Keystrokes");

    // A paste below the first row leaves the titles alone.
    Main().SetCells(1, 0, QString());
    MainGrid()->FocusCell(1, 5);
    window->PasteCommand();
    EXPECT_EQ(Main().GetCells(1, 0), u"");

    const QString folder = test::MakeTempFolder(u"import"_s);
    const QString importPath = folder + u"/rows.csv"_s;
    ASSERT_TRUE(WriteTextFileLines(importPath, {u"\\tab,*SAVE"_s, u"1,2"_s}));
    script->files = {UserPrompts::FileChoice{importPath, 1}};
    window->ImportData();
    EXPECT_EQ(Main().GetCells(1, 1), u"\\tab");
    EXPECT_EQ(Main().GetCells(1, 0), u"Keystrokes");
    EXPECT_EQ(Main().GetCells(2, 0), u"*SAVE");
}

TEST_F(CellKindsWindowTest, ClickingABlankCellInsertsTheColumnCommand) {
    TypeInto(1, 1, u"*SAVE"_s);
    TypeInto(2, 1, u"abc"_s);
    Main().SetCells(2, 4, u"last"_s); // the data extent reaches row 4
    Main().SetCells(1, 3, u"kept"_s);
    window->Load().modified = false;

    ClickCell(1, 2);
    EXPECT_EQ(Main().GetCells(1, 2), u"*SAVE");
    EXPECT_TRUE(window->Modified());
    EXPECT_EQ(test::Child<CellTextBox>(window.get(), u"txtCellText"_s)->text(), u"*SAVE");
    ClickCell(1, 3);
    EXPECT_EQ(Main().GetCells(1, 3), u"kept") << "a filled cell stays";
    ClickCell(2, 2);
    EXPECT_EQ(Main().GetCells(2, 2), u"") << "a Data column inserts nothing";
    ClickCell(1, 6);
    EXPECT_EQ(Main().GetCells(1, 6), u"") << "beyond the last row";

    // With Auto Insert Commands off nothing is inserted.
    window->Load().options.autoInsert = false;
    ClickCell(1, 4);
    EXPECT_EQ(Main().GetCells(1, 4), u"");

    // Nor in a forms playback load.
    window->Load().modified = false;
    ASSERT_TRUE(window->NewLoad(LoadMode::FormsPlayback));
    Main().SetCells(1, 0, u"*SAVE"_s);
    Main().SetCells(2, 3, u"x"_s);
    ClickCell(1, 2);
    EXPECT_EQ(Main().GetCells(1, 2), u"");
}

} // namespace
} // namespace qv
