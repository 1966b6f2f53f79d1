#pragma once

#include "core/AppPaths.h"
#include "macro/CommandsEditor.h"

#include <QDialog>
#include <functional>
#include <optional>

class QPushButton;
class QTableView;
class QToolButton;

namespace qv {

class CommandGridModel;
class LoadDocument;
class UserPrompts;

// The commands dialog: edits the load's command table in a grid. OK keeps the edits, Cancel
// brings back the table as it was when the dialog was shown; Make Default and Load Defaults write
// and read the default table in commands.dat; the speed buttons add, rename and delete groups.
class TfrmCommands : public QDialog {
    Q_OBJECT
public:
    // `load` and `prompts` must outlive the dialog; `paths` tells where commands.dat lives.
    TfrmCommands(LoadDocument& load, UserPrompts& prompts, AppPaths paths,
                 QWidget* parent = nullptr);
    ~TfrmCommands() override;

    // The table was replaced from outside (a new or opened load): the grid shows it again.
    void ShowTable();

    QTableView* Grid() const { return grdCommands; }

    void btnOKClick();
    void btnCancelClick();
    void btnMakeDefaultClick();
    void btnLoadDefaultsClick();
    void btnAddGroupClick();
    void btnRenameGroupClick();
    void btnDeleteGroupClick();

    // Toggles the load method prefix on the grid's selection (never in the last column).
    void pckSwitchLoadMethodClick();

    void reject() override;

signals:
    // OK closed the dialog; `changed` when the table differs from the one shown (the load is
    // then modified and the per-command delays must follow the command names).
    void commandsConfirmed(bool changed);
    // The load's chosen group was renamed, deleted or brought back: the group lists refill.
    void chosenGroupChanged();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int SelectedColumn() const;
    void ShowError(const QString& message);
    void SpreadColumnWidths();
    void NoteChosenGroup(const QString& before);

    LoadDocument& load_;
    UserPrompts& prompts_;
    AppPaths paths_;
    CommandsEditor editor_;
    CommandGridModel* model_ = nullptr;

    QTableView* grdCommands = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnMakeDefault = nullptr;
    QPushButton* btnLoadDefaults = nullptr;
    QToolButton* btnAddGroup = nullptr;
    QToolButton* btnRenameGroup = nullptr;
    QToolButton* btnDeleteGroup = nullptr;
};

} // namespace qv
