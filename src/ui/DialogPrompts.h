/*
 * Declares DialogPrompts, the UserPrompts implementation that asks each question with a modal Qt
 * dialog on `parent` and blocks until it closes. Text and file prompts return nullopt when
 * cancelled. File choices carry the chosen path and the 1-based index of the filter in use.
 */
#pragma once

#include "ui/UserPrompts.h"

namespace qv {

// The questions asked with Qt's message boxes and file dialogs, and the delimiter dialog.
class DialogPrompts : public UserPrompts {
public:
    // Returns the button the user clicked.
    QMessageBox::StandardButton Ask(QWidget* parent, const QString& text, const QString& caption,
                                    QMessageBox::StandardButtons buttons,
                                    QMessageBox::Icon icon) override;
    void Tell(QWidget* parent, const QString& text, const QString& caption,
              QMessageBox::Icon icon) override;
    // Like Ask, but defaultButton, unless NoButton, is preselected so that Enter chooses it.
    QMessageBox::StandardButton AskWithDefault(QWidget* parent, const QString& text,
                                               const QString& caption,
                                               QMessageBox::StandardButtons buttons,
                                               QMessageBox::Icon icon,
                                               QMessageBox::StandardButton defaultButton) override;
    std::optional<QString> AskText(QWidget* parent, const QString& prompt,
                                   const QString& caption) override;
    std::optional<QString> EditText(QWidget* parent, const QString& prompt, const QString& caption,
                                    const QString& value) override;
    // Opens only existing files; filterIndex selects a filter, counting from 1.
    std::optional<FileChoice> OpenFileName(QWidget* parent, const QString& current,
                                           const QStringList& filters, int filterIndex) override;
    std::optional<FileChoice> SaveFileName(QWidget* parent, const QString& current,
                                           const QStringList& filters, int filterIndex) override;
    // Always returns a delimiter, because the dialog offers no cancel.
    QString Delimiter(QWidget* parent) override;
};

} // namespace qv
