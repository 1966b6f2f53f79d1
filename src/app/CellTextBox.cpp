#include "app/CellTextBox.h"

#include <QKeyEvent>
#include <QScopedValueRollback>

namespace qv {

CellTextBox::CellTextBox(QWidget* parent) : QPlainTextEdit(parent) {
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setTabChangesFocus(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    document()->setDocumentMargin(2);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    SetLines(1);
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (!setting_) {
            emit textEdited(text());
        }
    });
}

QString CellTextBox::text() const {
    QString text = toPlainText();
    text.replace(QChar(0x2029), QLatin1Char('\n'));
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return text;
}

void CellTextBox::setText(const QString& text) {
    const QScopedValueRollback guard(setting_, true);
    QString shown = text;
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    setPlainText(shown);
}

void CellTextBox::setSelection(int start, int length) {
    QTextCursor cursor = textCursor();
    cursor.setPosition(start);
    cursor.setPosition(start + length, QTextCursor::KeepAnchor);
    setTextCursor(cursor);
}

int CellTextBox::OneLineHeight() const {
    return fontMetrics().lineSpacing() + 2 * int(document()->documentMargin()) + 2 * frameWidth();
}

void CellTextBox::SetLines(int lines) {
    const int line = fontMetrics().lineSpacing();
    setFixedHeight(OneLineHeight() + (std::max(1, lines) - 1) * line);
}

QSize CellTextBox::sizeHint() const {
    return {QPlainTextEdit::sizeHint().width(), height()};
}

QSize CellTextBox::minimumSizeHint() const {
    return {QPlainTextEdit::minimumSizeHint().width(), OneLineHeight()};
}

void CellTextBox::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && !(event->modifiers() & Qt::AltModifier) && OneLineHigh()) {
        emit returnPressed();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void CellTextBox::changeEvent(QEvent* event) {
    QPlainTextEdit::changeEvent(event);
    // The box keeps its number of lines in a new font.
    if (event->type() == QEvent::FontChange) {
        const int lines = OneLineHigh() ? 1
                                        : 1 + (height() - OneLineHeight()) /
                                                  std::max(1, fontMetrics().lineSpacing());
        SetLines(lines);
    }
}

} // namespace qv
