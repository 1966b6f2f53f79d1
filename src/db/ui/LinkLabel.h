#pragma once

#include <QLabel>

namespace qv {

// A label that acts as a link: drawn blue and underlined with a pointing hand, it reports a
// click of the left mouse button. Its text stays plain, so the caption can be read back as set.
class LinkLabel : public QLabel {
    Q_OBJECT
public:
    explicit LinkLabel(const QString& text, QWidget* parent = nullptr);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

} // namespace qv
