#include "forms/DropLists.h"

#include "FormsTestSupport.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace qv {
namespace {

FormsState CheckBoxState() {
    FormsState s;
    AddDropListEntry(s.DropListEntries, u"PO:LINES.TAX=Y"_s);
    AddDropListEntry(s.DropListEntries, u"PO:LINES.TAX=N"_s);
    AddDropListEntry(s.DropListEntries, u"PO:LINES.TAX_CODE=VAT"_s);
    AddDropListEntry(s.DropListEntries, u"po:lines.tax=y"_s); // a repeat in another case
    s.ColumnFields.insert(u"Main2"_s, u"PO:LINES.TAX"_s);
    s.ColumnFields.insert(u"Main3"_s, u"PO:LINES.TAX_CODE"_s);
    return s;
}

TEST(DropLists, SortedWithoutRepeats) {
    const FormsState s = CheckBoxState();
    EXPECT_EQ(s.DropListEntries,
              (QStringList{u"PO:LINES.TAX=N"_s, u"PO:LINES.TAX=Y"_s, u"PO:LINES.TAX_CODE=VAT"_s}));
    // A field whose name begins another field's offers only its own values.
    EXPECT_EQ(DropListValues(s, u"Main2"_s), (QStringList{u"N"_s, u"Y"_s}));
    EXPECT_EQ(DropListValues(s, u"Main3"_s), QStringList{u"VAT"_s});
    EXPECT_TRUE(DropListValues(s, u"Main1"_s).isEmpty());
    EXPECT_EQ(DropListColumnName(LoadDocument::Header, 3), u"Hdr3"_s);
    EXPECT_EQ(DropListColumnName(LoadDocument::Main, 2), u"Main2"_s);
    EXPECT_EQ(DropListColumnName(LoadDocument::Footer, 2), QString());
}

TEST(DropLists, FileReadAndWrite) {
    FormsState s = CheckBoxState();
    const DropListFile file = test::FreshDropLists(u"dl"_s, std::nullopt);
    // A missing file: the message, an empty list.
    EXPECT_EQ(LoadDropLists(s, file), DropListReadFailedMessage());
    EXPECT_TRUE(s.DropListEntries.isEmpty());

    s = CheckBoxState();
    ASSERT_FALSE(SaveDropLists(s, file));
    FormsState loaded;
    ASSERT_FALSE(LoadDropLists(loaded, file));
    EXPECT_EQ(loaded.DropListEntries, s.DropListEntries);

    // A file that cannot be written: the message.
    const QString blocked = test::MakeTempFolder(u"dl2"_s) + u"/droplists.dat"_s;
    QDir().mkpath(blocked); // a folder where the file should be
    EXPECT_EQ(SaveDropLists(s, DropListFile{file.readPath, blocked}), DropListWriteFailedMessage());
}

TEST(DropLists, LeavingACellWithAnUnknownValueEmptiesIt) {
    const FormsState s = CheckBoxState();
    SheetModel sheet;
    sheet.SetCells(1, 1, u"CM1"_s);
    sheet.SetCells(2, 1, u"X"_s);
    sheet.SetCells(2, 2, u"y"_s); // letter case does not matter
    sheet.SetCells(3, 2, u"VAT"_s);
    EXPECT_FALSE(CheckDropListCell(sheet, LoadDocument::Main, s, {1, 1}));
    EXPECT_FALSE(CheckDropListCell(sheet, LoadDocument::Main, s, {2, 2}));
    EXPECT_FALSE(CheckDropListCell(sheet, LoadDocument::Main, s, {3, 1}));   // empty
    EXPECT_FALSE(CheckDropListCell(sheet, LoadDocument::Header, s, {2, 1})); // no header fields
    const auto message = CheckDropListCell(sheet, LoadDocument::Main, s, {2, 1});
    ASSERT_TRUE(message);
    EXPECT_EQ(message->text, u"The data entered is not valid for the drop list."_s);
    EXPECT_EQ(sheet.GetCells(2, 1), QString());
}

TEST(DropLists, PasteCheckEmptiesInvalidCellsOnce) {
    const FormsState s = CheckBoxState();
    SheetModel sheet;
    const QString pasted = u"CM1\tQ\r\nCM2\tY\r\n"_s;
    sheet.MoveCurrent(1, 1);
    sheet.Paste(pasted);
    sheet.SetCells(2, 3, u"Z"_s); // outside the pasted rows
    ASSERT_EQ(sheet.GetCells(2, 1), u"Q"_s);
    const auto message = CheckDropListPaste(sheet, LoadDocument::Main, s, {1, 1, 1, 1}, pasted);
    ASSERT_TRUE(message);
    EXPECT_EQ(message->text, u"One or more cells contained data that is not valid for the relevant "
                             u"drop list. Please re-enter the invalid data."_s);
    EXPECT_EQ(sheet.GetCells(2, 1), QString());
    EXPECT_EQ(sheet.GetCells(2, 2), u"Y"_s);
    EXPECT_EQ(sheet.GetCells(2, 3), u"Z"_s);
    EXPECT_FALSE(CheckDropListPaste(sheet, LoadDocument::Main, s, {1, 1, 2, 2}, pasted));
}

} // namespace
} // namespace qv
