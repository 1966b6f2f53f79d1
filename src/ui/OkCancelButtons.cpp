/*
 * Creates OK and Cancel buttons parented to the dialog, plus a row layout with a stretch before
 * them so they sit on the right. The row has no parent; the caller adds it to the dialog's layout,
 * which then owns it.
 */
#include "ui/OkCancelButtons.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>

namespace qv {

OkCancelButtons MakeOkCancelButtons(QDialog* dialog) {
    OkCancelButtons buttons;
    buttons.ok = new QPushButton(QStringLiteral("OK"), dialog);
    buttons.ok->setObjectName(QStringLiteral("btnOK"));
    buttons.ok->setDefault(true);
    buttons.cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
    buttons.cancel->setObjectName(QStringLiteral("btnCancel"));
    // The dialog's own accept and reject, overridden or not.
    QObject::connect(buttons.ok, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(buttons.cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    buttons.row = new QHBoxLayout;
    buttons.row->addStretch();
    buttons.row->addWidget(buttons.ok);
    buttons.row->addWidget(buttons.cancel);
    return buttons;
}

} // namespace qv
