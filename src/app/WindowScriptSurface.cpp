#include "app/WindowScriptSurface.h"

#include "app/TfrmQuorvane.h"
#include "forms/ui/TfrmLOV.h"
#include "macro/ui/TfrmProgress.h"
#include "ui/UserPrompts.h"

using namespace Qt::StringLiterals;

namespace qv {

WindowScriptSurface::WindowScriptSurface(TfrmQuorvane& window, UserPrompts& prompts,
                                         TfrmProgress& console)
    : window_(window), prompts_(prompts), console_(console) {}

WindowScriptSurface::BoxStyle WindowScriptSurface::StyleFor(int flags) {
    using B = QMessageBox;
    BoxStyle style;
    switch (flags & 0x0F) {
    case 1:
        style.buttons = {B::Ok, B::Cancel};
        break;
    case 2:
        style.buttons = {B::Abort, B::Retry, B::Ignore};
        break;
    case 3:
        style.buttons = {B::Yes, B::No, B::Cancel};
        break;
    case 4:
        style.buttons = {B::Yes, B::No};
        break;
    case 5:
        style.buttons = {B::Retry, B::Cancel};
        break;
    default:
        style.buttons = {B::Ok};
    }
    switch (flags & 0xF0) {
    case 0x10:
        style.icon = B::Critical;
        break;
    case 0x20:
        style.icon = B::Question;
        break;
    case 0x30:
        style.icon = B::Warning;
        break;
    case 0x40:
        style.icon = B::Information;
        break;
    default:
        style.icon = B::NoIcon;
    }
    const int defaultIndex = (flags >> 8) & 0x0F;
    style.defaultButton = style.buttons.value(defaultIndex, style.buttons.first());
    return style;
}

int WindowScriptSurface::CodeFor(QMessageBox::StandardButton pressed, const BoxStyle& style) {
    using B = QMessageBox;
    if (!style.buttons.contains(pressed)) {
        pressed = style.buttons.contains(B::Cancel) ? B::Cancel : B::Ok;
    }
    switch (pressed) {
    case B::Cancel:
        return 2;
    case B::Abort:
        return 3;
    case B::Retry:
        return 4;
    case B::Ignore:
        return 5;
    case B::Yes:
        return 6;
    case B::No:
        return 7;
    default:
        return 1;
    }
}

int WindowScriptSurface::MessageBox(const QString& text, const QString& caption, int flags) {
    const BoxStyle style = StyleFor(flags);
    QMessageBox::StandardButtons buttons;
    for (const QMessageBox::StandardButton button : style.buttons) {
        buttons |= button;
    }
    return CodeFor(
        prompts_.AskWithDefault(&window_, text, caption, buttons, style.icon, style.defaultButton),
        style);
}

std::optional<QString> WindowScriptSurface::InputQuery(const QString& caption,
                                                       const QString& prompt,
                                                       const QString& value) {
    return prompts_.EditText(&window_, prompt, caption, value);
}

std::optional<QString> WindowScriptSurface::InputBox(const QString& caption, const QString& prompt,
                                                     const QString& defaultValue) {
    return prompts_.EditText(&window_, prompt, caption, defaultValue);
}

ScriptChoice WindowScriptSurface::ListOfValues(const QString& caption, const QStringList& items) {
    TfrmLOV dialog(prompts_, &window_);
    dialog.setObjectName(u"frmLOV"_s);
    dialog.setWindowTitle(caption);
    dialog.SetValues(items);
    const bool ok = dialog.exec() == QDialog::Accepted;
    return ScriptChoice{ok, dialog.Value()};
}

bool WindowScriptSurface::DatabaseConnection(QStringList& fields) {
    return window_.DatabaseConnectionDialog(&fields);
}

void WindowScriptSurface::ShowMainWindow() {
    if (window_.isMinimized() || !window_.isVisible()) {
        window_.showNormal();
    }
    window_.raise();
    window_.activateWindow();
}

void WindowScriptSurface::ShowConsole() {
    console_.ShowForMode(true);
    console_.SetStaysOnTop(false);
}

void WindowScriptSurface::HideConsole() {
    console_.hide();
}

ScriptConsoleData WindowScriptSurface::ConsoleData() const {
    ScriptConsoleData data;
    data.columnPosition = console_.ColumnsDone();
    data.columnCount = console_.ColumnTotal();
    data.rowPosition = console_.RowsDone();
    data.rowCount = console_.RowTotal();
    data.information = console_.CellText();
    data.caption = console_.windowTitle();
    return data;
}

void WindowScriptSurface::SetConsoleData(const ScriptConsoleData& data) {
    console_.SetColumnTotal(data.columnCount);
    console_.SetColumnsDone(data.columnPosition);
    console_.SetRowTotal(data.rowCount);
    console_.SetRowsDone(data.rowPosition);
    console_.SetCellText(data.information);
    if (!data.caption.isEmpty()) {
        console_.setWindowTitle(data.caption);
    }
}

void WindowScriptSurface::ShowSheet(int sheet, bool show) {
    if (sheet == LoadDocument::Header || sheet == LoadDocument::Footer) {
        window_.ShowSheet(sheet, show);
    }
}

void WindowScriptSurface::ApplyPermissions() {
    window_.ApplyProtection();
}

} // namespace qv
