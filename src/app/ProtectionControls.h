#pragma once

#include "loadfile/Protection.h"

#include <QPointer>
#include <QStringList>
#include <functional>
#include <vector>

class QAction;
class QWidget;

namespace qv {

class SheetModel;

// The main window's controls that the load's protection governs, each filed under the permission
// that allows it. The window files its menu items, buttons and boxes as it creates them; Apply
// then enables exactly what the decisions allow (for the sheet permissions, those of the active
// sheet).
class ProtectionControls {
public:
    enum class Guard {
        // Load permissions.
        WindowList,
        CommandGroupList,
        ScriptTab,
        Commands,
        Options,
        BrowserControlMenu,
        ColumnSetup,
        Delays,
        Notes,
        ConvertMenus,
        SetupDatabases,
        MacroRecorder,
        // Permissions of the active sheet.
        InsertColumns,
        DeleteColumns,
        InsertRows,
        DeleteRows,
        Comments,
        Sort,
        ImportData,
        ExcelImport,
        // Hiding and showing of the header and footer sheets.
        ShowHideHeader,
        ShowHideFooter,
        // Works when either sheet may be hidden and shown (the toolbar's Show / Hide Grids).
        ShowHideAny,
    };

    // An action is enabled, a widget enabled, and a setter called with the permission.
    void Add(Guard guard, QAction* action);
    void Add(Guard guard, QWidget* widget);
    void Add(Guard guard, std::function<void(bool allowed)> apply);

    // Whether `guard` is allowed, the sheet permissions taken from `sheet`.
    static bool Allowed(Guard guard, const ProtectionDecisions& decisions,
                        const ProtectionDecisions::Sheet& sheet);

    // Applies the load permissions and those of `sheet` to every control filed here, and the
    // sheet's dynamic rows and columns to `active`.
    void Apply(const ProtectionDecisions& decisions, const ProtectionDecisions::Sheet& sheet,
               SheetModel* active) const;
    // What entering a sheet applies: its permissions alone.
    void ApplySheet(const ProtectionDecisions& decisions, const ProtectionDecisions::Sheet& sheet,
                    SheetModel& active) const;

private:
    struct Entry {
        Guard guard;
        QPointer<QAction> action;
        QPointer<QWidget> widget;
        std::function<void(bool)> apply;
    };
    void ApplyWhere(const ProtectionDecisions& decisions, const ProtectionDecisions::Sheet& sheet,
                    bool sheetGuardsOnly) const;

    std::vector<Entry> entries_;
};

// The save dialog's filters in Qt's notation from the "Name (*.x)|*.X|..." form of the
// decisions: every name keeps its patterns and gains those after its "|".
QStringList SaveDialogFilters(const QString& filter);

} // namespace qv
