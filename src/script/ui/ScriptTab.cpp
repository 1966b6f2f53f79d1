#include "script/ui/ScriptTab.h"

#include "script/ui/EditingNotice.h"
#include "script/ui/ScriptEditor.h"

#include <QAction>
#include <QEvent>
#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace qv {

namespace {

QAction* NewButton(QToolBar* toolbar, const QString& name, const QString& caption) {
    QAction* action = toolbar->addAction(caption);
    action->setObjectName(name);
    action->setToolTip(caption);
    return action;
}

} // namespace

ScriptTab::ScriptTab(QWidget* parent) : QWidget(parent) {
    setObjectName(u"tabScript"_s);
    toolbar_ = new QToolBar(this);
    toolbar_->setObjectName(u"ScriptingToolbar"_s);
    stop_ = NewButton(toolbar_, u"icnStopScript"_s, u"Stop script"_s);
    start_ = NewButton(toolbar_, u"icnStartScript"_s, u"Start script"_s);
    restart_ = NewButton(toolbar_, u"icnRestartScript"_s, u"Restart script"_s);
    toolbar_->addSeparator();
    edit_ = NewButton(toolbar_, u"icnEditScript"_s, u"Edit in external editor"_s);
    stop_->setEnabled(false);
    restart_->setEnabled(false);

    splitter_ = new QSplitter(Qt::Vertical, this);
    editor_ = new ScriptEditor(splitter_);
    errors_ = new QPlainTextEdit(splitter_);
    errors_->setObjectName(u"memPHPErrors"_s);
    errors_->setReadOnly(true);
    errors_->setLineWrapMode(QPlainTextEdit::NoWrap);
    splitter_->addWidget(editor_);
    splitter_->addWidget(errors_);
    splitter_->setStretchFactor(0, 4);
    splitter_->setStretchFactor(1, 1);
    splitter_->setChildrenCollapsible(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolbar_);
    layout->addWidget(splitter_, 1);

    notice_ = new EditingNotice(this);
    editor_->installEventFilter(this);

    connect(editor_, &QPlainTextEdit::textChanged, this, [this] {
        if (!showing_) {
            emit scriptEdited(editor_->toPlainText());
        }
    });
}

QString ScriptTab::Script() const {
    return editor_->toPlainText();
}

void ScriptTab::ShowScript(const QString& text) {
    const QScopedValueRollback guard(showing_, true);
    editor_->setPlainText(text);
}

void ScriptTab::ReplaceScript(const QString& text) {
    if (text == editor_->toPlainText()) {
        return;
    }
    // As one edit, so that Undo brings the previous version back.
    QTextCursor cursor(editor_->document());
    cursor.select(QTextCursor::Document);
    cursor.insertText(text);
}

void ScriptTab::AddErrorLine(const QString& line) {
    errors_->appendPlainText(line);
}

void ScriptTab::ClearErrors() {
    errors_->clear();
}

void ScriptTab::LockForExternalEdit(const QString& editorName) {
    editor_->setReadOnly(true);
    notice_->ShowFor(editorName);
    PlaceNotice();
}

void ScriptTab::UnlockAfterExternalEdit() {
    notice_->hide();
    editor_->setReadOnly(false);
}

void ScriptTab::OfferFinishEditing() {
    notice_->AskForFinish();
    PlaceNotice();
}

void ScriptTab::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    PlaceNotice();
}

bool ScriptTab::eventFilter(QObject* watched, QEvent* event) {
    if (watched == editor_ && (event->type() == QEvent::Resize || event->type() == QEvent::Move)) {
        PlaceNotice();
    }
    return QWidget::eventFilter(watched, event);
}

void ScriptTab::PlaceNotice() {
    if (notice_->isHidden()) {
        return;
    }
    // Centred over the editor, never larger than it.
    const QRect area(editor_->mapTo(this, QPoint(0, 0)), editor_->size());
    notice_->adjustSize();
    const QSize size = notice_->sizeHint().boundedTo(area.size());
    notice_->setGeometry(
        QRect(QPoint(0, 0), size)
            .translated(area.center() - QPoint(size.width() / 2, size.height() / 2)));
    notice_->raise();
}

} // namespace qv
