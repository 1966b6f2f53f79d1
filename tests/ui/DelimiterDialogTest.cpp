#include "ui/TfrmDelimiter.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace qv {
namespace {

TEST(DelimiterDialogTest, ChoicesAndTheOtherBox) {
    TfrmDelimiter dialog;
    EXPECT_EQ(dialog.windowTitle(), u"Text Data"_s);
    EXPECT_EQ(dialog.Delimiter(), u"\t"_s); // Tab by default
    const std::pair<int, QString> choices[] = {{1, u","_s}, {2, u" "_s}, {3, u";"_s}};
    for (const auto& [index, expected] : choices) {
        dialog.Choice(index)->setChecked(true);
        EXPECT_EQ(dialog.Delimiter(), expected) << index;
    }
    // Typing replaces the box's one character and chooses Other; "." and Backspace empty it.
    QTest::keyClicks(dialog.OtherBox(), u"|#"_s);
    EXPECT_TRUE(dialog.Choice(4)->isChecked());
    EXPECT_EQ(dialog.Delimiter(), u"#"_s);
    QTest::keyClick(dialog.OtherBox(), '.');
    EXPECT_EQ(dialog.Delimiter(), QString());
    QTest::keyClick(dialog.OtherBox(), '!');
    QTest::keyClick(dialog.OtherBox(), Qt::Key_Backspace);
    EXPECT_EQ(dialog.OtherBox()->text(), QString());
    // Esc does not close it.
    dialog.show();
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_TRUE(dialog.isVisible());
}

} // namespace
} // namespace qv
