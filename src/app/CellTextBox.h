#pragma once

#include <QPlainTextEdit>

namespace qv {

// The box above the sheets that shows and edits the current cell's text. One line high it acts
// like a line: Enter gives the sheet the next row. Made taller with its sizer it shows the
// cell's line breaks as lines, and Enter starts a new line.
class CellTextBox : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit CellTextBox(QWidget* parent = nullptr);

    // The text in the cells' form: line breaks as CR LF.
    QString text() const;
    // Shows a cell's text without reporting an edit.
    void setText(const QString& text);
    bool hasSelectedText() const { return textCursor().hasSelection(); }
    // Selects `length` characters from `start`, as a line edit does.
    void setSelection(int start, int length);
    int cursorPosition() const { return textCursor().position(); }

    // The height of one line of text in the box's font, frame included.
    int OneLineHeight() const;
    bool OneLineHigh() const { return height() < 2 * OneLineHeight() - frameWidth() * 2; }
    // Makes the box `lines` lines high (at least one).
    void SetLines(int lines);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // The user changed the text (typing, pasting, deleting).
    void textEdited(const QString& text);
    // Enter while the box is one line high.
    void returnPressed();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    bool setting_ = false;
};

} // namespace qv
