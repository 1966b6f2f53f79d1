// Forms playback in the main window, driven as a user would: the open flow with the header
// dialog, the drop-list box and its checks, the Source tab, saving and the value list.
#include "Child.h"
#include "ScriptedPrompts.h"
#include "TestEnvironment.h"
#include "app/CellTextBox.h"
#include "app/FormsPlaybackView.h"
#include "app/TfrmQuorvane.h"
#include "core/TextFile.h"
#include "forms/ui/TfrmHeader.h"
#include "forms/ui/TfrmLOV.h"
#include "grid/ui/TEditGrid.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <deque>
#include <functional>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace qv {
namespace {

using test::ScriptedPrompts;

// Acts on the next modal dialog of type Dialog as soon as it is shown.
template <class Dialog>
class ModalAnswer {
public:
    explicit ModalAnswer(std::function<void(Dialog*)> act) : act_(std::move(act)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget())) {
                timer_.stop();
                ++shown;
                act_(dialog);
            }
        });
        timer_.start(5);
    }
    int shown = 0;

private:
    std::function<void(Dialog*)> act_;
    QTimer timer_;
};

const QString kDropListMessage =
    u"Quorvane Error: The data entered is not valid for the drop list."_s;
const QString kPasteMessage =
    u"Quorvane Error: One or more cells contained data that is not valid for the relevant drop "
    u"list. Please re-enter the invalid data."_s;

// Main sheet columns of the purchase order recording when its lines repeat.
constexpr int kItemCol = 1;
constexpr int kPriceCol = 3;
constexpr int kTaxableCol = 4;

class FormsPlaybackTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = test::MakeTempFolder(u"forms-window"_s);
        dropLists = folder + u"/droplists.dat"_s;
        WriteTextFileLines(dropLists, {}); // as installed
        QFile::copy(QStringLiteral(QUORVANE_FORMS_DATA "/po_three_lines.frp"), Recording());
        state = std::make_shared<ScriptedPrompts::State>();
        LoadDefaults defaults;
        defaults.options.fontName = u"Sans Serif"_s;
        defaults.options.fontSize = u"9"_s;
        defaults.options.charSet = u"AL32UTF8"_s;
        window = std::make_unique<TfrmQuorvane>(defaults, std::make_unique<ScriptedPrompts>(state));
        test::Child<FormsPlaybackView>(window.get(), QString())
            ->SetDropListFile({dropLists, dropLists});
        window->resize(1000, 700);
        window->show();
        window->StartUp(QString());
        QApplication::processEvents();
    }
    void TearDown() override { window->Load().modified = false; }

    QString Recording() const { return folder + u"/po_three_lines.frp"_s; }
    SheetModel& Main() { return window->Load().main(); }
    SheetModel& Header() { return window->Load().header(); }
    TEditGrid* MainGrid() { return window->Sheet(LoadDocument::Main); }
    QComboBox* Box() {
        return test::Child<FormsPlaybackView>(window.get(), QString())->DropListBox();
    }
    QTabWidget* Tabs() { return window->findChild<QTabWidget*>(); }
    QAction* ShowHideGrids() {
        for (QAction* action : window->findChildren<QAction*>()) {
            if (action->text() == u"Show / Hide Grids"_s) {
                return action;
            }
        }
        return nullptr;
    }
    int SourceTab() {
        return Tabs()->indexOf(
            test::Child<FormsPlaybackView>(window.get(), QString())->SourcePage());
    }

    // File > Open on the recording, choosing item number .. taxable flag as the repeating lines.
    void OpenRecording() {
        ModalAnswer<TfrmHeader> header([](TfrmHeader* dialog) {
            dialog->cmbFirst->setCurrentIndex(7);
            dialog->cmbLast->setCurrentIndex(10);
            QTest::mouseClick(dialog->btnOK, Qt::LeftButton);
        });
        state->files = {UserPrompts::FileChoice{Recording(), 4}};
        window->OpenLoadFile();
        ASSERT_EQ(header.shown, 1);
        // The keyboard goes back to the window once the dialog is gone.
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        ASSERT_EQ(window->Load().mode, LoadMode::FormsPlayback);
    }
    void TypeInto(TEditGrid* grid, int col, int row, const QString& text) {
        grid->setFocus();
        grid->FocusCell(col, row);
        for (const QChar c : text) {
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    }
    QStringList BoxItems() {
        QStringList items;
        for (int i = 0; i < Box()->count(); ++i) {
            items << Box()->itemText(i);
        }
        return items;
    }
    int HeaderColumn(const QString& title) {
        for (int col = 1; col <= Header().LastCol(); ++col) {
            if (Header().GetCells(col, 0) == title) {
                return col;
            }
        }
        return -1;
    }

    QString folder;
    QString dropLists;
    std::shared_ptr<ScriptedPrompts::State> state;
    std::unique_ptr<TfrmQuorvane> window;
};

TEST_F(FormsPlaybackTest, OpeningARecordingAsksForTheRepeatingSectionAndFillsBothSheets) {
    OpenRecording();
    EXPECT_TRUE(state->told.isEmpty()) << state->told.join(u'\n').toStdString();
    EXPECT_EQ(window->windowTitle(), u"Quorvane "_s + Recording());

    EXPECT_TRUE(window->Sheet(LoadDocument::Header)->isVisible());
    EXPECT_EQ(Header().GetCells(HeaderColumn(u"vendor name"_s), 1), u"Advanced Network Devices"_s);
    EXPECT_EQ(Header().GetCells(HeaderColumn(u"comments"_s), 1), u"Office \"supplies\"\r\nQ3"_s);
    EXPECT_EQ(Header().BlankCols(), 0);

    EXPECT_EQ(Main().LastRow(), 3);
    EXPECT_EQ(Main().LastCol(), 4);
    EXPECT_EQ(Main().GetCells(kItemCol, 0), u"item number"_s);
    const QStringList items{Main().GetCells(kItemCol, 1), Main().GetCells(kItemCol, 2),
                            Main().GetCells(kItemCol, 3)};
    EXPECT_EQ(items, (QStringList{u"CM13139"_s, u"CM13140"_s, u"CM13141"_s}));
    EXPECT_EQ(Main().GetCells(kTaxableCol, 2), u"N"_s);

    // The mode's commands: the Source tab appears, the sheets cannot be shown or hidden, and
    // the values seen for the clicked fields are remembered.
    EXPECT_TRUE(Tabs()->isTabVisible(SourceTab()));
    EXPECT_FALSE(Box()->isVisible());
    const QStringList remembered = *ReadTextFileLines(dropLists);
    EXPECT_TRUE(remembered.contains(u"POXPOEPO:PO_LINES.TAXABLE_FLAG=N"_s));
    EXPECT_TRUE(remembered.contains(u"POXPOEPO:PO_LINES.TAXABLE_FLAG=Y"_s));
    EXPECT_FALSE(window->Modified());
}

TEST_F(FormsPlaybackTest, RecordingMessagesAreTheWindowsMessageBoxes) {
    const QString records = u"VALUE F B X 1 \"a\"\nKEY Next_record\nVALUE F B X 2 \"b\"\n"
                            u"KEY Commit\nMENU MAGIC MAGIC QUIT\n"_s;
    struct Case {
        const char* what;
        QString text;
        int dialogs;
        QStringList told;
        LoadMode mode;
    } const cases[] = {
        {"a version never tried",
         u"# Forms 7.0 Event File\n##FIRSTVALUE=1\n##LASTVALUE=1\n"_s + records,
         0,
         {u"Quorvane Warning: This version of Quorvane has not been tested with Oracle Forms 7.0 "
          u"Event Files."_s},
         LoadMode::FormsPlayback},
        {"no value to repeat",
         u"# Forms 6.0 Event File\nKEY Commit\nMENU MAGIC MAGIC QUIT\n"_s,
         1,
         {u"Quorvane Error: This file cannot be processed by Quorvane.\nPlease check the file was "
          u"recorded as required by Quorvane."_s},
         LoadMode::Macro},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        state->told.clear();
        const QString path = folder + u"/case.frp"_s;
        QFile::remove(path);
        WriteTextFileLines(path, c.text.split(u'\n'));
        ModalAnswer<TfrmHeader> header([](TfrmHeader* dialog) { dialog->accept(); });
        window->OpenLoadFile(path);
        EXPECT_EQ(header.shown, c.dialogs);
        EXPECT_EQ(state->told, c.told);
        EXPECT_EQ(window->Load().mode, c.mode);
        EXPECT_EQ(Tabs()->isTabVisible(SourceTab()), c.mode == LoadMode::FormsPlayback);
        EXPECT_EQ(Main().LastRow(), c.mode == LoadMode::FormsPlayback ? 2 : 0);
    }
}

TEST_F(FormsPlaybackTest, ModeSwitchesTheSourceTabAndReadsTheDropLists) {
    WriteTextFileLines(dropLists, {u"F:B.FLAG=N"_s, u"F:B.FLAG=Y"_s});
    ASSERT_TRUE(window->NewLoad(LoadMode::FormsPlayback));
    EXPECT_EQ(window->Load().forms.DropListEntries,
              (QStringList{u"F:B.FLAG=N"_s, u"F:B.FLAG=Y"_s}));
    EXPECT_TRUE(Tabs()->isTabVisible(SourceTab()));
    ASSERT_NE(ShowHideGrids(), nullptr);
    EXPECT_FALSE(ShowHideGrids()->isEnabled());
    EXPECT_TRUE(state->told.isEmpty());

    Tabs()->setCurrentIndex(SourceTab());
    ASSERT_TRUE(window->NewLoad(LoadMode::Macro));
    EXPECT_FALSE(Tabs()->isTabVisible(SourceTab()));
    EXPECT_EQ(Tabs()->currentIndex(), 0);
    EXPECT_TRUE(ShowHideGrids()->isEnabled());

    // Without the file the load starts with no remembered values, after saying so.
    QFile::remove(dropLists);
    ASSERT_TRUE(window->NewLoad(LoadMode::FormsPlayback));
    EXPECT_TRUE(window->Load().forms.DropListEntries.isEmpty());
    EXPECT_EQ(state->told,
              QStringList{u"Quorvane Error: Failed to open the droplists.dat file - no "
                          u"droplist data loaded."_s});
}

TEST_F(FormsPlaybackTest, DropListBoxStandsOverTheCellOfADropListColumn) {
    OpenRecording();
    TEditGrid* grid = MainGrid();
    grid->setFocus();
    grid->FocusCell(kTaxableCol, 2);
    ASSERT_TRUE(Box()->isVisible());
    EXPECT_EQ(Box()->parentWidget(), grid->viewport());
    const QRect cell = grid->CellRect(kTaxableCol, 2);
    EXPECT_EQ(Box()->geometry(), QRect(cell.topLeft(), QSize(cell.width() + 5, cell.height())));
    EXPECT_EQ(BoxItems(), (QStringList{u"N"_s, u"Y"_s}));
    EXPECT_EQ(Box()->currentText(), u"N"_s);

    // Choosing with the keyboard puts the value into the cell and the cell text box.
    Box()->setFocus();
    QTest::keyClick(Box(), Qt::Key_Down);
    EXPECT_EQ(Main().GetCells(kTaxableCol, 2), u"Y"_s);
    EXPECT_EQ(test::Child<CellTextBox>(window.get(), u"txtCellText"_s)->text(), u"Y"_s);
    EXPECT_TRUE(window->Modified());

    // Other columns have no box; a column resize follows the cell; scrolling hides it.
    grid->FocusCell(kItemCol, 2);
    EXPECT_FALSE(Box()->isVisible());
    grid->FocusCell(kTaxableCol, 1);
    ASSERT_TRUE(Box()->isVisible());
    EXPECT_EQ(Box()->currentText(), u"Y"_s);
    Main().SetColWidths(kTaxableCol, 120);
    Main().ColumnResized();
    EXPECT_EQ(Box()->width(), grid->CellRect(kTaxableCol, 1).width() + 5);
    EXPECT_EQ(grid->CellRect(kTaxableCol, 1).width(), 120);
    grid->SetTopRow(2);
    EXPECT_FALSE(Box()->isVisible());

    // The header sheet's clicked field has a box of its own values.
    TEditGrid* header = window->Sheet(LoadDocument::Header);
    header->setFocus();
    header->FocusCell(HeaderColumn(u"approval required flag"_s), 1);
    ASSERT_TRUE(Box()->isVisible());
    EXPECT_EQ(Box()->parentWidget(), header->viewport());
    EXPECT_EQ(BoxItems(), QStringList{u"Y"_s});

    // A new load hides it.
    window->Load().modified = false;
    ASSERT_TRUE(window->NewLoad());
    EXPECT_FALSE(Box()->isVisible());
}

TEST_F(FormsPlaybackTest, TypedValuesOfDropListColumnsAreCheckedWhenTheCellIsLeft) {
    OpenRecording();
    struct Case {
        const char* what;
        int col;
        QString typed;
        QString kept;
        bool refused;
    } const cases[] = {
        {"a value never recorded", kTaxableCol, u"X"_s, QString(), true},
        {"a recorded value", kTaxableCol, u"N"_s, u"N"_s, false},
        {"any text in a column without a list", kPriceCol, u"X"_s, u"X"_s, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        state->told.clear();
        TypeInto(MainGrid(), c.col, 2, c.typed);
        EXPECT_EQ(Main().GetCells(c.col, 2), c.kept);
        EXPECT_EQ(state->told, c.refused ? QStringList{kDropListMessage} : QStringList());
        // Refused: the cell is current again, with its box; otherwise Enter went one row down.
        const CellPos expected{c.col, c.refused ? 2 : 3};
        EXPECT_EQ(Main().Current(), expected);
        EXPECT_EQ(Box()->isVisible(), c.col == kTaxableCol);
    }
}

TEST_F(FormsPlaybackTest, PasteAndFillEmptyInvalidDropListCellsWithOneMessage) {
    OpenRecording();
    TEditGrid* grid = MainGrid();
    QGuiApplication::clipboard()->setText(u"1.00\tY\r\n2.00\tX\r\n"_s);
    grid->setFocus();
    grid->FocusCell(kPriceCol, 1);
    window->PasteCommand();
    EXPECT_EQ(state->told, QStringList{kPasteMessage});
    EXPECT_EQ(Main().GetCells(kPriceCol, 2), u"2.00"_s);
    EXPECT_EQ(Main().GetCells(kTaxableCol, 1), u"Y"_s);
    EXPECT_TRUE(Main().IsCellEmpty(kTaxableCol, 2));

    // Valid values paste without a word.
    state->told.clear();
    QGuiApplication::clipboard()->setText(u"N\r\nY\r\n"_s);
    grid->FocusCell(kTaxableCol, 2);
    window->PasteCommand();
    EXPECT_TRUE(state->told.isEmpty());
    EXPECT_EQ(Main().GetCells(kTaxableCol, 3), u"Y"_s);

    // Fill Right copies the price into the flag column, which refuses it.
    QAction* fillRight = nullptr;
    for (QAction* action : window->findChildren<QAction*>()) {
        if (action->text() == u"&Right"_s) {
            fillRight = action;
        }
    }
    ASSERT_NE(fillRight, nullptr);
    Main().SetSelection({kPriceCol, 1}, {kTaxableCol, 3});
    fillRight->trigger();
    EXPECT_EQ(state->told, QStringList{kPasteMessage});
    for (int row = 1; row <= 3; ++row) {
        EXPECT_TRUE(Main().IsCellEmpty(kTaxableCol, row)) << row;
    }
}

TEST_F(FormsPlaybackTest, SourceTabShowsThePlaybackTextOfTheSheets) {
    OpenRecording();
    QPlainTextEdit* source = test::Child<FormsPlaybackView>(window.get(), QString())->SourceBox();
    EXPECT_TRUE(source->isReadOnly());
    Tabs()->setCurrentIndex(SourceTab());
    const QStringList lines = source->toPlainText().split(u'\n');
    ASSERT_GT(lines.size(), 15);
    EXPECT_EQ(lines[0], u"# Forms 6.0 Event File"_s);
    EXPECT_TRUE(lines.contains(u"##FIRSTVALUE=8"_s));
    EXPECT_TRUE(lines.contains(u"VALUE POXPOEPO PO_LINES ITEM_NUMBER 3 \"CM13141\""_s));

    // Shown again, it follows the sheets.
    Tabs()->setCurrentIndex(0);
    Main().SetCells(kItemCol, 3, u"CM20000"_s);
    Tabs()->setCurrentIndex(SourceTab());
    EXPECT_TRUE(
        source->toPlainText().contains(u"VALUE POXPOEPO PO_LINES ITEM_NUMBER 3 \"CM20000\""_s));
    EXPECT_FALSE(source->toPlainText().contains(u"CM13141"_s));
}

TEST_F(FormsPlaybackTest, SaveWritesAPlaybackFileThatReopensWithoutTheDialog) {
    OpenRecording();
    Main().SetCells(kItemCol, 2, u"CM99999"_s);
    state->files = {UserPrompts::FileChoice{folder + u"/copy"_s, 1}};
    ASSERT_TRUE(window->SaveLoadFile(true));
    EXPECT_EQ(state->saveFilters, QStringList{u"Forms Playback Files (*.frp)"_s});
    const QString copy = folder + u"/copy.frp"_s;
    EXPECT_EQ(window->Load().currentFile, copy);
    EXPECT_EQ(window->windowTitle(), u"Quorvane "_s + copy);
    EXPECT_FALSE(window->Modified());
    EXPECT_EQ(window->Recent().At(0), copy);

    ASSERT_TRUE(window->NewLoad());
    ModalAnswer<TfrmHeader> header([](TfrmHeader* dialog) { dialog->accept(); });
    window->OpenLoadFile(copy);
    EXPECT_EQ(header.shown, 0);
    EXPECT_TRUE(state->told.isEmpty()) << state->told.join(u'\n').toStdString();
    EXPECT_EQ(window->Load().mode, LoadMode::FormsPlayback);
    EXPECT_EQ(Main().LastRow(), 3);
    EXPECT_EQ(Main().GetCells(kItemCol, 2), u"CM99999"_s);
    EXPECT_EQ(Main().GetCells(kTaxableCol, 2), u"N"_s);
}

TEST_F(FormsPlaybackTest, SavingBrokenRulesAsksFirst) {
    OpenRecording();
    ValidationRule whole;
    whole.DataType = DataTypeCode::Numeric;
    whole.DataFormat = DataFormatCode::Whole;
    Main().SetValidationRule(kPriceCol, whole);
    Main().SetCells(kPriceCol, 1, u"abc"_s);
    ASSERT_GT(Main().InvalidCells(), 0);
    const QString breach =
        u"Quorvane Warning: Data is in breach of validation rules. Do you wish to continue?"_s;
    const QByteArray before = [&] {
        QFile file(Recording());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();

    // No: nothing is written and no file dialog shows.
    state->answers = {QMessageBox::No};
    EXPECT_FALSE(window->SaveLoadFile(false));
    EXPECT_EQ(state->asked, QStringList{breach});

    // Yes, and Yes again to the writer's own question: the file is written.
    state->asked.clear();
    state->answers = {QMessageBox::Yes, QMessageBox::Yes};
    EXPECT_TRUE(window->SaveLoadFile(false));
    ASSERT_EQ(state->asked.size(), 2);
    EXPECT_EQ(state->asked[0], breach);
    QFile file(Recording());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray after = file.readAll();
    EXPECT_NE(after, before);
    EXPECT_TRUE(after.contains("\"abc\""));
}

TEST_F(FormsPlaybackTest, CharacterSetThatCannotHoldAValueWarnsAfterWriting) {
    OpenRecording();
    window->Load().options.charSet = u"WE8MSWIN1252"_s;
    Main().SetCells(kItemCol, 1, u"\u6F22"_s);
    ASSERT_TRUE(window->SaveLoadFile(false));
    EXPECT_EQ(state->told,
              QStringList{u"Quorvane Warning: Your character set does not fully support this load "
                          u"and some characters will not display correctly in Oracle. Check the "
                          u"character set is correct on the Quorvane Options window and that your "
                          u"Oracle system supports this data."_s});
    EXPECT_TRUE(QFile::exists(Recording()));

    state->told.clear();
    window->Load().options.charSet = u"AL32UTF8"_s;
    window->SetModified(true);
    ASSERT_TRUE(window->SaveLoadFile(false));
    EXPECT_TRUE(state->told.isEmpty());
}

TEST_F(FormsPlaybackTest, ValueListDialogReturnsTheChosenValue) {
    const QStringList values{u"Vision Operations"_s, u"Vision Services"_s, u"Acme Corp"_s};
    {
        ModalAnswer<TfrmLOV> lov([](TfrmLOV* dialog) {
            EXPECT_EQ(dialog->windowTitle(), u"Responsibility"_s);
            EXPECT_EQ(dialog->lstValues->item(0)->text(), u"Acme Corp"_s);
            QTest::keyClicks(dialog->txtFilter, u"Serv"_s);
            QTest::keyClick(dialog->txtFilter, Qt::Key_Return);
        });
        const auto choice = test::Child<FormsPlaybackView>(window.get(), QString())
                                ->SelectValue(u"Responsibility"_s, values);
        EXPECT_EQ(lov.shown, 1);
        EXPECT_TRUE(choice.ok);
        EXPECT_EQ(choice.value, u"Vision Services"_s);
    }
    {
        // OK without a choice is refused with a reminder; Cancel gives nothing.
        ModalAnswer<TfrmLOV> lov([](TfrmLOV* dialog) {
            QTest::mouseClick(dialog->btnOK, Qt::LeftButton);
            EXPECT_TRUE(dialog->isVisible());
            QTest::mouseClick(dialog->btnCancel, Qt::LeftButton);
        });
        const auto choice = test::Child<FormsPlaybackView>(window.get(), QString())
                                ->SelectValue(u"Responsibility"_s, values);
        EXPECT_FALSE(choice.ok);
        EXPECT_TRUE(choice.value.isEmpty());
        EXPECT_EQ(state->told, QStringList{u"Responsibility: Please select a value"_s});
    }
}

} // namespace
} // namespace qv
