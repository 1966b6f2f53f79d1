#pragma once

#include "script/ScriptSurface.h"

#include <QMessageBox>

namespace qv {

class TfrmProgress;
class TfrmQuorvane;
class UserPrompts;

// What a running script reaches of the main window: the message box, input and list-of-values
// dialogs, the script console (the progress window), the header and footer sheets and the
// load's permissions.
class WindowScriptSurface final : public ScriptSurface {
public:
    WindowScriptSurface(TfrmQuorvane& window, UserPrompts& prompts, TfrmProgress& console);

    int MessageBox(const QString& text, const QString& caption, int flags) override;
    std::optional<QString> InputQuery(const QString& caption, const QString& prompt,
                                      const QString& value) override;
    std::optional<QString> InputBox(const QString& caption, const QString& prompt,
                                    const QString& defaultValue) override;
    ScriptChoice ListOfValues(const QString& caption, const QStringList& items) override;
    bool DatabaseConnection(QStringList& fields) override;
    void ShowMainWindow() override;
    void ShowConsole() override;
    void HideConsole() override;
    ScriptConsoleData ConsoleData() const override;
    void SetConsoleData(const ScriptConsoleData& data) override;
    void ShowSheet(int sheet, bool show) override;
    void ApplyPermissions() override;

    // The message box a script's style bits ask for: its buttons in order, its icon, and the
    // default button (the first when the bits name one the box does not have).
    struct BoxStyle {
        QList<QMessageBox::StandardButton> buttons;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QMessageBox::StandardButton defaultButton = QMessageBox::Ok;
    };
    static BoxStyle StyleFor(int flags);
    // The script's code of a pressed button (1 OK ... 7 No); a box closed without one answers
    // as its Cancel, or OK when it has none.
    static int CodeFor(QMessageBox::StandardButton pressed, const BoxStyle& style);

private:
    TfrmQuorvane& window_;
    UserPrompts& prompts_;
    TfrmProgress& console_;
};

} // namespace qv
