#pragma once

#include <Qsci/qsciscintilla.h>

class QsciLexerHTML;

namespace qv {

// The Script tab's editor (memPHPScript), a QScintilla editor. The text is coloured the way php
// reads the file: HTML until "<?php", PHP after it; plain text is blue. Line numbers in the margin,
// the caret's line marked, braces matched, tabs typed as tabs in a fixed-pitch font, and Enter
// keeping the indentation of the line it breaks.
class ScriptEditor : public QsciScintilla {
    Q_OBJECT

public:
    explicit ScriptEditor(QWidget* parent = nullptr);

    // The margin that shows the line numbers.
    static constexpr int kLineNumberMargin = 0;

    QsciLexerHTML* Lexer() const { return lexer_; }

    // The caret's line and column, both counted from 1; a tab is one column.
    int CaretLine() const;
    int CaretColumn() const;
    // Puts the caret at the start of `line` (counted from 1; kept within the text), scrolls to it
    // and reports the move as caretMoved.
    void GoToLine(int line);

    // Shows `text` as a text of its own: nothing to undo, and shown also while read-only.
    void ShowText(const QString& script);
    // Replaces the whole text as one edit that Undo takes back, also while read-only (the user's
    // editor saves into a locked editor).
    void ReplaceText(const QString& script);
    // Forgets every edit: Undo has nothing left to take back.
    void EmptyUndoBuffer();

    // The find dialog's searches, from the selection on (after it down, before it up), wrapping
    // round the text; a match becomes the selection. An empty `pattern` finds nothing.
    bool FindNext(const QString& pattern, bool wholeWord, bool matchCase, bool down);
    // Replace: a selection that is a match is replaced and the next match selected; otherwise the
    // next match is selected. False when no match was there.
    bool ReplaceAndFindNext(const QString& pattern, const QString& replacement, bool wholeWord,
                            bool matchCase, bool down);
    // Replace All, as one edit; how many matches were replaced (none while read-only).
    int ReplaceAll(const QString& pattern, const QString& replacement, bool wholeWord,
                   bool matchCase);

signals:
    // A click or key moved the caret (not a change of the text by the program).
    void caretMoved(int line, int column);
    // The keyboard focus went to another control of the program.
    void focusLost();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void SetUpLexer(const QFont& font);
    void FitLineNumberMargin();
    bool SelectionMatches(const QString& pattern, bool matchCase) const;
    void InsertLineBreak();

    QsciLexerHTML* lexer_ = nullptr;
};

} // namespace qv
