#pragma once

#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

namespace qv {

// The questions the main window asks the user: message boxes and file dialogs. The real ones are
// Qt's dialogs; tests answer them from a script.
class UserPrompts {
public:
    virtual ~UserPrompts() = default;
    virtual QMessageBox::StandardButton Ask(QWidget* parent, const QString& text,
                                            const QString& caption,
                                            QMessageBox::StandardButtons buttons,
                                            QMessageBox::Icon icon = QMessageBox::Question) = 0;
    virtual void Tell(QWidget* parent, const QString& text, const QString& caption,
                      QMessageBox::Icon icon = QMessageBox::Information) = 0;

    // A question whose Enter key presses `defaultButton`. Answerers that do not care which
    // button is the default answer it as Ask.
    virtual QMessageBox::StandardButton AskWithDefault(QWidget* parent, const QString& text,
                                                       const QString& caption,
                                                       QMessageBox::StandardButtons buttons,
                                                       QMessageBox::Icon icon,
                                                       QMessageBox::StandardButton defaultButton) {
        Q_UNUSED(defaultButton);
        return Ask(parent, text, caption, buttons, icon);
    }

    // A line of text ("Enter name of new group:"); nothing when cancelled.
    virtual std::optional<QString> AskText(QWidget* parent, const QString& prompt,
                                           const QString& caption) = 0;
    // A line of text that starts as `value`; nothing when cancelled. Answerers that ignore the
    // starting text answer it as AskText.
    virtual std::optional<QString> EditText(QWidget* parent, const QString& prompt,
                                            const QString& caption, const QString& value) {
        Q_UNUSED(value);
        return AskText(parent, prompt, caption);
    }

    struct FileChoice {
        QString path;
        int filterIndex = 1; // counted from 1
    };
    // `filters` in Qt's notation ("Quorvane Files (*.qvn)"); nothing when cancelled.
    virtual std::optional<FileChoice> OpenFileName(QWidget* parent, const QString& current,
                                                   const QStringList& filters, int filterIndex) = 0;
    virtual std::optional<FileChoice> SaveFileName(QWidget* parent, const QString& current,
                                                   const QStringList& filters, int filterIndex) = 0;
    // The delimiter of a file to import.
    virtual QString Delimiter(QWidget* parent) = 0;
};

} // namespace qv
