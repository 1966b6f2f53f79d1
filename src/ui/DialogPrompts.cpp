/*
 * Implements UserPrompts with modal Qt dialogs: message boxes for questions and notices,
 * QInputDialog for one line of text, QFileDialog for opening and saving, and TfrmDelimiter for a
 * delimiter. Each call builds a dialog, runs it with exec and turns the outcome into the return
 * value. Cancelled text and file dialogs give nullopt, and filter indexes count from 1 both going
 * in and coming out.
 */
#include "ui/DialogPrompts.h"

#include "ui/TfrmDelimiter.h"

#include <QFileDialog>
#include <QInputDialog>

namespace qv {

QMessageBox::StandardButton DialogPrompts::Ask(QWidget* parent, const QString& text,
                                               const QString& caption,
                                               QMessageBox::StandardButtons buttons,
                                               QMessageBox::Icon icon) {
    QMessageBox box(icon, caption, text, buttons, parent);
    // Plain text keeps characters such as '<' in a message, for example from a file name, from
    // being read as markup.
    box.setTextFormat(Qt::PlainText);
    // With standard buttons, exec returns the clicked button's StandardButton value, which is cast
    // back here.
    return QMessageBox::StandardButton(box.exec());
}

QMessageBox::StandardButton
DialogPrompts::AskWithDefault(QWidget* parent, const QString& text, const QString& caption,
                              QMessageBox::StandardButtons buttons, QMessageBox::Icon icon,
                              QMessageBox::StandardButton defaultButton) {
    QMessageBox box(icon, caption, text, buttons, parent);
    box.setTextFormat(Qt::PlainText);
    // NoButton leaves the choice of default to QMessageBox.
    if (defaultButton != QMessageBox::NoButton) {
        box.setDefaultButton(defaultButton);
    }
    return QMessageBox::StandardButton(box.exec());
}

void DialogPrompts::Tell(QWidget* parent, const QString& text, const QString& caption,
                         QMessageBox::Icon icon) {
    QMessageBox box(icon, caption, text, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

std::optional<QString> DialogPrompts::AskText(QWidget* parent, const QString& prompt,
                                              const QString& caption) {
    bool ok = false;
    const QString text =
        QInputDialog::getText(parent, caption, prompt, QLineEdit::Normal, QString(), &ok);
    // Cancel gives nullopt. OK on an empty field still returns an empty string, so the two cases
    // stay apart.
    if (!ok) {
        return std::nullopt;
    }
    return text;
}

std::optional<QString> DialogPrompts::EditText(QWidget* parent, const QString& prompt,
                                               const QString& caption, const QString& value) {
    bool ok = false;
    const QString text =
        QInputDialog::getText(parent, caption, prompt, QLineEdit::Normal, value, &ok);
    if (!ok) {
        return std::nullopt;
    }
    return text;
}

namespace {

// Preselects the filter at the 1-based filterIndex; 0 or an out-of-range index leaves the dialog's
// own choice. Example: with filters {"Q (*.qvn)", "All (*)"}, index 2 preselects "All (*)". The
// index returned is the position of the selected filter plus 1, so a filter not found in the list
// gives 0.
std::optional<UserPrompts::FileChoice> RunFileDialog(QFileDialog& dialog,
                                                     const QStringList& filters, int filterIndex) {
    dialog.setNameFilters(filters);
    if (filterIndex >= 1 && filterIndex <= filters.size()) {
        dialog.selectNameFilter(filters.at(filterIndex - 1));
    }
    // Only the first selected file is returned; an accepted dialog with no file counts as
    // cancelled.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return UserPrompts::FileChoice{dialog.selectedFiles().constFirst(),
                                   int(filters.indexOf(dialog.selectedNameFilter())) + 1};
}

} // namespace

std::optional<UserPrompts::FileChoice> DialogPrompts::OpenFileName(QWidget* parent,
                                                                   const QString& current,
                                                                   const QStringList& filters,
                                                                   int filterIndex) {
    QFileDialog dialog(parent, QString(), current);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    // A name typed without a suffix gets "qvn" added.
    dialog.setDefaultSuffix(QStringLiteral("qvn"));
    dialog.setOption(QFileDialog::ReadOnly, false);
    return RunFileDialog(dialog, filters, filterIndex);
}

std::optional<UserPrompts::FileChoice> DialogPrompts::SaveFileName(QWidget* parent,
                                                                   const QString& current,
                                                                   const QStringList& filters,
                                                                   int filterIndex) {
    QFileDialog dialog(parent, QString(), current);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    return RunFileDialog(dialog, filters, filterIndex);
}

// The delimiter dialog cannot be cancelled: AskDelimiter returns the choice shown however the
// dialog closes.
QString DialogPrompts::Delimiter(QWidget* parent) {
    return AskDelimiter(parent);
}

} // namespace qv
