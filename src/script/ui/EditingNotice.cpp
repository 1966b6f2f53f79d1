#include "script/ui/EditingNotice.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace qv {

EditingNotice::EditingNotice(QWidget* parent) : QFrame(parent) {
    setObjectName(u"memPHPEditing"_s);
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    label_ = new QLabel(this);
    label_->setObjectName(u"lblEditingNotice"_s);
    label_->setAlignment(Qt::AlignCenter);
    label_->setTextFormat(Qt::PlainText);
    QFont bold = label_->font();
    bold.setBold(true);
    label_->setFont(bold);
    finish_ = new QPushButton(u"Finish editing"_s, this);
    finish_->setObjectName(u"btnFinishEditing"_s);
    finish_->hide();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->addWidget(label_);
    layout->addWidget(finish_, 0, Qt::AlignHCenter);
    connect(finish_, &QPushButton::clicked, this, &EditingNotice::finishClicked);
    hide();
}

QString EditingNotice::Text(const QString& editorName) {
    return QStringList{u"The PHP script is being edited in "_s,
                       editorName + u" and cannot be edited here."_s,
                       QString(),
                       u"Changes saved in "_s + editorName + u" will be "_s,
                       u"automatically applied in Quorvane."_s,
                       QString(),
                       u"The Quorvane Script editor will be "_s,
                       u"re-enabled when "_s + editorName + u" "_s,
                       u"is closed."_s}
        .join(u'\n');
}

QString EditingNotice::FinishText(const QString& editorName) {
    return QStringList{u"The PHP script is being edited in "_s,
                       editorName + u" and cannot be edited here."_s,
                       QString(),
                       u"Changes saved in "_s + editorName + u" will be "_s,
                       u"automatically applied in Quorvane."_s,
                       QString(),
                       editorName + u" returned at once, so Quorvane cannot tell"_s,
                       u"when it is closed. Click Finish editing when you are done."_s}
        .join(u'\n');
}

void EditingNotice::ShowFor(const QString& editorName) {
    editorName_ = editorName;
    label_->setText(Text(editorName));
    finish_->hide();
    adjustSize();
    show();
    raise();
}

void EditingNotice::AskForFinish() {
    label_->setText(FinishText(editorName_));
    finish_->show();
    adjustSize();
    raise();
}

} // namespace qv
