/*
 * Builds the modal dialog that asks for the first and last field of the repeating section and for
 * the click fields to edit as check or radio boxes. SetQuestion fills both combo boxes with the
 * same entries and the list with the click fields. After exec, Answer passes the two chosen
 * indexes and the selected click texts to ResolveHeaderChoice. The question is kept so that Answer
 * resolves those indexes against the entries the lists were filled from.
 */
#include "forms/ui/TfrmHeader.h"

#include "ui/ScreenPlacement.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>

using namespace Qt::StringLiterals;

namespace qv {

namespace {

QLabel* BigNumber(const QString& number, QWidget* parent) {
    auto* label = new QLabel(number, parent);
    QFont font = label->font();
    font.setPointSize(24);
    font.setBold(true);
    label->setFont(font);
    label->setStyleSheet(u"color: blue"_s);
    return label;
}

} // namespace

TfrmHeader::TfrmHeader(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowStaysOnTopHint) {
    setWindowTitle(u"Header Value Selection"_s);
    setModal(true);

    cmbFirst = new QComboBox(this);
    cmbFirst->setObjectName(u"cmbFirst"_s);
    cmbFirst->setToolTip(u"Select the field field of the first row of your repeating record"_s);
    cmbLast = new QComboBox(this);
    cmbLast->setObjectName(u"cmbLast"_s);
    cmbLast->setToolTip(u"Select the name of the last field of your first repeating record."_s);
    lstEditClicks = new QListWidget(this);
    lstEditClicks->setObjectName(u"lstEditClicks"_s);
    // In this mode each click toggles one item without a modifier key, so several click fields can
    // be chosen.
    lstEditClicks->setSelectionMode(QAbstractItemView::MultiSelection);
    lstEditClicks->setToolTip(u"Only select fields that are definitely check boxes or radio "
                              u"buttons and you want to edit these items."_s);
    btnOK = new QPushButton(u"OK"_s, this);
    btnOK->setObjectName(u"btnOK"_s);
    btnOK->setDefault(true);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);

    auto* grid = new QGridLayout(this);
    const auto addRow = [&](int row, const QString& number, const QString& text, QWidget* field) {
        // The big number spans two grid rows, standing beside both its text label and the field
        // below it.
        grid->addWidget(BigNumber(number, this), row, 0, 2, 1, Qt::AlignTop);
        grid->addWidget(new QLabel(text, this), row, 1);
        grid->addWidget(field, row + 1, 1);
    };
    addRow(0, u"1"_s, u"Select the name of the first field in your repeating section"_s, cmbFirst);
    addRow(2, u"2"_s, u"Select the name of the last field in your repeating section"_s, cmbLast);
    addRow(4, u"3"_s, u"Select fields to be treated as editable check or radio boxes"_s,
           lstEditClicks);
    grid->addWidget(btnOK, 6, 1, Qt::AlignRight);
    // The size is fixed at the layout's size hint, but never below 460 by 360.
    setFixedSize(sizeHint().expandedTo(QSize(460, 360)));
}

void TfrmHeader::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // In the middle of the screen, not over the window that opened the recording.
    if (!event->spontaneous()) {
        // Only a show the application asks for, as exec does, centres the dialog; a spontaneous
        // one from the window system, such as a restore, leaves it where it is.
        CentreOnScreen(*this);
    }
}

void TfrmHeader::SetQuestion(const HeaderQuestion& question) {
    question_ = question;
    cmbFirst->clear();
    cmbLast->clear();
    lstEditClicks->clear();
    for (const HeaderQuestion::Entry& entry : question.entries) {
        cmbFirst->addItem(entry.text);
        cmbLast->addItem(entry.text);
    }
    lstEditClicks->addItems(question.clickFields);
    // With no entries both combo boxes get index -1, which Answer passes on unchanged; otherwise
    // both start on the first entry.
    cmbFirst->setCurrentIndex(question.entries.isEmpty() ? -1 : 0);
    cmbLast->setCurrentIndex(question.entries.isEmpty() ? -1 : 0);
}

RepeatingSection TfrmHeader::Answer() const {
    QStringList clicks;
    // Items are read in list order, so the clicks come out in the order of question.clickFields,
    // not in the order the user selected them.
    for (int i = 0; i < lstEditClicks->count(); ++i) {
        if (lstEditClicks->item(i)->isSelected()) {
            clicks << lstEditClicks->item(i)->text();
        }
    }
    return ResolveHeaderChoice(question_, cmbFirst->currentIndex(), cmbLast->currentIndex(),
                               clicks);
}

} // namespace qv
