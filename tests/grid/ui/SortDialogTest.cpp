#include "SheetTestSupport.h"
#include "grid/ui/TfrmSort.h"

#include <QComboBox>
#include <QRadioButton>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace qv {
namespace {

TEST(SortDialogTest, KeyListsFollowTheColumnsAndEnableInTurn) {
    auto sheet = test::MakeSheet();
    sheet->SetCells(2, 0, u"Surname"_s);
    test::FillRows(*sheet, {{u"1", u"b", u"x"}, {u"2", u"a", u"y"}, {u"3", u"c", u"z"}});
    TfrmSort dialog(*sheet);
    EXPECT_EQ(dialog.windowTitle(), u"Quorvane Sort"_s);
    ASSERT_EQ(dialog.KeyList(0)->count(), 4);
    EXPECT_EQ(dialog.KeyList(0)->itemText(0), u"- undefined -"_s);
    EXPECT_EQ(dialog.KeyList(0)->itemText(2), u"Column 2 - Surname"_s);
    EXPECT_FALSE(dialog.KeyList(1)->isEnabled());
    dialog.KeyList(0)->setCurrentIndex(2);
    EXPECT_TRUE(dialog.KeyList(1)->isEnabled());
    EXPECT_FALSE(dialog.KeyList(2)->isEnabled());
    dialog.KeyList(1)->setCurrentIndex(1);
    EXPECT_TRUE(dialog.KeyList(2)->isEnabled());
    dialog.KeyList(0)->setCurrentIndex(0);
    EXPECT_FALSE(dialog.KeyList(1)->isEnabled());
    EXPECT_EQ(dialog.KeyList(1)->currentIndex(), 0);

    dialog.KeyList(0)->setCurrentIndex(2);
    dialog.Descending(0)->setChecked(true);
    const SortDialogState chosen = dialog.State();
    EXPECT_EQ(chosen.Key[0], 2);
    EXPECT_FALSE(chosen.Ascending[0]);
    ASSERT_TRUE(RunSortCommand(*sheet, chosen));
    EXPECT_EQ(test::Column(*sheet, 2), (QStringList{u"c"_s, u"b"_s, u"a"_s}));

    dialog.Reset();
    EXPECT_EQ(dialog.KeyList(0)->currentIndex(), 0);
    EXPECT_TRUE(dialog.State().Ascending[0]);
    EXPECT_FALSE(dialog.SelectedRows()->isChecked());
}

TEST(SortDialogTest, SelectedRowsArePreselectedForAPartialSelection) {
    auto sheet = test::MakeSheet();
    test::FillRows(*sheet, {{u"1"}, {u"2"}, {u"3"}, {u"4"}});
    sheet->SetSelection({1, 2}, {1, 3});
    EXPECT_TRUE(TfrmSort(*sheet).SelectedRows()->isChecked());
    sheet->SetSelection({1, 1}, {1, 4});
    EXPECT_FALSE(TfrmSort(*sheet).SelectedRows()->isChecked());
}

} // namespace
} // namespace qv
