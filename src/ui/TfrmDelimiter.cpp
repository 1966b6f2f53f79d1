/*
 * A delimiter dialog with five radio buttons, with Tab checked at first, and a one-character field
 * for Other. The field's keys are filtered: a printable character replaces the field's content and
 * checks Other, while Backspace or '.' empties it. Delimiter turns the checked button into its
 * character, with Tab as the fallback. AskDelimiter runs the dialog and returns that character
 * whichever way the dialog closed.
 */
#include "ui/TfrmDelimiter.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace qv {

TfrmDelimiter::TfrmDelimiter(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("frmDelimiter"));
    setWindowTitle(QStringLiteral("Text Data"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Select the delimiter used in your data:"), this));
    auto* group = new QGroupBox(QStringLiteral("Delimiter Selection"), this);
    auto* grid = new QGridLayout(group);
    // The order here fixes Choice's index and the grid rows. Other is index 4, and the field sits
    // beside it in row 4.
    const char* names[5] = {"Tab", "Comma", "Space", "Semicolon", "Other"};
    for (int i = 0; i < 5; ++i) {
        choices_[i] = new QRadioButton(QString::fromLatin1(names[i]), group);
        grid->addWidget(choices_[i], i, 0);
    }
    choices_[0]->setChecked(true);
    txtOther_ = new QLineEdit(group);
    txtOther_->setObjectName(QStringLiteral("txtOther"));
    txtOther_->setMaxLength(1);
    txtOther_->setFixedWidth(30);
    txtOther_->installEventFilter(this);
    grid->addWidget(txtOther_, 4, 1);
    layout->addWidget(group);
    auto* proceed = new QPushButton(QStringLiteral("Continue"), this);
    proceed->setDefault(true);
    connect(proceed, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(proceed, 0, Qt::AlignRight);
}

QRadioButton* TfrmDelimiter::Choice(int index) const {
    return choices_[index];
}

bool TfrmDelimiter::eventFilter(QObject* watched, QEvent* event) {
    if (watched == txtOther_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        // Both keys are consumed, so '.' is never taken as a delimiter and the line edit never
        // sees either key.
        if (key->key() == Qt::Key_Backspace || text == QLatin1String(".")) {
            txtOther_->clear();
            return true;
        }
        // Setting the whole text keeps only the last character typed: "|" then "#" leaves "#".
        // Arrows, Delete and other non-printing keys go on to the line edit.
        if (text.size() == 1 && text.at(0).isPrint()) {
            txtOther_->setText(text);
            choices_[4]->setChecked(true);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

QString TfrmDelimiter::Delimiter() const {
    if (choices_[1]->isChecked()) {
        return QStringLiteral(",");
    }
    if (choices_[2]->isChecked()) {
        return QStringLiteral(" ");
    }
    if (choices_[3]->isChecked()) {
        return QStringLiteral(";");
    }
    if (choices_[4]->isChecked()) {
        // Other with an empty field returns an empty string.
        return txtOther_->text();
    }
    return QStringLiteral("\t");
}

QString AskDelimiter(QWidget* parent) {
    TfrmDelimiter dialog(parent);
    // The result of exec is ignored, so Esc also returns the current choice.
    dialog.exec();
    return dialog.Delimiter();
}

} // namespace qv
