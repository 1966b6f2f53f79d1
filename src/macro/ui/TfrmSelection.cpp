#include "macro/ui/TfrmSelection.h"

#include "loadfile/LoadDocument.h"
#include "ui/UserPrompts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace qv {

namespace {

const QString kWindowHint = u"Name of the window to be first used in Macro loads"_s;

// A combo box that refills its list just before it drops down.
class RefillingComboBox : public QComboBox {
public:
    using QComboBox::QComboBox;
    std::function<void()> beforePopup;
    void showPopup() override {
        if (beforePopup) {
            beforePopup();
        }
        QComboBox::showPopup();
    }
};

QComboBox* ScopeBox(QWidget* parent, const QString& name, bool withRows) {
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    // In the order of SheetScope.
    box->addItems({u"Don't Load"_s, u"Selected cells"_s, u"All cells"_s});
    if (withRows) {
        box->addItem(u"These rows:"_s);
    }
    return box;
}

} // namespace

TfrmSelection::TfrmSelection(LoadDocument& load, UserPrompts& prompts, QWidget* parent)
    : QDialog(parent), load_(load), prompts_(prompts) {
    setObjectName(u"frmSelection"_s);
    setWindowTitle(u"Run Load"_s);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setModal(true);

    cmbHeader = ScopeBox(this, u"cmbHeader"_s, false);
    cmbMain = ScopeBox(this, u"cmbMain"_s, true);
    cmbFooter = ScopeBox(this, u"cmbFooter"_s, false);
    const auto digitsOnly = new QRegularExpressionValidator(QRegularExpression(u"[0-9]*"_s), this);
    txtRow1 = new QLineEdit(this);
    txtRow1->setObjectName(u"txtRow1"_s);
    txtRow1->setValidator(digitsOnly);
    txtRow2 = new QLineEdit(this);
    txtRow2->setObjectName(u"txtRow2"_s);
    txtRow2->setValidator(digitsOnly);

    auto* scope = new QGridLayout;
    scope->addWidget(new QLabel(u"Header:"_s, this), 0, 0);
    scope->addWidget(cmbHeader, 0, 1);
    scope->addWidget(new QLabel(u"Main:"_s, this), 1, 0);
    scope->addWidget(cmbMain, 1, 1);
    auto* rows = new QHBoxLayout;
    rows->addWidget(txtRow1);
    rows->addWidget(new QLabel(u"to"_s, this));
    rows->addWidget(txtRow2);
    scope->addLayout(rows, 1, 2);
    scope->addWidget(new QLabel(u"Footer:"_s, this), 2, 0);
    scope->addWidget(cmbFooter, 2, 1);

    cmbGroup = new QComboBox(this);
    cmbGroup->setObjectName(u"cmbGroup"_s);
    auto* window = new RefillingComboBox(this);
    window->beforePopup = [this, window] {
        if (!listWindows_) {
            return;
        }
        const QString text = window->currentText();
        QStringList titles = listWindows_();
        titles.sort();
        window->clear();
        window->addItems(titles);
        window->setEditText(text);
    };
    cmbWindow = window;
    cmbWindow->setObjectName(u"cmbWindow"_s);
    cmbWindow->setEditable(true);
    cmbWindow->setInsertPolicy(QComboBox::NoInsert);
    scope->addWidget(new QLabel(u"Window:"_s, this), 3, 0);
    scope->addWidget(cmbWindow, 3, 1, 1, 2);
    scope->addWidget(new QLabel(u"Command Group:"_s, this), 4, 0);
    scope->addWidget(cmbGroup, 4, 1, 1, 2);

    chkStepMode = new QCheckBox(u"Step Mode Load"_s, this);
    chkStepMode->setObjectName(u"chkStepMode"_s);
    chkLoadControl = new QCheckBox(u"Use Load Control"_s, this);
    chkLoadControl->setObjectName(u"chkLoadControl"_s);

    grpBrowser = new QGroupBox(u"Browser Control"_s, this);
    grpBrowser->setObjectName(u"grpBrowser"_s);
    chkUseBC = new QCheckBox(u"Use Browser Control"_s, grpBrowser);
    chkUseBC->setObjectName(u"chkUseBC"_s);
    rdoActiveWindow = new QRadioButton(u"Send to active window"_s, grpBrowser);
    rdoActiveWindow->setObjectName(u"rdoActiveWindow"_s);
    rdoIEWindow = new QRadioButton(u"Send to named IE windows"_s, grpBrowser);
    rdoIEWindow->setObjectName(u"rdoIEWindow"_s);
    chkIECheck = new QCheckBox(u"Stop if target window not IE"_s, grpBrowser);
    chkIECheck->setObjectName(u"chkIECheck"_s);
    chkSkipBlank = new QCheckBox(u"Skip blank Quorvane cells"_s, grpBrowser);
    chkSkipBlank->setObjectName(u"chkSkipBlank"_s);
    auto* browser = new QVBoxLayout(grpBrowser);
    for (QWidget* w : std::initializer_list<QWidget*>{chkUseBC, rdoActiveWindow, rdoIEWindow,
                                                      chkIECheck, chkSkipBlank}) {
        browser->addWidget(w);
    }

    btnOK = new QPushButton(u"OK"_s, this);
    btnOK->setObjectName(u"btnOK"_s);
    btnOK->setDefault(true);
    btnCancel = new QPushButton(u"Cancel"_s, this);
    btnCancel->setObjectName(u"btnCancel"_s);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);

    lblContinue = new QLabel(this);
    lblContinue->setObjectName(u"lblContinue"_s);
    lblContinue->setWordWrap(true);
    lblContinue->hide();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblContinue);
    layout->addLayout(scope);
    layout->addWidget(chkStepMode);
    layout->addWidget(chkLoadControl);
    layout->addWidget(grpBrowser);
    layout->addLayout(buttons);

    // Every control keeps its answer in the choices as it changes.
    const auto onScope = [this](QComboBox* box, SheetScope& scopeOf) {
        connect(box, &QComboBox::currentIndexChanged, this, [this, &scopeOf](int index) {
            if (!filling_ && index >= 0) {
                scopeOf = SheetScope(index);
            }
        });
    };
    onScope(cmbHeader, choices_.header);
    onScope(cmbMain, choices_.main);
    onScope(cmbFooter, choices_.footer);
    connect(txtRow1, &QLineEdit::textEdited, this, &TfrmSelection::RowBoxEdited);
    connect(txtRow2, &QLineEdit::textEdited, this, &TfrmSelection::RowBoxEdited);
    connect(cmbGroup, &QComboBox::currentTextChanged, this, [this](const QString& text) {
        if (!filling_) {
            choices_.group = text;
        }
    });
    connect(cmbWindow, &QComboBox::editTextChanged, this, [this](const QString& text) {
        if (!filling_) {
            choices_.window = text;
        }
        ShowWindowHint();
    });
    connect(chkStepMode, &QCheckBox::toggled, this, [this](bool on) {
        if (!filling_) {
            choices_.stepMode = on;
        }
    });
    connect(chkLoadControl, &QCheckBox::toggled, this, [this](bool on) {
        if (!filling_) {
            choices_.settings.loadControl = on;
        }
    });
    connect(chkUseBC, &QCheckBox::toggled, this, [this](bool on) {
        if (!filling_) {
            choices_.settings.useBC = on;
        }
        UpdateBrowserControls();
    });
    connect(rdoIEWindow, &QRadioButton::toggled, this, [this](bool on) {
        if (!filling_) {
            choices_.SetIEOnly(on);
            UpdateBrowserControls();
        }
    });
    connect(chkIECheck, &QCheckBox::toggled, this, [this](bool on) {
        if (!filling_) {
            choices_.SetStopIfNotIE(on);
            UpdateBrowserControls();
        }
    });
    connect(chkSkipBlank, &QCheckBox::toggled, this, [this](bool on) {
        if (!filling_) {
            choices_.settings.skipBlank = on;
        }
    });
    connect(btnOK, &QPushButton::clicked, this, &TfrmSelection::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    ShowChoices();
}

void TfrmSelection::ResetForNewLoad() {
    choices_.Reset();
    confirmed_ = false;
    continuation_.reset();
    ShowChoices();
}

void TfrmSelection::OfferContinuation(const LoadContinuation* next) {
    continuation_.reset();
    if (next != nullptr) {
        continuation_ = *next;
    }
}

void TfrmSelection::PresetContinuation() {
    lblContinue->setVisible(continuation_.has_value());
    if (!continuation_) {
        return;
    }
    const LoadContinuation& next = *continuation_;
    lblContinue->setText(ContinuationNotice(next));
    if (next.headerSent) {
        choices_.header = SheetScope::DontLoad;
    }
    if (next.mainSent) {
        choices_.main = SheetScope::DontLoad;
        return;
    }
    // A load over some columns goes on over the same ones: they are selected for it.
    if (next.firstCol > 1 || next.lastCol < load_.main().LastCol()) {
        load_.main().SetSelection({next.firstCol, next.firstRow}, {next.lastCol, next.lastRow});
        choices_.main = SheetScope::SelectedCells;
        return;
    }
    choices_.main = SheetScope::TheseRows;
    choices_.firstRow = QString::number(next.firstRow);
    choices_.lastRow = QString::number(next.lastRow);
}

bool TfrmSelection::AskLoadScope(LoadParamsRec& params, bool force) {
    if (force || !confirmed_) {
        if (exec() != QDialog::Accepted) {
            return false;
        }
        confirmed_ = true;
    }
    choices_.FillLoadParams(params, load_);
    return true;
}

void TfrmSelection::showEvent(QShowEvent* event) {
    PrepareToShow();
    QDialog::showEvent(event);
}

void TfrmSelection::PrepareToShow() {
    choices_.TakeFromLoad(load_);
    choices_.PresetScopes(load_);
    PresetContinuation();
    ShowChoices();
    const bool macroLoads = load_.options.enableMacro;
    cmbWindow->setEnabled(macroLoads);
    cmbGroup->setEnabled(macroLoads);
}

void TfrmSelection::ShowChoices() {
    filling_ = true;
    cmbHeader->setCurrentIndex(int(choices_.header));
    cmbMain->setCurrentIndex(int(choices_.main));
    cmbFooter->setCurrentIndex(int(choices_.footer));
    txtRow1->setText(choices_.firstRow);
    txtRow2->setText(choices_.lastRow);
    cmbGroup->clear();
    cmbGroup->addItems(load_.commands.groupNames());
    cmbGroup->setCurrentIndex(cmbGroup->findText(choices_.group));
    cmbWindow->setEditText(choices_.window);
    chkStepMode->setChecked(choices_.stepMode);
    chkLoadControl->setChecked(choices_.settings.loadControl);
    chkUseBC->setChecked(choices_.settings.useBC);
    (choices_.settings.ieOnly ? rdoIEWindow : rdoActiveWindow)->setChecked(true);
    chkIECheck->setChecked(choices_.settings.stopIfNotIE);
    chkSkipBlank->setChecked(choices_.settings.skipBlank);
    filling_ = false;
    ShowWindowHint();
    UpdateBrowserControls();
}

void TfrmSelection::ShowWindowHint() {
    const QString text = cmbWindow->currentText();
    cmbWindow->setToolTip(text.isEmpty() ? kWindowHint : text);
}

void TfrmSelection::UpdateBrowserControls() {
    const bool on = chkUseBC->isChecked();
    for (QWidget* w :
         std::initializer_list<QWidget*>{rdoActiveWindow, rdoIEWindow, chkIECheck, chkSkipBlank}) {
        w->setEnabled(on);
    }
    // The named mode keeps the stop check ticked.
    if (chkIECheck->isChecked() != choices_.settings.stopIfNotIE) {
        const bool wasFilling = filling_;
        filling_ = true;
        chkIECheck->setChecked(choices_.settings.stopIfNotIE);
        filling_ = wasFilling;
    }
}

void TfrmSelection::RowBoxEdited() {
    choices_.firstRow = txtRow1->text();
    choices_.lastRow = txtRow2->text();
    if (choices_.RowsEdited(load_.main().LastRow())) {
        // Only the adjusted box changes, so the caret stays where the user types.
        if (txtRow1->text() != choices_.firstRow) {
            txtRow1->setText(choices_.firstRow);
        }
        if (txtRow2->text() != choices_.lastRow) {
            txtRow2->setText(choices_.lastRow);
        }
    }
    filling_ = true;
    cmbMain->setCurrentIndex(int(choices_.main));
    filling_ = false;
}

void TfrmSelection::btnOKClick() {
    if (const std::optional<QString> message = choices_.CheckOK(load_, findNamedBrowser_)) {
        prompts_.Tell(this, *message, u"Quorvane Error"_s, QMessageBox::Critical);
        return;
    }
    bool changed = false;
    if (choices_.group != load_.commandGroup) {
        load_.commandGroup = choices_.group;
        changed = true;
    }
    if (choices_.window != load_.targetWindow) {
        load_.targetWindow = choices_.window;
        changed = true;
    }
    // These choices are saved with the load, so a change to them is a change to the load.
    if (choices_.settings != load_.runLoad) {
        load_.runLoad = choices_.settings;
        changed = true;
    }
    if (changed) {
        load_.modified = true;
        emit loadChanged();
    }
    accept();
}

} // namespace qv
