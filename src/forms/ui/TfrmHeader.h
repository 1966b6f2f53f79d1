#pragma once

#include "forms/FormsPrompts.h"

#include <QDialog>

class QComboBox;
class QListWidget;
class QPushButton;

namespace qv {

// "Header Value Selection": which fields start and end the repeating section of a recording and
// which clicked fields are editable check or radio boxes. Only OK closes it.
class TfrmHeader : public QDialog {
    Q_OBJECT

public:
    explicit TfrmHeader(QWidget* parent = nullptr);

    // Fills the lists; the first entry of both boxes is selected.
    void SetQuestion(const HeaderQuestion& question);
    // The chosen section, the clicks before it and inside it counted in.
    RepeatingSection Answer() const;

    QComboBox* cmbFirst = nullptr;
    QComboBox* cmbLast = nullptr;
    QListWidget* lstEditClicks = nullptr;
    QPushButton* btnOK = nullptr;

public slots:
    void reject() override {} // the question must be answered

protected:
    void showEvent(QShowEvent* event) override;

private:
    HeaderQuestion question_;
};

} // namespace qv
