/*
 * Builds the Script tab: a toolbar of four actions, a vertical splitter with the script editor
 * above a read-only error list, and an editing notice laid over the editor. Changes to the
 * editor's text reach listeners through scriptEdited, except while quiet_ is set; ShowScript and
 * ReplaceScript set it around their own changes, and ReplaceScript then emits once itself. The tab
 * filters events from two widgets. For the editor, it keeps the notice centred. For the error
 * list's viewport, a double click on a line that names a script line moves the caret there. The
 * editor is read-only while either of two flags is set.
 */
#include "script/ui/ScriptTab.h"

#include "script/ui/EditingNotice.h"
#include "script/ui/ScriptEditor.h"

#include <QAction>
#include <QEvent>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScopedValueRollback>
#include <QSplitter>
#include <QTextBlock>
#include <QToolBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace qv {

namespace {

// Adds a text action whose object name lets other code find it, with a tooltip that repeats the
// caption.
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
    // Stop and Restart start disabled, so only Start and Edit can be used until other code enables
    // them.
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
    // A 4:1 stretch gives the editor about four fifths of any added height; children that can't
    // collapse keep either pane from being dragged shut.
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
    // The filter goes on the viewport because a scroll area's mouse events are delivered there,
    // not to the QPlainTextEdit itself.
    errors_->viewport()->installEventFilter(this);

    connect(editor_, &QsciScintilla::textChanged, this, [this] {
        if (!quiet_) {
            emit scriptEdited(editor_->text());
        }
    });
}

QString ScriptTab::Script() const {
    return editor_->text();
}

void ScriptTab::ShowScript(const QString& text) {
    // QScopedValueRollback sets quiet_ for this scope and restores its earlier value on exit, so
    // showing a loaded script emits nothing.
    const QScopedValueRollback guard(quiet_, true);
    editor_->ShowText(text);
}

void ScriptTab::ReplaceScript(const QString& text) {
    // Identical text is skipped, so it produces neither an undo step nor a scriptEdited.
    if (text == editor_->text()) {
        return;
    }
    // Scintilla reports the removal and the insertion apart; the change is one.
    {
        const QScopedValueRollback guard(quiet_, true);
        editor_->ReplaceText(text);
    }
    // Emitted once, after the guard has restored quiet_, with the text as the editor now holds it.
    emit scriptEdited(editor_->text());
}

void ScriptTab::AddErrorLine(const QString& line) {
    errors_->appendPlainText(line);
}

void ScriptTab::ClearErrors() {
    errors_->clear();
}

std::optional<int> ScriptTab::ScriptLineOf(const QString& errorLine) {
    // The script's file after a folder separator, a blank or a quote, and its line as php writes
    // it in messages ("on line N"), in "Uncaught ... in file:N" and in stack traces ("file(N)").
    static const QRegularExpression named(uR"re((?:^|[\s/\\'"])qvtempfile(?:-[^\s/\\]*?)?\.php)re"
                                          uR"re((?:\s+on\s+line\s+(\d+)|:(\d+)|\((\d+)\)))re"_s);
    std::optional<int> line;
    QRegularExpressionMatchIterator matches = named.globalMatch(errorLine);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        for (int group = 1; group <= 3; ++group) {
            bool ok = false;
            const int number = match.captured(group).toInt(&ok);
            if (ok && number >= 1) {
                line = number; // the last one named is the place of the error
            }
        }
    }
    return line;
}

// Reads the whole output line under the viewport point. It returns false when that line names no
// script line, so the double click then goes on to the list as usual.
bool ScriptTab::GoToErrorAt(const QPoint& position) {
    const std::optional<int> line =
        ScriptLineOf(errors_->cursorForPosition(position).block().text());
    if (!line) {
        return false;
    }
    editor_->GoToLine(*line);
    // Focus moves to the editor so the caret on that line shows and typing lands there.
    editor_->setFocus(Qt::OtherFocusReason);
    return true;
}

void ScriptTab::LockForExternalEdit(const QString& editorName) {
    externalEdit_ = true;
    ApplyReadOnly();
    // The notice is placed after ShowFor because PlaceNotice does nothing while the notice is
    // hidden.
    notice_->ShowFor(editorName);
    PlaceNotice();
}

void ScriptTab::UnlockAfterExternalEdit() {
    notice_->hide();
    externalEdit_ = false;
    ApplyReadOnly();
}

void ScriptTab::SetProtected(bool isProtected) {
    protected_ = isProtected;
    ApplyReadOnly();
}

void ScriptTab::ApplyReadOnly() {
    // Clearing one reason leaves the other in force: unlocking after an external edit keeps a
    // protected load read-only.
    editor_->setReadOnly(protected_ || externalEdit_);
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
    // Dragging the splitter moves or resizes the editor without resizing the tab, so the notice is
    // placed again here.
    if (watched == editor_ && (event->type() == QEvent::Resize || event->type() == QEvent::Move)) {
        PlaceNotice();
    }
    // The double click is consumed only when it led to a script line.
    if (watched == errors_->viewport() && event->type() == QEvent::MouseButtonDblClick &&
        GoToErrorAt(static_cast<QMouseEvent*>(event)->position().toPoint())) {
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void ScriptTab::PlaceNotice() {
    if (notice_->isHidden()) {
        return;
    }
    // Centred over the editor, never larger than it.
    const QRect area(editor_->mapTo(this, QPoint(0, 0)), editor_->size());
    // adjustSize comes first so that sizeHint reflects the notice's current text. boundedTo then
    // cuts a larger hint down to the editor's size.
    notice_->adjustSize();
    const QSize size = notice_->sizeHint().boundedTo(area.size());
    notice_->setGeometry(
        QRect(QPoint(0, 0), size)
            .translated(area.center() - QPoint(size.width() / 2, size.height() / 2)));
    notice_->raise();
}

} // namespace qv
