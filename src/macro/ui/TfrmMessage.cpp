#include "macro/ui/TfrmMessage.h"

#include "ui/ScreenPlacement.h"

#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace qv {

namespace {

constexpr int kMargin = 16;

} // namespace

TfrmMessage::TfrmMessage(const QString& text, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowStaysOnTopHint) {
    setObjectName(u"frmMessage"_s);
    setWindowTitle(u"Quorvane Prompt"_s);
    lblMessage_ = new QLabel(this);
    lblMessage_->setObjectName(u"lblMessage"_s);
    // The cell's text as it is: no markup.
    lblMessage_->setTextFormat(Qt::PlainText);
    lblMessage_->setText(text);
    btnContinue_ = new QPushButton(u"Continue Load"_s, this);
    btnContinue_->setObjectName(u"btnContinue"_s);
    btnContinue_->setDefault(true);
    // Default and cancel button at once: Enter, Esc and a click all just close the prompt.
    connect(btnContinue_, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    layout->addWidget(lblMessage_);
    layout->addWidget(btnContinue_, 0, Qt::AlignHCenter);
}

void TfrmMessage::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (event->spontaneous()) {
        return;
    }
    // As wide as the text in one line, with the label's margin on both sides; a text wider than
    // the screen wraps instead, so that the button stays on the screen.
    const int usable = MainScreenArea().width() - (frameGeometry().width() - width());
    int wanted = lblMessage_->sizeHint().width() + 2 * lblMessage_->x();
    if (wanted > usable) {
        lblMessage_->setWordWrap(true);
        // The window's minimum size still holds the one-line width until the layout is redone.
        layout()->activate();
        wanted = usable;
    }
    const int height = heightForWidth(wanted);
    resize(wanted, height > 0 ? height : sizeHint().height());
    CentreOnScreen(*this);
    raise();
    activateWindow();
    btnContinue_->setFocus();
}

} // namespace qv
