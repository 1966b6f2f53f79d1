#include "script/ui/ScriptEditor.h"

#include <QKeyEvent>
#include <QTextBlock>

using namespace Qt::StringLiterals;

namespace qv {

ScriptEditor::ScriptEditor(QWidget* parent) : QPlainTextEdit(parent) {
    setObjectName(u"memPHPScript"_s);
    QFont font(u"Courier New"_s);
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    setFont(font);
    QPalette colours = palette();
    colours.setColor(QPalette::Text, Qt::blue);
    setPalette(colours);
    setTabChangesFocus(false);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setTabStopDistance(QFontMetricsF(font).horizontalAdvance(u' ') * 8);
}

int ScriptEditor::CaretLine() const {
    return textCursor().blockNumber() + 1;
}

int ScriptEditor::CaretColumn() const {
    return textCursor().positionInBlock() + 1;
}

void ScriptEditor::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && !isReadOnly() && !(event->modifiers() & ~Qt::KeypadModifier)) {
        // The new line starts with the blanks and tabs that begin the line being broken.
        QTextCursor cursor = textCursor();
        const QString line = cursor.block().text();
        qsizetype indent = 0;
        while (indent < line.size() && (line[indent] == u' ' || line[indent] == u'\t')) {
            ++indent;
        }
        cursor.insertText(u'\n' + line.left(indent));
        setTextCursor(cursor);
        ensureCursorVisible();
    } else {
        QPlainTextEdit::keyPressEvent(event);
    }
    emit caretMoved(CaretLine(), CaretColumn());
}

void ScriptEditor::mouseReleaseEvent(QMouseEvent* event) {
    QPlainTextEdit::mouseReleaseEvent(event);
    emit caretMoved(CaretLine(), CaretColumn());
}

void ScriptEditor::focusOutEvent(QFocusEvent* event) {
    QPlainTextEdit::focusOutEvent(event);
    // Another program or a pop-up menu taking the keyboard does not leave the editor.
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason) {
        emit focusLost();
    }
}

} // namespace qv
