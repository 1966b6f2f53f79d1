/*
 * Answers the forms reader's and writer's questions with modal dialogs owned by the parent widget:
 * the header dialog picks the repeating section, and message boxes show messages and ask yes/no
 * questions.
 */
#include "forms/ui/DialogFormsPrompts.h"

#include "forms/ui/TfrmHeader.h"

#include <QMessageBox>

namespace qv {

std::optional<RepeatingSection>
DialogFormsPrompts::ChooseRepeatingSection(const HeaderQuestion& question) {
    TfrmHeader dialog(parent_);
    dialog.SetQuestion(question);
    dialog.exec();
    return dialog.Answer();
}

void DialogFormsPrompts::Show(const FileMessage& message) {
    // A caption ending in "Error" gets the critical icon; any other message shows as a warning.
    const bool error = message.caption.endsWith(QStringLiteral("Error"));
    QMessageBox box(error ? QMessageBox::Critical : QMessageBox::Warning, message.caption,
                    message.text, QMessageBox::Ok, parent_);
    box.exec();
}

bool DialogFormsPrompts::Confirm(const FileMessage& question) {
    return QMessageBox::question(parent_, question.caption, question.text,
                                 QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

} // namespace qv
