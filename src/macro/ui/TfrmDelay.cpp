#include "macro/ui/TfrmDelay.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace qv {

namespace {

bool AllDigits(const QString& text) {
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// A whole number from a box, or `fallback` when it does not read (empty, too large).
int ReadWhole(const QString& text, int fallback) {
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? value : fallback;
}

} // namespace

TfrmDelay::TfrmDelay(Delays& delays, const QStringList& commandNames, QWidget* parent,
                     const QLocale& locale)
    : QDialog(parent), delays_(delays), locale_(locale) {
    setObjectName(u"frmDelay"_s);
    setWindowTitle(u"Quorvane Delays & Timeouts"_s);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setModal(false);

    pages_ = new QTabWidget(this);
    auto* standard = new QWidget(pages_);
    auto* advanced = new QWidget(pages_);
    auto* timeouts = new QWidget(pages_);
    for (QWidget* page : {standard, advanced, timeouts}) {
        page->setLayout(new QFormLayout(page));
    }
    pages_->addTab(standard, u"Standard"_s);
    pages_->addTab(advanced, u"Advanced"_s);
    pages_->addTab(timeouts, u"Timeouts"_s);

    txtDataDelay = AddBox(standard, u"txtDataDelay"_s, u"Data cell is loaded"_s, false);
    txtCellDelay = AddBox(standard, u"txtCellDelay"_s, u"Cell is processed"_s, false);
    txtFormDelay = AddBox(standard, u"txtFormDelay"_s, u"Window is activated"_s, false);
    txtKeyHold = AddBox(advanced, u"txtKeyHold"_s, u"Key press"_s, true);
    txtSystemHold = AddBox(advanced, u"txtSystemHold"_s, u"System key press"_s, true);
    txtHourGlass = AddBox(advanced, u"txtHourGlass"_s, u"Hourglass check"_s, true);
    txtCWTimeout = AddBox(timeouts, u"txtCWTimeout"_s, u"Change window (*CW)"_s, true);
    txtBrowserTimeout = AddBox(timeouts, u"txtBrowserTimeout"_s, u"Browser ready"_s, true);
    txtFieldTimeout = AddBox(timeouts, u"txtFieldTimeout"_s, u"Browser field available"_s, true);

    grdDelays = new QTableWidget(0, 2, standard);
    grdDelays->setObjectName(u"grdDelays"_s);
    grdDelays->horizontalHeader()->hide();
    grdDelays->verticalHeader()->hide();
    grdDelays->horizontalHeader()->setStretchLastSection(true);
    static_cast<QFormLayout*>(standard->layout())->addRow(grdDelays);
    connect(grdDelays, &QTableWidget::itemChanged, this, [this](QTableWidgetItem*) {
        if (!filling_) {
            changed_ = true;
        }
    });

    btnOK = new QPushButton(u"OK"_s, this);
    btnOK->setObjectName(u"btnOK"_s);
    btnOK->setDefault(true);
    btnCancel = new QPushButton(u"Cancel"_s, this);
    btnCancel->setObjectName(u"btnCancel"_s);
    btnReset = new QPushButton(u"Reset"_s, this);
    btnReset->setObjectName(u"btnReset"_s);
    connect(btnOK, &QPushButton::clicked, this, &TfrmDelay::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmDelay::btnCancelClick);
    connect(btnReset, &QPushButton::clicked, this, &TfrmDelay::btnResetClick);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnReset);
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages_);
    layout->addLayout(buttons);

    delays_.SyncCommandDelays(commandNames);
    ShowStoredValues();
}

QLineEdit* TfrmDelay::AddBox(QWidget* page, const QString& name, const QString& label,
                             bool digitsOnly) {
    auto* box = new QLineEdit(page);
    box->setObjectName(name);
    static_cast<QFormLayout*>(page->layout())->addRow(label, box);
    connect(box, &QLineEdit::textEdited, this,
            [this, box, digitsOnly](const QString& text) { CheckTyping(box, digitsOnly, text); });
    return box;
}

void TfrmDelay::CheckTyping(QLineEdit* box, bool digitsOnly, const QString& text) {
    const bool good =
        text.isEmpty() || (digitsOnly ? AllDigits(text) : ReadDecimal(text, locale_).has_value());
    if (!good) {
        // Undo the change: the text before it is kept as the box's last good text.
        const int caret = box->cursorPosition();
        box->setText(box->property("lastGood").toString());
        box->setCursorPosition(std::max(0, caret - 1));
        return;
    }
    box->setProperty("lastGood", text);
    changed_ = true;
}

void TfrmDelay::ShowStoredValues() {
    const auto show = [](QLineEdit* box, const QString& text) {
        box->setText(text);
        box->setProperty("lastGood", text);
    };
    show(txtDataDelay, WriteDecimal(delays_.dataDelay, locale_));
    show(txtCellDelay, WriteDecimal(delays_.cellDelay, locale_));
    show(txtFormDelay, WriteDecimal(delays_.formDelay, locale_));
    show(txtKeyHold, QString::number(delays_.keyHold));
    show(txtSystemHold, QString::number(delays_.systemHold));
    show(txtHourGlass, QString::number(delays_.hourGlass));
    show(txtCWTimeout, QString::number(delays_.cwTimeout));
    show(txtBrowserTimeout, QString::number(delays_.browserTimeout));
    show(txtFieldTimeout, QString::number(delays_.fieldTimeout));
    FillCommandTable();
}

void TfrmDelay::FillCommandTable() {
    filling_ = true;
    grdDelays->setRowCount(int(delays_.commandDelays.size()));
    for (int row = 0; row < grdDelays->rowCount(); ++row) {
        const Delays::CommandDelay& delay = delays_.commandDelays[size_t(row)];
        auto* name = new QTableWidgetItem(delay.name);
        // The names follow the command table; only the delays are edited here.
        name->setFlags(name->flags() & ~Qt::ItemIsEditable);
        grdDelays->setItem(row, 0, name);
        grdDelays->setItem(row, 1, new QTableWidgetItem(delay.value));
    }
    filling_ = false;
}

void TfrmDelay::SyncCommandDelays(const QStringList& commandNames) {
    delays_.SyncCommandDelays(commandNames);
    FillCommandTable();
}

void TfrmDelay::btnOKClick() {
    const auto decimal = [this](const QLineEdit* box) {
        return box->text().isEmpty() ? 0.0 : ReadDecimal(box->text(), locale_).value_or(0.0);
    };
    const auto whole = [](const QLineEdit* box, int fallback) {
        return box->text().isEmpty() ? 0 : ReadWhole(box->text(), fallback);
    };
    const Delays before = delays_;
    delays_.dataDelay = decimal(txtDataDelay);
    delays_.cellDelay = decimal(txtCellDelay);
    delays_.formDelay = decimal(txtFormDelay);
    delays_.keyHold = whole(txtKeyHold, 0);
    delays_.systemHold = whole(txtSystemHold, 0);
    delays_.hourGlass = whole(txtHourGlass, 1000);
    delays_.cwTimeout = ReadWhole(txtCWTimeout->text(), 10);
    delays_.browserTimeout = ReadWhole(txtBrowserTimeout->text(), 10);
    delays_.fieldTimeout = ReadWhole(txtFieldTimeout->text(), 10);
    for (int row = 0; row < grdDelays->rowCount(); ++row) {
        const QTableWidgetItem* item = grdDelays->item(row, 1);
        const QString value = item ? item->text() : QString();
        delays_.commandDelays[size_t(row)].value = value.isEmpty() ? u"0"_s : value;
    }
    // Also when Reset alone zeroed the command delays: the stored values changed all the same.
    if (changed_ || delays_ != before) {
        emit loadModified();
    }
    changed_ = false;
    ShowStoredValues();
    hide();
}

void TfrmDelay::btnCancelClick() {
    changed_ = false;
    ShowStoredValues();
    hide();
}

void TfrmDelay::btnResetClick() {
    ShowStoredValues();
    changed_ = false;
    filling_ = true;
    for (int row = 0; row < grdDelays->rowCount(); ++row) {
        grdDelays->item(row, 1)->setText(u"0"_s);
    }
    filling_ = false;
}

void TfrmDelay::closeEvent(QCloseEvent* event) {
    // Closing the window is Cancel: typed values do not linger for the next showing.
    btnCancelClick();
    event->accept();
}

} // namespace qv
