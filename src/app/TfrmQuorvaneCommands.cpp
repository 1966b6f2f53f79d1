// The main window's macro commands: Convert to..., Switch Load Method, the commands dialog and
// the Run Load dialog.
#include "app/TfrmQuorvane.h"
#include "grid/ui/TEditGrid.h"
#include "macro/model/CellKinds.h"
#include "macro/ui/TfrmCommands.h"
#include "macro/ui/TfrmDelay.h"
#include "macro/ui/TfrmSelection.h"
#include "ui/ToolbarIcons.h"
#include "ui/WaitCursor.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QScopedValueRollback>
#include <QToolBar>

using namespace Qt::StringLiterals;

namespace qv {

void TfrmQuorvane::CreateMacroCommands(QMenu* edit, QToolBar* toolbar) {
    // The prefix commands act on the active sheet's selection.
    const OptionsRec& options = load_->options;
    const CommandTable& table = load_->commands;
    QMenu* convert = new QMenu(u"Con&vert to..."_s, this);
    convert->setObjectName(u"mnuConvertTo"_s);
    const auto addConvert = [&](const QString& name, const QString& caption,
                                std::function<bool(SheetModel&, const CellRect&)> command) {
        QAction* action =
            convert->addAction(caption, this, [this, command] { RunPrefixCommand(command); });
        action->setObjectName(name);
    };
    addConvert(u"mnuConvertKeystrokes"_s, u"&Keystroke(s)"_s,
               [&options, &table](SheetModel& s, const CellRect& r) {
                   return ConvertToKeystrokes(s, r, options, table);
               });
    addConvert(u"mnuConvertCopyPaste"_s, u"&Copy and Paste"_s,
               [&options, &table](SheetModel& s, const CellRect& r) {
                   return ConvertToCopyAndPaste(s, r, options, table);
               });
    addConvert(u"mnuConvertAutoTab"_s, u"&Auto Tab"_s, [&table](SheetModel& s, const CellRect& r) {
        return SetNoAutoTab(s, r, false, table);
    });
    addConvert(
        u"mnuConvertNoAutoTab"_s, u"&No Auto Tab"_s,
        [&table](SheetModel& s, const CellRect& r) { return SetNoAutoTab(s, r, true, table); });
    addConvert(u"mnuConvertComment"_s, u"Co&mment"_s, [&options](SheetModel& s, const CellRect& r) {
        return SetCommented(s, r, true, options.cellComment);
    });
    addConvert(u"mnuConvertNoComment"_s, u"N&o Comment"_s,
               [&options](SheetModel& s, const CellRect& r) {
                   return SetCommented(s, r, false, options.cellComment);
               });
    QAction* mnuSwitchLoadMethod = new QAction(u"S&witch Load Method"_s, this);
    mnuSwitchLoadMethod->setObjectName(u"mnuSwitchLoadMethod"_s);
    connect(mnuSwitchLoadMethod, &QAction::triggered, this, [this, &table] {
        RunPrefixCommand([&table](SheetModel& s, const CellRect& r) {
            return SwitchLoadMethod(s, r, PrefixChange::Toggle, table);
        });
    });
    edit->addSeparator();
    edit->addMenu(convert);
    edit->addAction(mnuSwitchLoadMethod);
    guards_.Add(ProtectionControls::Guard::ConvertMenus, convert->menuAction());
    popup_->addSeparator();
    popup_->addMenu(convert);
    popup_->addAction(mnuSwitchLoadMethod);

    QAction* mnuCommands =
        edit->addAction(u"Command&s..."_s, this, [this] { ShowCommandsDialog(); });
    mnuCommands->setObjectName(u"mnuCommands"_s);
    QAction* icnCommands = toolbar->addAction(
        ToolbarIcons::Icon(u"accessories-text-editor"_s, ToolbarIcons::Glyph::Commands),
        u"Commands"_s);
    mnuCommands->setIcon(icnCommands->icon());
    icnCommands->setObjectName(u"icnCommands"_s);
    connect(icnCommands, &QAction::triggered, mnuCommands, &QAction::trigger);
    guards_.Add(ProtectionControls::Guard::Commands, mnuCommands);
    guards_.Add(ProtectionControls::Guard::Commands, icnCommands);
}

void TfrmQuorvane::ShowCommandsDialog() {
    commands_->open();
}

void TfrmQuorvane::ResetMacroDialogs() {
    // A new or opened load: the Run Load answers start afresh and the grid shows its commands.
    selection_->ResetForNewLoad();
    commands_->ShowTable();
    browserState_.Reset();
}

void TfrmQuorvane::RefillGroupBox() {
    const QScopedValueRollback guard(resetting_, true);
    cmbGroup_->clear();
    cmbGroup_->addItems(load_->commands.groupNames());
    // Nothing is shown for a group the table does not have (or none): the box never claims a
    // group the load will not run with, and choosing any group then changes the load.
    cmbGroup_->setCurrentIndex(cmbGroup_->findText(load_->commandGroup));
}

void TfrmQuorvane::RunPrefixCommand(
    const std::function<bool(SheetModel&, const CellRect&)>& command) {
    SheetModel& sheet = current_->Model();
    bool changed = false;
    {
        const WaitCursor busy;
        changed = command(sheet, sheet.Selection());
    }
    current_->viewport()->update();
    ShowCurrentCell();
    if (changed) {
        SetModified(true);
    }
}

} // namespace qv
