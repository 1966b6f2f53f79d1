#pragma once

#include <QPlainTextEdit>

namespace qv {

// The Script tab's editor (memPHPScript): fixed-pitch blue text, tabs typed as tabs, both scroll
// bars, and Enter keeping the indentation of the line it breaks.
class ScriptEditor : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit ScriptEditor(QWidget* parent = nullptr);

    // The caret's line and column, both counted from 1.
    int CaretLine() const;
    int CaretColumn() const;

signals:
    // A click or key moved the caret (not a change of the text by the program).
    void caretMoved(int line, int column);
    // The keyboard focus went to another control of the program.
    void focusLost();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};

} // namespace qv
