#include "app/ProtectionControls.h"

#include "grid/SheetModel.h"

#include <QAction>
#include <QWidget>

namespace qv {

namespace {

bool IsSheetGuard(ProtectionControls::Guard guard) {
    using G = ProtectionControls::Guard;
    switch (guard) {
    case G::InsertColumns:
    case G::DeleteColumns:
    case G::InsertRows:
    case G::DeleteRows:
    case G::Comments:
    case G::Sort:
    case G::ImportData:
    case G::ExcelImport:
        return true;
    default:
        return false;
    }
}

} // namespace

void ProtectionControls::Add(Guard guard, QAction* action) {
    entries_.push_back(Entry{guard, action, nullptr, {}});
}

void ProtectionControls::Add(Guard guard, QWidget* widget) {
    entries_.push_back(Entry{guard, nullptr, widget, {}});
}

void ProtectionControls::Add(Guard guard, std::function<void(bool allowed)> apply) {
    entries_.push_back(Entry{guard, nullptr, nullptr, std::move(apply)});
}

bool ProtectionControls::Allowed(Guard guard, const ProtectionDecisions& d,
                                 const ProtectionDecisions::Sheet& sheet) {
    switch (guard) {
    case Guard::WindowList:
        return d.windowList;
    case Guard::CommandGroupList:
        return d.commandGroupList;
    case Guard::ScriptTab:
        return d.scriptTab;
    case Guard::Commands:
        return d.commands;
    case Guard::Options:
        return d.options;
    case Guard::BrowserControlMenu:
        return d.browserControlMenu;
    case Guard::ColumnSetup:
        return d.columnSetup;
    case Guard::Delays:
        return d.delays;
    case Guard::Notes:
        return d.notesEditable;
    case Guard::ConvertMenus:
        return d.convertMenus;
    case Guard::SetupDatabases:
        return d.setupDatabases;
    case Guard::MacroRecorder:
        return d.macroRecorder;
    case Guard::InsertColumns:
        return sheet.insertColumns;
    case Guard::DeleteColumns:
        return sheet.deleteColumns;
    case Guard::InsertRows:
        return sheet.insertRows;
    case Guard::DeleteRows:
        return sheet.deleteRows;
    case Guard::Comments:
        return sheet.comments;
    case Guard::Sort:
        return sheet.sort;
    case Guard::ImportData:
        return sheet.importData;
    case Guard::ExcelImport:
        return sheet.excelImport;
    case Guard::ShowHideHeader:
        return d.header.showHide;
    case Guard::ShowHideFooter:
        return d.footer.showHide;
    case Guard::ShowHideAny:
        return d.header.showHide || d.footer.showHide;
    }
    return true;
}

void ProtectionControls::ApplyWhere(const ProtectionDecisions& decisions,
                                    const ProtectionDecisions::Sheet& sheet,
                                    bool sheetGuardsOnly) const {
    for (const Entry& entry : entries_) {
        if (sheetGuardsOnly && !IsSheetGuard(entry.guard)) {
            continue;
        }
        const bool allowed = Allowed(entry.guard, decisions, sheet);
        if (entry.action) {
            entry.action->setEnabled(allowed);
        }
        if (entry.widget) {
            entry.widget->setEnabled(allowed);
        }
        if (entry.apply) {
            entry.apply(allowed);
        }
    }
}

void ProtectionControls::Apply(const ProtectionDecisions& decisions,
                               const ProtectionDecisions::Sheet& sheet, SheetModel* active) const {
    ApplyWhere(decisions, sheet, false);
    if (active) {
        active->SetAutoCol(sheet.autoCol);
        active->SetAutoRow(sheet.autoRow);
    }
}

void ProtectionControls::ApplySheet(const ProtectionDecisions& decisions,
                                    const ProtectionDecisions::Sheet& sheet,
                                    SheetModel& active) const {
    ApplyWhere(decisions, sheet, true);
    active.SetAutoCol(sheet.autoCol);
    active.SetAutoRow(sheet.autoRow);
}

QStringList SaveDialogFilters(const QString& filter) {
    const QStringList parts = filter.split(u'|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString name = parts[i].trimmed();
        QStringList patterns;
        const qsizetype open = name.lastIndexOf(u'(');
        if (open >= 0 && name.endsWith(u')')) {
            patterns = name.mid(open + 1, name.size() - open - 2).split(u' ', Qt::SkipEmptyParts);
            name = name.left(open).trimmed();
        }
        for (const QString& pattern : parts[i + 1].split(u';', Qt::SkipEmptyParts)) {
            if (!patterns.contains(pattern)) {
                patterns << pattern;
            }
        }
        filters << name + QStringLiteral(" (") + patterns.join(u' ') + u')';
    }
    return filters;
}

} // namespace qv
