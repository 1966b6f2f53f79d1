#include "script/ui/ScriptEditor.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <Qsci/qscilexerhtml.h>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace qv {

namespace {

// Scintilla refuses every change of a read-only text, the program's own included; the program
// lifts the flag around the changes it makes and puts it back.
class WritableScope {
public:
    explicit WritableScope(QsciScintilla& editor)
        : editor_(editor), readOnly_(editor.isReadOnly()) {
        editor_.setReadOnly(false);
    }
    ~WritableScope() { editor_.setReadOnly(readOnly_); }
    WritableScope(const WritableScope&) = delete;
    WritableScope& operator=(const WritableScope&) = delete;

private:
    QsciScintilla& editor_;
    const bool readOnly_;
};

// The background of the caret's line: light enough for every colour of the text.
const QColor kCaretLine(0xff, 0xff, 0xe0);
// PHP variables keep a colour apart from the blue of plain text.
const QColor kVariable(0x80, 0x00, 0x00);
// The lexer's styles are all below this number.
constexpr int kLexerStyles = 128;

} // namespace

ScriptEditor::ScriptEditor(QWidget* parent) : QsciScintilla(parent) {
    setObjectName(u"memPHPScript"_s);
    QFont font(u"Courier New"_s);
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    QWidget::setFont(font);
    QsciScintilla::setFont(font);

    setUtf8(true);
    // Enter and pasted text break lines with LF alone, as the script is kept.
    setEolMode(EolUnix);
    setIndentationsUseTabs(true);
    setTabWidth(8);
    setWrapMode(WrapNone);
    setBraceMatching(SloppyBraceMatch);
    setCaretLineVisible(true);
    setCaretLineBackgroundColor(kCaretLine);

    SetUpLexer(font);

    setMarginType(kLineNumberMargin, NumberMargin);
    setMarginLineNumbers(kLineNumberMargin, true);
    setMarginsFont(font);
    // No symbol or folding margins: nothing sets markers.
    for (int margin = kLineNumberMargin + 1; margin < margins(); ++margin) {
        setMarginWidth(margin, 0);
    }
    FitLineNumberMargin();
    connect(this, &QsciScintilla::linesChanged, this, &ScriptEditor::FitLineNumberMargin);
}

void ScriptEditor::SetUpLexer(const QFont& font) {
    lexer_ = new QsciLexerHTML(this);
    lexer_->setDefaultFont(font);
    lexer_->setDefaultPaper(palette().color(QPalette::Base));
    // Every style in the editor's font; the lexer's bold and italics stay.
    for (int style = 0; style < kLexerStyles; ++style) {
        if (lexer_->description(style).isEmpty()) {
            continue;
        }
        const QFont own = lexer_->font(style);
        QFont styleFont = font;
        styleFont.setBold(own.bold());
        styleFont.setItalic(own.italic());
        lexer_->setFont(styleFont, style);
    }
    // The lexer tints PHP's background; the script is one page.
    lexer_->setPaper(palette().color(QPalette::Base), -1);
    lexer_->setColor(Qt::blue, QsciLexerHTML::Default);
    lexer_->setColor(Qt::blue, QsciLexerHTML::PHPDefault);
    lexer_->setColor(kVariable, QsciLexerHTML::PHPVariable);
    lexer_->setColor(kVariable, QsciLexerHTML::PHPDoubleQuotedVariable);
    setLexer(lexer_);
}

void ScriptEditor::FitLineNumberMargin() {
    const auto digits = QString::number(std::max(lines(), 1)).size();
    setMarginWidth(kLineNumberMargin, QString(digits + 1, u'9'));
}

int ScriptEditor::CaretLine() const {
    const long position = SendScintilla(SCI_GETCURRENTPOS);
    return int(SendScintilla(SCI_LINEFROMPOSITION, static_cast<unsigned long>(position))) + 1;
}

int ScriptEditor::CaretColumn() const {
    const long position = SendScintilla(SCI_GETCURRENTPOS);
    const long line = SendScintilla(SCI_LINEFROMPOSITION, static_cast<unsigned long>(position));
    const long start = SendScintilla(SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
    // In UTF-16 units, as Qt counts a string.
    return int(SendScintilla(SCI_COUNTCODEUNITS, static_cast<unsigned long>(start), position)) + 1;
}

void ScriptEditor::GoToLine(int line) {
    const int target = std::clamp(line, 1, std::max(lines(), 1)) - 1;
    setCursorPosition(target, 0);
    ensureLineVisible(target);
    emit caretMoved(CaretLine(), CaretColumn());
}

void ScriptEditor::ShowText(const QString& script) {
    const WritableScope writable(*this);
    // setText empties the undo buffer itself.
    setText(script);
}

void ScriptEditor::EmptyUndoBuffer() {
    SendScintilla(SCI_EMPTYUNDOBUFFER);
}

void ScriptEditor::ReplaceText(const QString& script) {
    const WritableScope writable(*this);
    int line = 0;
    int index = 0;
    getCursorPosition(&line, &index);
    const int top = firstVisibleLine();
    beginUndoAction();
    selectAll();
    replaceSelectedText(script);
    endUndoAction();
    // The caret and the view stay where they were, as far as the new text reaches.
    const int lastLine = std::max(lines(), 1) - 1;
    line = std::min(line, lastLine);
    setCursorPosition(line, std::min(index, int(text(line).size())));
    setFirstVisibleLine(std::min(top, lastLine));
}

void ScriptEditor::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && !isReadOnly() && !(event->modifiers() & ~Qt::KeypadModifier)) {
        InsertLineBreak();
        event->accept();
    } else {
        QsciScintilla::keyPressEvent(event);
    }
    emit caretMoved(CaretLine(), CaretColumn());
}

void ScriptEditor::InsertLineBreak() {
    // The new line starts with the blanks and tabs that begin the line being broken; Undo takes
    // the break and the indentation back together.
    beginUndoAction();
    if (hasSelectedText()) {
        removeSelectedText();
    }
    int line = 0;
    int index = 0;
    getCursorPosition(&line, &index);
    const QString broken = text(line);
    qsizetype indent = 0;
    while (indent < broken.size() && (broken[indent] == u' ' || broken[indent] == u'\t')) {
        ++indent;
    }
    replaceSelectedText(u'\n' + broken.left(indent));
    endUndoAction();
    ensureCursorVisible();
}

void ScriptEditor::mouseReleaseEvent(QMouseEvent* event) {
    QsciScintilla::mouseReleaseEvent(event);
    emit caretMoved(CaretLine(), CaretColumn());
}

void ScriptEditor::focusOutEvent(QFocusEvent* event) {
    QsciScintilla::focusOutEvent(event);
    // Another program or a pop-up menu taking the keyboard does not leave the editor.
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason) {
        emit focusLost();
    }
}

bool ScriptEditor::SelectionMatches(const QString& pattern, bool matchCase) const {
    return hasSelectedText() &&
           selectedText().compare(pattern, matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive) ==
               0;
}

bool ScriptEditor::FindNext(const QString& pattern, bool wholeWord, bool matchCase, bool down) {
    if (pattern.isEmpty()) {
        return false;
    }
    int lineFrom = -1;
    int indexFrom = -1;
    int lineTo = -1;
    int indexTo = -1;
    getSelection(&lineFrom, &indexFrom, &lineTo, &indexTo);
    int line = -1;
    int index = -1;
    if (lineFrom >= 0) {
        line = down ? lineTo : lineFrom;
        index = down ? indexTo : indexFrom;
    }
    return findFirst(pattern, false, matchCase, wholeWord, true, down, line, index);
}

bool ScriptEditor::ReplaceAndFindNext(const QString& pattern, const QString& replacement,
                                      bool wholeWord, bool matchCase, bool down) {
    if (pattern.isEmpty()) {
        return false;
    }
    const bool replacing = !isReadOnly() && SelectionMatches(pattern, matchCase);
    if (replacing) {
        replaceSelectedText(replacement);
    }
    return FindNext(pattern, wholeWord, matchCase, down) || replacing;
}

int ScriptEditor::ReplaceAll(const QString& pattern, const QString& replacement, bool wholeWord,
                             bool matchCase) {
    if (pattern.isEmpty() || isReadOnly()) {
        return 0;
    }
    int replaced = 0;
    beginUndoAction();
    // From the top, without wrapping: each replacement is passed once.
    bool found = findFirst(pattern, false, matchCase, wholeWord, false, true, 0, 0);
    while (found) {
        replace(replacement);
        ++replaced;
        found = findNext();
    }
    endUndoAction();
    return replaced;
}

} // namespace qv
