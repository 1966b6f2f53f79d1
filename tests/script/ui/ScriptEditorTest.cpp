// The Script tab's editor: indentation kept by Enter, the caret's position, changes reported.
#include "script/ui/ScriptEditor.h"

#include "script/ui/EditingNotice.h"
#include "script/ui/ScriptTab.h"

#include <QAction>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace qv {
namespace {

TEST(ScriptEditor, EnterKeepsTheIndentationOfTheLineItBreaks) {
    ScriptTab tab;
    ScriptEditor* editor = tab.memPHPScript();
    QSignalSpy caret(editor, &ScriptEditor::caretMoved);
    QTest::keyClicks(editor, u"\t  if ($a) {"_s);
    QTest::keyClick(editor, Qt::Key_Return);
    QTest::keyClicks(editor, u"x();"_s);
    QTest::keyClick(editor, Qt::Key_Return);
    QTest::keyClick(editor, Qt::Key_Backspace);
    QTest::keyClick(editor, Qt::Key_Backspace);
    QTest::keyClick(editor, Qt::Key_Return);
    QTest::keyClicks(editor, u"y();"_s);
    EXPECT_EQ(editor->toPlainText(), u"\t  if ($a) {\n\t  x();\n\t\n\ty();"_s);
    ASSERT_FALSE(caret.isEmpty());
    EXPECT_EQ(caret.last(), (QList<QVariant>{4, 6}));
    EXPECT_EQ(editor->CaretLine(), 4);
    EXPECT_EQ(editor->CaretColumn(), 6);
}

TEST(ScriptEditor, TabsAreTypedAndTheFontIsFixedPitch) {
    ScriptTab tab;
    ScriptEditor* editor = tab.memPHPScript();
    EXPECT_EQ(editor->objectName(), u"memPHPScript"_s);
    QTest::keyClick(editor, Qt::Key_Tab);
    EXPECT_EQ(editor->toPlainText(), u"\t"_s);
    EXPECT_TRUE(editor->font().fixedPitch());
    EXPECT_EQ(editor->palette().color(QPalette::Text), QColor(Qt::blue));
    EXPECT_EQ(editor->lineWrapMode(), QPlainTextEdit::NoWrap);
}

TEST(ScriptTab, TypingIsAChangeAndShowingALoadsScriptIsNot) {
    ScriptTab tab;
    QSignalSpy edited(&tab, &ScriptTab::scriptEdited);
    tab.ShowScript(u"<?php\necho 1;"_s);
    EXPECT_TRUE(edited.isEmpty());
    EXPECT_EQ(tab.Script(), u"<?php\necho 1;"_s);
    QTest::keyClicks(tab.memPHPScript(), u"x"_s);
    ASSERT_EQ(edited.size(), 1);
    tab.ReplaceScript(u"<?php\necho 2;"_s);
    ASSERT_EQ(edited.size(), 2);
    EXPECT_EQ(edited.last().first().toString(), u"<?php\necho 2;"_s);
    // The same text again is no change.
    tab.ReplaceScript(u"<?php\necho 2;"_s);
    EXPECT_EQ(edited.size(), 2);
}

TEST(ScriptTab, StartsStoppedWithItsButtons) {
    ScriptTab tab;
    EXPECT_EQ(tab.icnStopScript()->text(), u"Stop script"_s);
    EXPECT_EQ(tab.icnStartScript()->text(), u"Start script"_s);
    EXPECT_EQ(tab.icnRestartScript()->text(), u"Restart script"_s);
    EXPECT_EQ(tab.icnEditScript()->text(), u"Edit in external editor"_s);
    EXPECT_FALSE(tab.icnStopScript()->isEnabled());
    EXPECT_TRUE(tab.icnStartScript()->isEnabled());
    EXPECT_FALSE(tab.icnRestartScript()->isEnabled());
    EXPECT_TRUE(tab.icnEditScript()->isEnabled());
    EXPECT_TRUE(tab.memPHPErrors()->isReadOnly());
    EXPECT_EQ(tab.memPHPErrors()->lineWrapMode(), QPlainTextEdit::NoWrap);
    EXPECT_TRUE(tab.memPHPEditing()->isHidden());
}

TEST(EditingNotice, NamesTheEditorInEveryLine) {
    EXPECT_EQ(EditingNotice::Text(u"gedit"_s),
              u"The PHP script is being edited in \ngedit and cannot be edited here.\n\n"
              u"Changes saved in gedit will be \nautomatically applied in Quorvane.\n\n"
              u"The Quorvane Script editor will be \nre-enabled when gedit \nis closed."_s);
}

} // namespace
} // namespace qv
