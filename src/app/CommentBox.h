#pragma once

#include <QObject>
#include <array>
#include <functional>

class QPlainTextEdit;
class QWidget;

namespace qv {

class TEditGrid;

// The yellow box of a cell's comment: shown beside the cell's top-right corner to add or edit the
// comment, and popped up for reading when the pointer rests on a commented cell. What is typed
// reaches the cell when the box loses the focus or when the window commits pending edits.
class CommentBox : public QObject {
    Q_OBJECT

public:
    // Whether the comments of a sheet may be edited (the load's protection).
    using EditableSheet = std::function<bool(const TEditGrid* sheet)>;

    // The box floats in `window` over `sheets`.
    CommentBox(QWidget* window, std::array<TEditGrid*, 3> sheets, EditableSheet editable);

    // Shows the box for the cell with the comment it holds.
    void Show(TEditGrid* sheet, int col, int row);
    // Edit > Add Comment: an empty box for the current cell of `sheet`.
    void Add(TEditGrid* sheet);
    // Edit > Delete Comment: the cell of the open box, else the current cell of `sheet`, loses
    // its comment.
    void Delete(TEditGrid* sheet);
    // Whether the box is open on a cell.
    bool Showing() const;
    // Whether Edit offers Delete Comment rather than Add Comment: the box is open on a cell, or
    // the current cell of `sheet` has a comment.
    bool HasComment(const TEditGrid* sheet) const;
    // Shows the comment of a commented cell under a resting pointer, unless the box is in use.
    void PopUpUnderPointer();
    // Puts what was typed into the cell and hides the box.
    void Commit();

    QPlainTextEdit* Box() const { return box_; }

signals:
    // The load changed: a comment was typed or deleted.
    void modified();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Fill(const QString& text);

    QWidget* window_;
    std::array<TEditGrid*, 3> sheets_;
    EditableSheet editable_;
    QPlainTextEdit* box_;
    TEditGrid* sheet_ = nullptr;
    int col_ = 0;
    int row_ = 0;
    bool edited_ = false;
    bool filling_ = false;
};

} // namespace qv
