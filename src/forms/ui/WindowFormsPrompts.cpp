#include "forms/ui/WindowFormsPrompts.h"

#include "forms/ui/TfrmHeader.h"
#include "ui/UserPrompts.h"

#include <QApplication>

namespace qv {

namespace {

// Questions come in the middle of a file operation that shows the hourglass: the user answers
// them with the ordinary pointer.
class ArrowCursor {
public:
    ArrowCursor() { QApplication::setOverrideCursor(Qt::ArrowCursor); }
    ~ArrowCursor() { QApplication::restoreOverrideCursor(); }
    ArrowCursor(const ArrowCursor&) = delete;
    ArrowCursor& operator=(const ArrowCursor&) = delete;
};

QMessageBox::Icon IconOf(const QString& caption) {
    if (caption.endsWith(QStringLiteral("Error"))) {
        return QMessageBox::Critical;
    }
    if (caption.endsWith(QStringLiteral("Warning"))) {
        return QMessageBox::Warning;
    }
    return QMessageBox::Information;
}

} // namespace

std::optional<RepeatingSection>
WindowFormsPrompts::ChooseRepeatingSection(const HeaderQuestion& question) {
    const ArrowCursor arrow;
    TfrmHeader dialog(parent_);
    dialog.SetQuestion(question);
    dialog.exec();
    return dialog.Answer();
}

void WindowFormsPrompts::Show(const FileMessage& message) {
    const ArrowCursor arrow;
    prompts_.Tell(parent_, message.text, message.caption, IconOf(message.caption));
}

bool WindowFormsPrompts::Confirm(const FileMessage& question) {
    const ArrowCursor arrow;
    return prompts_.Ask(parent_, question.text, question.caption,
                        QMessageBox::Yes | QMessageBox::No,
                        IconOf(question.caption)) == QMessageBox::Yes;
}

} // namespace qv
