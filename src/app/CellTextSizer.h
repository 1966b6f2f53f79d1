#pragma once

#include <QWidget>

namespace qv {

class CellTextBox;

// The grip at the right end of the cell text box: dragged down it makes the box taller, a line
// at a time, so that a cell's several lines can be read and edited; dragged up, smaller again.
class CellTextSizer : public QWidget {
    Q_OBJECT

public:
    CellTextSizer(CellTextBox* box, QWidget* parent = nullptr);

    // The most lines the box is made high.
    static constexpr int kMaxLines = 12;

    QSize sizeHint() const override { return {12, 12}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    CellTextBox* box_;
    int pressY_ = 0;
    int pressHeight_ = 0;
    bool dragging_ = false;
};

} // namespace qv
