#include "loadfile/ui/TfrmProtect.h"

#include "loadfile/ui/TfrmPassword.h"
#include "ui/OkCancelButtons.h"
#include "ui/UserPrompts.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <array>
#include <span>

using namespace Qt::StringLiterals;

namespace qv {

namespace {

const QString kCaption = u"Quorvane"_s;

// One block of the permission list: its heading and the texts of its flags, in flag order.
struct Section {
    const char16_t* heading;
    std::span<const char16_t* const> texts;
};

constexpr std::array<const char16_t*, 12> kLoadTexts{u"Enable Window Name droplist",
                                                     u"Enable Command Group droplist",
                                                     u"View & edit Script code",
                                                     u"View & edit Commands",
                                                     u"View & edit Options",
                                                     u"View & edit Column setup",
                                                     u"View & edit Macro delays",
                                                     u"Edit load Notes/Description",
                                                     u"Enable cell convertion options",
                                                     u"Setup databases",
                                                     u"Enable Macro recorder",
                                                     u"Allow unencrypted files"};

constexpr std::array<const char16_t*, 11> kSheetTexts{u"Insert columns",
                                                      u"Delete columns",
                                                      u"Dynamic columns",
                                                      u"Insert rows",
                                                      u"Delete rows",
                                                      u"Dynamic rows",
                                                      u"Add, edit & delete comments",
                                                      u"Sort data",
                                                      u"Import data",
                                                      u"Excel import",
                                                      u"Allow hiding & showing"};

// The main sheet is always shown: its block has no hiding flag.
const std::array<Section, 4> kSections{
    Section{u"      Quorvane Options", kLoadTexts},
    Section{u"      Header Spreadsheet", kSheetTexts},
    Section{u"      Main Spreadsheet", std::span(kSheetTexts).first(10)},
    Section{u"      Footer Spreadsheet", kSheetTexts}};

// The row of every flag, worked out from the sections: a heading, a blank line, the flags, and a
// blank line before the next heading.
struct Layout {
    std::array<int, ProtectionRec::kFlagCount + 1> rowOfFlag{};
    int rows = 0;
};

Layout MakeLayout() {
    Layout layout;
    int row = 0;
    int flag = 1;
    for (size_t s = 0; s < kSections.size(); ++s) {
        row += s == 0 ? 2 : 3; // heading and blank line, after the blank line ending the block
        for (size_t t = 0; t < kSections[s].texts.size(); ++t) {
            layout.rowOfFlag[size_t(flag++)] = row++;
        }
    }
    layout.rows = row;
    return layout;
}

const Layout& ListLayout() {
    static const Layout layout = MakeLayout();
    return layout;
}

} // namespace

int TfrmProtect::RowOfFlag(int flag) {
    if (flag < 1 || flag > ProtectionRec::kFlagCount) {
        return -1;
    }
    return ListLayout().rowOfFlag[size_t(flag)];
}

int TfrmProtect::FlagOfRow(int row) {
    for (int flag = 1; flag <= ProtectionRec::kFlagCount; ++flag) {
        if (RowOfFlag(flag) == row) {
            return flag;
        }
    }
    return 0;
}

TfrmProtect::TfrmProtect(ProtectionRec& protection, UserPrompts& prompts, QWidget* parent)
    : QDialog(parent), protection_(protection), prompts_(prompts) {
    setObjectName(u"frmProtect"_s);
    setWindowTitle(u"Protect Load"_s);
    setModal(true);
    setMinimumSize(265, 386);
    setMaximumHeight(800);
    resize(265, 386);

    auto* label = new QLabel(u"Password to unprotect load (optional):"_s, this);
    txtPassword_ = new QLineEdit(this);
    txtPassword_->setObjectName(u"txtPassword"_s);
    txtPassword_->setEchoMode(QLineEdit::Password);
    txtPassword_->setStyleSheet(u"lineedit-password-character: 42;"_s);
    txtPassword_->setInputMethodHints(Qt::ImhSensitiveData | Qt::ImhNoPredictiveText |
                                      Qt::ImhHiddenText);
    label->setBuddy(txtPassword_);

    lstProtection_ = new QListWidget(this);
    lstProtection_->setObjectName(u"lstProtection"_s);
    const QColor navy(0, 0, 128);
    const auto addHeading = [this, navy](const QString& text) {
        auto* item = new QListWidgetItem(text, lstProtection_);
        item->setFlags(Qt::ItemIsEnabled);
        item->setForeground(navy);
        QFont bold = item->font();
        bold.setBold(true);
        item->setFont(bold);
    };
    for (size_t s = 0; s < kSections.size(); ++s) {
        if (s > 0) {
            addHeading(QString());
        }
        addHeading(QString::fromUtf16(kSections[s].heading));
        addHeading(QString());
        for (const char16_t* text : kSections[s].texts) {
            auto* item = new QListWidgetItem(QString::fromUtf16(text), lstProtection_);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
            item->setCheckState(Qt::Checked);
        }
    }
    Q_ASSERT(lstProtection_->count() == ListLayout().rows);

    chkChangeAll_ = new QCheckBox(u"Tick / untick all checkboxes"_s, this);
    chkChangeAll_->setObjectName(u"chkChangeAll"_s);
    chkChangeAll_->setChecked(true);
    connect(chkChangeAll_, &QCheckBox::toggled, this, &TfrmProtect::TickAll);

    const OkCancelButtons buttons = MakeOkCancelButtons(this);
    btnOK_ = buttons.ok;
    btnCancel_ = buttons.cancel;

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(txtPassword_);
    layout->addWidget(lstProtection_, 1);
    layout->addWidget(chkChangeAll_);
    layout->addLayout(buttons.row);
}

void TfrmProtect::ResetProtection() {
    protection_ = ProtectionRec{};
    ResetChangeAll();
}

void TfrmProtect::ResetChangeAll() {
    const QSignalBlocker block(chkChangeAll_);
    chkChangeAll_->setChecked(true);
    changeAllShown_ = true;
    ShowProtection();
}

void TfrmProtect::ShowProtection() {
    txtPassword_->setText(protection_.password);
    for (int flag = 1; flag <= ProtectionRec::kFlagCount; ++flag) {
        lstProtection_->item(RowOfFlag(flag))
            ->setCheckState(protection_.allows(flag) ? Qt::Checked : Qt::Unchecked);
    }
}

void TfrmProtect::TickAll(bool ticked) {
    for (int flag = 1; flag <= ProtectionRec::kFlagCount; ++flag) {
        lstProtection_->item(RowOfFlag(flag))->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    }
}

void TfrmProtect::showEvent(QShowEvent* event) {
    ShowProtection();
    changeAllShown_ = chkChangeAll_->isChecked();
    QDialog::showEvent(event);
}

void TfrmProtect::accept() {
    const QString entered = txtPassword_->text();
    if (!entered.isEmpty() && entered != protection_.password) {
        const std::optional<QString> confirmation = AskPassword(this);
        if (!confirmation) {
            return;
        }
        if (*confirmation != entered) {
            prompts_.Tell(this, u"The passwords do not match."_s, kCaption);
            return;
        }
    }
    protection_.password = entered;
    for (int flag = 1; flag <= ProtectionRec::kFlagCount; ++flag) {
        protection_.setAllowed(flag,
                               lstProtection_->item(RowOfFlag(flag))->checkState() == Qt::Checked);
    }
    // The password stays in the load only; the box is filled again on the next show.
    txtPassword_->clear();
    QDialog::accept();
    emit protectionApplied();
}

void TfrmProtect::reject() {
    const QSignalBlocker block(chkChangeAll_);
    chkChangeAll_->setChecked(changeAllShown_);
    txtPassword_->clear();
    QDialog::reject();
}

bool ProtectLoad(TfrmProtect& dialog) {
    QWidget* parent = dialog.parentWidget();
    if (!dialog.Protection().password.isEmpty()) {
        const std::optional<QString> entered = AskPassword(parent);
        if (!entered) {
            return false;
        }
        // Exact and case-sensitive.
        if (*entered != dialog.Protection().password) {
            dialog.Prompts().Tell(parent, u"Incorrect password."_s, kCaption);
            return false;
        }
    }
    return dialog.exec() == QDialog::Accepted;
}

} // namespace qv
