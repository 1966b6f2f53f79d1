// The Script tab's editor: PHP colouring, line numbers, indentation kept by Enter, the caret's
// position, the text kept exactly, the undo buffer, read-only states, find and replace, and the
// error list's way back into the script.
#include "script/ui/ScriptEditor.h"

#include "script/ui/EditingNotice.h"
#include "script/ui/ScriptTab.h"

#include <QAction>
#include <QApplication>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <Qsci/qscilexerhtml.h>
#include <gtest/gtest.h>
#include <optional>

using namespace Qt::StringLiterals;

namespace qv {
namespace {

using Sci = QsciScintillaBase;
using Html = QsciLexerHTML;

// The style Scintilla's lexer gave the character at `position` (a byte offset).
int StyleAt(const ScriptEditor& editor, qsizetype position) {
    // SCI_GETSTYLEAT takes a byte offset; the tests pass a QString index, which equals the byte
    // offset only while the text before it is ASCII, as in the scripts used here.
    return int(editor.SendScintilla(Sci::SCI_GETSTYLEAT, static_cast<unsigned long>(position)));
}

// The text colour Scintilla paints a style with.
QColor ForegroundOf(const ScriptEditor& editor, int style) {
    // Scintilla packs a colour as 0xBBGGRR, red in the lowest byte, so the shifts unpack it in
    // that order: 0xFF0000 becomes QColor(0, 0, 255), pure blue.
    const long bgr = editor.SendScintilla(Sci::SCI_STYLEGETFORE, static_cast<unsigned long>(style));
    return QColor(int(bgr & 0xff), int((bgr >> 8) & 0xff), int((bgr >> 16) & 0xff));
}

// The selection as {line, index, line, index}; all -1 without one.
QList<int> Selection(const ScriptEditor& editor) {
    int lineFrom = 0;
    int indexFrom = 0;
    int lineTo = 0;
    int indexTo = 0;
    // getSelection overwrites all four values, so the zeros never reach the result.
    editor.getSelection(&lineFrom, &indexFrom, &lineTo, &indexTo);
    return {lineFrom, indexFrom, lineTo, indexTo};
}

// Shows `widget` as the active window, so that it can take the focus.
void ShowActive(QWidget& widget) {
    widget.resize(700, 500);
    widget.show();
    widget.activateWindow();
    // Key clicks and the focus checks below need a window that is actually active; the wait fails
    // the test if the window manager never activates it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&widget));
}

TEST(ScriptEditor, EnterKeepsTheIndentationAndClicksAndKeysReportTheCaret) {
    ScriptTab tab;
    ShowActive(tab);
    ScriptEditor* editor = tab.memPHPScript();
    editor->setFocus();
    QSignalSpy caret(editor, &ScriptEditor::caretMoved);
    QTest::keyClicks(editor, u"\t  if ($a) {"_s);
    QTest::keyClick(editor, Qt::Key_Return);
    QTest::keyClicks(editor, u"x();"_s);
    QTest::keyClick(editor, Qt::Key_Return);
    QTest::keyClick(editor, Qt::Key_Backspace);
    QTest::keyClick(editor, Qt::Key_Backspace);
    QTest::keyClick(editor, Qt::Key_Return);
    QTest::keyClicks(editor, u"y();"_s);
    EXPECT_EQ(editor->text(), u"\t  if ($a) {\n\t  x();\n\t\n\ty();"_s);
    ASSERT_FALSE(caret.isEmpty());
    EXPECT_EQ(caret.last(), (QList<QVariant>{4, 6}));
    EXPECT_EQ(editor->CaretLine(), 4);
    EXPECT_EQ(editor->CaretColumn(), 6);
    // One Undo takes a line break back with the indentation it brought.
    editor->undo(); // "y();" typed
    // This second undo removes the last line break together with the "\t" it inserted, leaving the
    // "\t" typed on the line before.
    editor->undo();
    EXPECT_EQ(editor->text(), u"\t  if ($a) {\n\t  x();\n\t"_s);

    // A click reports where it put the caret; the tab before "x" is one column.
    const long position = editor->positionFromLineIndex(1, 3);
    const QPoint spot(int(editor->SendScintilla(Sci::SCI_POINTXFROMPOSITION, 0UL, position)) + 1,
                      int(editor->SendScintilla(Sci::SCI_POINTYFROMPOSITION, 0UL, position)) +
                          editor->textHeight(1) / 2);
    caret.clear();
    QTest::mouseClick(editor->viewport(), Qt::LeftButton, {}, spot);
    ASSERT_FALSE(caret.isEmpty());
    EXPECT_EQ(caret.last(), (QList<QVariant>{2, 4}));
}

// A Tab key press must insert a literal tab character, not spaces and not a focus change. Each PHP
// style's font must be fixed-pitch and in the editor's family, so that switching between HTML and
// PHP parts does not change the font.
TEST(ScriptEditor, LooksLikeACodeEditorInAFixedPitchFont) {
    ScriptTab tab;
    ScriptEditor* editor = tab.memPHPScript();
    EXPECT_EQ(editor->objectName(), u"memPHPScript"_s);
    QTest::keyClick(editor, Qt::Key_Tab);
    EXPECT_EQ(editor->text(), u"\t"_s);
    EXPECT_TRUE(editor->font().fixedPitch());
    for (const int style : {int(Html::Default), int(Html::PHPDefault), int(Html::PHPKeyword),
                            int(Html::PHPSingleQuotedString), int(Html::PHPComment)}) {
        EXPECT_TRUE(editor->Lexer()->font(style).fixedPitch()) << style;
        EXPECT_EQ(editor->Lexer()->font(style).family(), editor->font().family()) << style;
    }
    EXPECT_EQ(editor->wrapMode(), QsciScintilla::WrapNone);
    EXPECT_TRUE(editor->SendScintilla(Sci::SCI_GETCARETLINEVISIBLE));
    EXPECT_NE(editor->braceMatching(), QsciScintilla::NoBraceMatch);
}

TEST(ScriptEditor, TheMarginNumbersEveryLineAndWidensForMoreDigits) {
    ScriptEditor editor;
    EXPECT_EQ(editor.marginType(ScriptEditor::kLineNumberMargin), QsciScintilla::NumberMargin);
    editor.setText(u"<?php\necho 1;\necho 2;"_s);
    EXPECT_EQ(editor.lines(), 3);
    const int narrow = editor.marginWidth(ScriptEditor::kLineNumberMargin);
    EXPECT_GT(narrow, 0);

    // Twelve thousand "echo 1;\n" lines give 12001 lines, because the final newline starts an
    // empty last line.
    editor.setText(u"echo 1;\n"_s.repeated(12000));
    EXPECT_EQ(editor.lines(), 12001);
    const int wide = editor.marginWidth(ScriptEditor::kLineNumberMargin);
    EXPECT_GT(wide, narrow);
    // The widened margin must at least fit "12001" in the editor's font.
    EXPECT_GE(wide, QFontMetrics(editor.font()).horizontalAdvance(u"12001"_s));
}

TEST(ScriptEditor, PhpIsColouredAndPlainTextIsBlue) {
    ScriptEditor editor;
    const QString script = u"Hello <?php\necho 'text'; $x = strlen($y); // note\n"_s;
    editor.setText(script);
    // Styling from 0 to -1 lexes the whole text now, since the editor is never shown and Scintilla
    // otherwise styles lazily as it paints.
    editor.SendScintilla(Sci::SCI_COLOURISE, 0UL, -1L);
    const struct {
        QString word;
        int style;
        bool blue;
    } cases[] = {
        {u"Hello"_s, Html::Default, true},    {u"strlen"_s, Html::PHPDefault, true},
        {u"echo"_s, Html::PHPKeyword, false}, {u"'text'"_s, Html::PHPSingleQuotedString, false},
        {u"$x"_s, Html::PHPVariable, false},  {u"// note"_s, Html::PHPCommentLine, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word.toStdString());
        const int style = StyleAt(editor, script.indexOf(c.word));
        EXPECT_EQ(style, c.style);
        EXPECT_EQ(ForegroundOf(editor, style) == QColor(Qt::blue), c.blue);
    }
}

// ShowScript loads text without emitting scriptEdited. Typing emits the whole new text: the caret
// starts at 0, so "x" is prefixed. ReplaceScript emits only when the text really differs.
TEST(ScriptTab, TypingIsAChangeAndShowingALoadsScriptIsNot) {
    ScriptTab tab;
    QSignalSpy edited(&tab, &ScriptTab::scriptEdited);
    tab.ShowScript(u"<?php\necho 1;"_s);
    EXPECT_TRUE(edited.isEmpty());
    EXPECT_EQ(tab.Script(), u"<?php\necho 1;"_s);
    QTest::keyClicks(tab.memPHPScript(), u"x"_s);
    ASSERT_EQ(edited.size(), 1);
    EXPECT_EQ(edited.last().first().toString(), u"x<?php\necho 1;"_s);
    tab.ReplaceScript(u"<?php\necho 2;"_s);
    ASSERT_EQ(edited.size(), 2);
    EXPECT_EQ(edited.last().first().toString(), u"<?php\necho 2;"_s);
    // The same text again is no change.
    tab.ReplaceScript(u"<?php\necho 2;"_s);
    EXPECT_EQ(edited.size(), 2);
}

TEST(ScriptTab, TheScriptComesBackExactlyAsItWasGiven) {
    // The set covers an empty script, CRLF and lone CR line endings, trailing blank lines, mixed
    // tabs and spaces, and characters beyond ASCII, including one outside the basic plane; each
    // must come back unchanged, so no line endings may be converted.
    const QString scripts[] = {
        u""_s,           u"<?php\necho 1;\n"_s, u"<?php\r\necho \"a\\tb\";\r\n"_s,
        u"a\rb\n\n\n"_s, u"\t  x\n  \t\ty  "_s, u"<?php // äöü € 😀 中文\n"_s,
    };
    ScriptTab tab;
    for (const QString& script : scripts) {
        SCOPED_TRACE(script.toStdString());
        tab.ShowScript(script);
        EXPECT_EQ(tab.Script(), script);
        // Replacing with "other" first makes the second ReplaceScript a real change rather than a
        // no-op on identical text.
        tab.ReplaceScript(u"other"_s);
        tab.ReplaceScript(script);
        EXPECT_EQ(tab.Script(), script);
    }
}

TEST(ScriptTab, ShowingAScriptEmptiesTheUndoBufferAndAReplacementIsOneUndo) {
    ScriptTab tab;
    ScriptEditor* editor = tab.memPHPScript();
    tab.ShowScript(u"<?php\n// one"_s);
    EXPECT_FALSE(editor->isUndoAvailable());
    QTest::keyClicks(editor, u"x"_s);
    EXPECT_TRUE(editor->isUndoAvailable());
    tab.ShowScript(u"<?php\n// two"_s);
    EXPECT_FALSE(editor->isUndoAvailable());

    // The user's editor saves into the locked editor; Undo brings the version before back.
    tab.LockForExternalEdit(u"gedit"_s);
    // ReplaceScript still writes into the editor while it is read-only, because the user's
    // external editor saves through it.
    tab.ReplaceScript(u"<?php\n// three"_s);
    EXPECT_EQ(tab.Script(), u"<?php\n// three"_s);
    EXPECT_TRUE(editor->isReadOnly());
    tab.UnlockAfterExternalEdit();
    ASSERT_TRUE(editor->isUndoAvailable());
    editor->undo();
    EXPECT_EQ(tab.Script(), u"<?php\n// two"_s);
    // No further undo exists: ShowScript emptied the buffer, and the whole replacement was
    // recorded as one step.
    EXPECT_FALSE(editor->isUndoAvailable());
}

// The rows run in order on one tab, so each row also tests the change from the previous state. The
// editor is read-only when it is protected, being edited externally, or both, and the editing
// notice is visible only during an external edit.
TEST(ScriptTab, ProtectionAndTheUsersEditorEachKeepTheEditorReadOnly) {
    ScriptTab tab;
    ScriptEditor* editor = tab.memPHPScript();
    const struct {
        bool isProtected;
        bool external;
        bool readOnly;
    } states[] = {
        {false, false, false}, {true, true, true},    {true, false, true},
        {false, true, true},   {false, false, false},
    };
    for (const auto& s : states) {
        SCOPED_TRACE(testing::Message()
                     << "protected " << s.isProtected << " external " << s.external);
        tab.SetProtected(s.isProtected);
        if (s.external) {
            tab.LockForExternalEdit(u"gedit"_s);
        } else {
            tab.UnlockAfterExternalEdit();
        }
        EXPECT_EQ(editor->isReadOnly(), s.readOnly);
        EXPECT_EQ(tab.memPHPEditing()->isHidden(), !s.external);
        // An opened load's script is shown whatever the state.
        tab.ShowScript(u"<?php"_s);
        EXPECT_EQ(tab.Script(), u"<?php"_s);
        QTest::keyClicks(editor, u"z"_s);
        QTest::keyClick(editor, Qt::Key_Return);
        // Typing changes the script only when the editor is writable, and must not change the
        // read-only state.
        EXPECT_EQ(tab.Script() == u"<?php"_s, s.readOnly);
        EXPECT_EQ(editor->isReadOnly(), s.readOnly);
    }
}

TEST(ScriptTab, PhpErrorsNameTheScriptsLine) {
    const struct {
        QString line;
        std::optional<int> scriptLine;
    } cases[] = {
        {u"PHP Parse error:  syntax error, unexpected end of file in "
         u"/opt/quorvane/PHP/qvtempfile.php on line 12"_s,
         12},
        {u"PHP Warning:  Undefined variable $x in /tmp/PHP/qvtempfile-3f9a.php on line 4"_s, 4},
        {u"Warning: Division by zero in qvtempfile.php on line 7"_s, 7},
        {u"  thrown in C:\\quorvane\\PHP\\qvtempfile.php on line 21"_s, 21},
        {u"PHP Fatal error:  Uncaught Exception: boom in /opt/quorvane/PHP/qvtempfile.php:3"_s, 3},
        {u"#0 /opt/quorvane/PHP/qvtempfile-77.php(9): check()"_s, 9},
        // The helper library and other files are not the script.
        {u"PHP Warning:  fopen(x.csv): Failed to open stream in /opt/quorvane/PHP/quorvane.php on "
         u"line 40"_s,
         std::nullopt},
        {u"#1 /opt/quorvane/PHP/quorvane.php(120): qv_call()"_s, std::nullopt},
        {u"PHP Notice:  x in /home/me/myqvtempfile.php on line 5"_s, std::nullopt},
        {u"PHP Warning:  include(qvtempfile.php): Failed to open stream in "
         u"/opt/quorvane/PHP/quorvane.php on line 8"_s,
         std::nullopt},
        // No line, or none php counts.
        {u"RCVD: MSG in qvtempfile.php"_s, std::nullopt},
        {u"PHP   1. {main}() /opt/quorvane/PHP/qvtempfile.php:0"_s, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ScriptTab::ScriptLineOf(c.line), c.scriptLine) << c.line.toStdString();
    }
}

TEST(ScriptTab, ADoubleClickOnAScriptErrorGoesToItsLine) {
    ScriptTab tab;
    ShowActive(tab);
    ScriptEditor* editor = tab.memPHPScript();
    QPlainTextEdit* errors = tab.memPHPErrors();
    QStringList lines;
    for (int i = 1; i <= 60; ++i) {
        lines << u"echo %1;"_s.arg(i);
    }
    tab.ShowScript(u"<?php\n"_s + lines.join(u'\n'));
    tab.AddErrorLine(u"PHP Warning:  A in /opt/quorvane/PHP/quorvane.php on line 3"_s);
    tab.AddErrorLine(u"PHP Warning:  B in /opt/quorvane/PHP/qvtempfile-a1.php on line 48"_s);
    const auto doubleClickErrorLine = [&](int block) {
        // findBlockByNumber counts from 0, so block 0 is the first error line added.
        const QTextCursor cursor(errors->document()->findBlockByNumber(block));
        // Shifting 4 px right of the line's start puts the double-click on the line's text.
        QTest::mouseDClick(errors->viewport(), Qt::LeftButton, {},
                           errors->cursorRect(cursor).center() + QPoint(4, 0));
    };
    QSignalSpy caret(editor, &ScriptEditor::caretMoved);
    errors->setFocus();

    doubleClickErrorLine(0);
    EXPECT_TRUE(caret.isEmpty());
    EXPECT_EQ(editor->CaretLine(), 1);
    EXPECT_FALSE(editor->hasFocus());

    doubleClickErrorLine(1);
    EXPECT_EQ(editor->CaretLine(), 48);
    EXPECT_EQ(editor->CaretColumn(), 1);
    EXPECT_TRUE(editor->hasFocus());
    ASSERT_FALSE(caret.isEmpty());
    EXPECT_EQ(caret.last(), (QList<QVariant>{48, 1}));
    // Scrolled to it.
    const int top = editor->firstVisibleLine();
    EXPECT_LE(top, 47);
    EXPECT_GT(top + int(editor->SendScintilla(Sci::SCI_LINESONSCREEN)), 47);
}

TEST(ScriptEditor, FindsForwardBackwardByWordAndCaseRoundTheText) {
    // "apple" at (1,1), (1,10) as "Apple", (2,6) and (2,19) inside "pineapple".
    const QString script = u"<?php\n$apple = 'Apple';\necho $apple . 'pineapple';\n"_s;
    // Selections here are zero-based, unlike the caret reports. "match case" skips "Apple", and
    // "whole word" skips the match inside "pineapple". The last entry in each list shows the
    // search wrapping past the end (or past the start, going up) back to the first match.
    const struct {
        const char* name;
        bool wholeWord;
        bool matchCase;
        bool down;
        QList<QList<int>> found;
    } cases[] = {
        {"down", false, false, true, {{1, 1}, {1, 10}, {2, 6}, {2, 19}, {1, 1}}},
        {"up", false, false, false, {{2, 19}, {2, 6}, {1, 10}, {1, 1}, {2, 19}}},
        {"match case", false, true, true, {{1, 1}, {2, 6}, {2, 19}, {1, 1}}},
        {"whole word", true, false, true, {{1, 1}, {1, 10}, {2, 6}, {1, 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptEditor editor;
        editor.setText(script);
        // Up starts from the end, down from the start.
        editor.setCursorPosition(c.down ? 0 : 3, 0);
        for (const QList<int>& at : c.found) {
            ASSERT_TRUE(editor.FindNext(u"apple"_s, c.wholeWord, c.matchCase, c.down));
            EXPECT_EQ(Selection(editor), (QList<int>{at[0], at[1], at[0], at[1] + 5}));
        }
    }
    ScriptEditor editor;
    editor.setText(script);
    EXPECT_FALSE(editor.FindNext(u"plum"_s, false, false, true));
    // No match and an empty search both give false.
    EXPECT_FALSE(editor.FindNext(QString(), false, false, true));
}

// With case matched, ReplaceAndFindNext replaces only when the current selection is a match, then
// selects the next one.
TEST(ScriptEditor, ReplacesTheFoundMatchOrAllOfThemAsOneEdit) {
    const QString script = u"$apple = 'Apple'; // apple\n"_s;
    ScriptEditor editor;
    editor.setText(script);
    // Nothing selected: Replace only finds.
    ASSERT_TRUE(editor.ReplaceAndFindNext(u"apple"_s, u"pear"_s, false, true, true));
    EXPECT_EQ(editor.text(), script);
    EXPECT_EQ(editor.selectedText(), u"apple"_s);
    // The match is replaced and the next one found.
    ASSERT_TRUE(editor.ReplaceAndFindNext(u"apple"_s, u"pear"_s, false, true, true));
    EXPECT_EQ(editor.text(), u"$pear = 'Apple'; // apple\n"_s);
    // "$apple" becoming "$pear" is one character shorter, so the comment's "apple", originally at
    // index 21, is now found at 20.
    EXPECT_EQ(Selection(editor), (QList<int>{0, 20, 0, 25}));
    EXPECT_FALSE(editor.ReplaceAndFindNext(u"plum"_s, u"pear"_s, false, true, true));

    editor.setText(script);
    editor.EmptyUndoBuffer();
    // The case-insensitive ReplaceAll also replaces "Apple". The count is 3 even though the
    // replacement contains the search word, because text already inserted is not searched again.
    EXPECT_EQ(editor.ReplaceAll(u"apple"_s, u"apple pie"_s, false, false), 3);
    EXPECT_EQ(editor.text(), u"$apple pie = 'apple pie'; // apple pie\n"_s);
    editor.undo();
    // A single undo restores the original, and none remains afterward, so all three replacements
    // form one undo step.
    EXPECT_EQ(editor.text(), script);
    EXPECT_FALSE(editor.isUndoAvailable());
    editor.setReadOnly(true);
    // A read-only editor replaces nothing and reports 0.
    EXPECT_EQ(editor.ReplaceAll(u"apple"_s, u"pear"_s, false, false), 0);
    EXPECT_EQ(editor.text(), script);
}

// A new tab is stopped: only Start and Edit are enabled, the error list is read-only and
// unwrapped, and the script editor can be typed in.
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
    EXPECT_FALSE(tab.memPHPScript()->isReadOnly());
}

TEST(EditingNotice, NamesTheEditorInEveryLine) {
    // The editor's name appears in three places, each time inside text with fixed line breaks.
    EXPECT_EQ(EditingNotice::Text(u"gedit"_s),
              u"The PHP script is being edited in \ngedit and cannot be edited here.\n\n"
              u"Changes saved in gedit will be \nautomatically applied in Quorvane.\n\n"
              u"The Quorvane Script editor will be \nre-enabled when gedit \nis closed."_s);
}

} // namespace
} // namespace qv
