/*
 * Edits the load's command table in a modal dialog through a CommandsEditor, shown in a grid whose
 * model reads the editor's table directly. Each show calls Begin; OK calls Confirm, and Cancel or
 * any other way out calls Cancel, so the edits in between are kept or dropped together. Buttons
 * add, rename and delete group columns and write or read the default commands file, and a context
 * menu switches the load method of the selected cells. The model is reset after each editor call
 * that can change the table's shape. chosenGroupChanged fires when an action changes the load's
 * chosen group, and commandsConfirmed fires on OK.
 */
#include "macro/ui/TfrmCommands.h"

#include "loadfile/LoadDocument.h"
#include "ui/UserPrompts.h"
#include "ui/WaitCursor.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QColor>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace qv {

namespace {

const QString kCaption = u"Quorvane"_s;
const QString kErrorCaption = u"Quorvane Error"_s;
const QString kCommandsFile = u"commands.dat"_s;

} // namespace

// The command table in the grid: the titles in the header, one grid row per command row and
// one blank row at the bottom that grows the table when typed into.
class CommandGridModel : public QAbstractTableModel {
public:
    CommandGridModel(CommandsEditor& editor, QObject* parent)
        : QAbstractTableModel(parent), editor_(editor) {}

    int rowCount(const QModelIndex& parent = {}) const override {
        // Table row 0 holds the titles, so the grid shows table rows 1 onward plus one blank row.
        // A table of 4 rows gives max(3, 0) + 1 = 4 grid rows, and an empty table gives 1.
        return parent.isValid() ? 0 : std::max(editor_.table().rowCount() - 1, 0) + 1;
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : editor_.table().columnCount();
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role == Qt::DisplayRole || role == Qt::EditRole) {
            // Grid row r shows table row r + 1, skipping the title row.
            return editor_.table().cell(index.row() + 1, index.column());
        }
        // Column 0 is drawn white and bold; the other columns keep the view's defaults.
        if (role == Qt::BackgroundRole && index.column() == 0) {
            return QColor(Qt::white);
        }
        if (role == Qt::FontRole && index.column() == 0) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return {};
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
            return editor_.table().cell(0, section);
        }
        if (orientation == Qt::Vertical && role == Qt::DisplayRole) {
            // Numbering starts at 1, although the constructor hides this header.
            return section + 1;
        }
        return {};
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        return QAbstractTableModel::flags(index) | Qt::ItemIsEditable;
    }
    bool setData(const QModelIndex& index, const QVariant& value, int role) override {
        if (role != Qt::EditRole || !index.isValid()) {
            return false;
        }
        const QString text = value.toString();
        const int row = index.row() + 1;
        // Unchanged text is refused, so leaving an editor without typing neither calls SetCell nor
        // grows the table from the blank row.
        if (text == editor_.table().cell(row, index.column())) {
            return false;
        }
        if (index.row() == rowCount() - 1) {
            // The blank row took text: the table grows and a new blank row follows.
            beginInsertRows({}, rowCount(), rowCount());
            editor_.SetCell(row, index.column(), text);
            endInsertRows();
        } else {
            editor_.SetCell(row, index.column(), text);
        }
        emit dataChanged(index, index);
        return true;
    }
    void Refresh() {
        // An empty reset makes the view read everything again after the editor changed the table
        // behind the model.
        beginResetModel();
        endResetModel();
    }

private:
    CommandsEditor& editor_;
};

TfrmCommands::TfrmCommands(LoadDocument& load, UserPrompts& prompts, AppPaths paths,
                           QWidget* parent)
    : QDialog(parent), load_(load), prompts_(prompts), paths_(std::move(paths)),
      editor_(load.commands, load.commandGroup) {
    setObjectName(u"frmCommands"_s);
    setWindowTitle(u"Quorvane Commands"_s);
    setModal(true);

    model_ = new CommandGridModel(editor_, this);
    grdCommands = new QTableView(this);
    grdCommands->setObjectName(u"grdCommands"_s);
    grdCommands->setModel(model_);
    grdCommands->verticalHeader()->hide();
    QFont titleFont = grdCommands->horizontalHeader()->font();
    titleFont.setBold(true);
    grdCommands->horizontalHeader()->setFont(titleFont);
    grdCommands->setContextMenuPolicy(Qt::CustomContextMenu);
    auto* popup = new QMenu(this);
    popup->addAction(u"Switch Load Method"_s, this, [this] { pckSwitchLoadMethodClick(); });
    // The menu is created once and shown at the click point, mapped from viewport coordinates to
    // screen coordinates.
    connect(grdCommands, &QWidget::customContextMenuRequested, this,
            [this, popup](QPoint pos) { popup->popup(grdCommands->viewport()->mapToGlobal(pos)); });

    // Each tool button shows its hint both as its text and as its tooltip.
    const auto speedButton = [this](const QString& name, const QString& hint) {
        auto* button = new QToolButton(this);
        button->setObjectName(name);
        button->setText(hint);
        button->setToolTip(hint);
        return button;
    };
    btnAddGroup = speedButton(u"btnAddGroup"_s, u"Add group"_s);
    btnRenameGroup = speedButton(u"btnRenameGroup"_s, u"Rename group"_s);
    btnDeleteGroup = speedButton(u"btnDeleteGroup"_s, u"Delete group"_s);
    btnOK = new QPushButton(u"OK"_s, this);
    btnOK->setObjectName(u"btnOK"_s);
    btnOK->setDefault(true);
    btnCancel = new QPushButton(u"Cancel"_s, this);
    btnCancel->setObjectName(u"btnCancel"_s);
    btnMakeDefault = new QPushButton(u"Make Default"_s, this);
    btnMakeDefault->setObjectName(u"btnMakeDefault"_s);
    btnLoadDefaults = new QPushButton(u"Load Defaults"_s, this);
    btnLoadDefaults->setObjectName(u"btnLoadDefaults"_s);

    connect(btnOK, &QPushButton::clicked, this, &TfrmCommands::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmCommands::btnCancelClick);
    connect(btnMakeDefault, &QPushButton::clicked, this, &TfrmCommands::btnMakeDefaultClick);
    connect(btnLoadDefaults, &QPushButton::clicked, this, &TfrmCommands::btnLoadDefaultsClick);
    connect(btnAddGroup, &QToolButton::clicked, this, &TfrmCommands::btnAddGroupClick);
    connect(btnRenameGroup, &QToolButton::clicked, this, &TfrmCommands::btnRenameGroupClick);
    connect(btnDeleteGroup, &QToolButton::clicked, this, &TfrmCommands::btnDeleteGroupClick);

    auto* speed = new QHBoxLayout;
    speed->addWidget(btnAddGroup);
    speed->addWidget(btnRenameGroup);
    speed->addWidget(btnDeleteGroup);
    speed->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnMakeDefault);
    buttons->addWidget(btnLoadDefaults);
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(speed);
    layout->addWidget(grdCommands, 1);
    layout->addLayout(buttons);
    resize(760, 420);
}

TfrmCommands::~TfrmCommands() = default;

void TfrmCommands::ShowTable() {
    model_->Refresh();
    // Columns are first fitted to their contents, and then those widths are spread over the
    // visible width.
    grdCommands->resizeColumnsToContents();
    SpreadColumnWidths();
}

void TfrmCommands::showEvent(QShowEvent* event) {
    // Begin runs on every show, so each opening of the dialog starts a new edit that OK or Cancel
    // ends.
    editor_.Begin();
    ShowTable();
    QDialog::showEvent(event);
    // Out of edit mode, on the first command, scrolled to the top left.
    grdCommands->closePersistentEditor(grdCommands->currentIndex());
    // With no columns there is no cell to select.
    if (model_->columnCount() > 0) {
        grdCommands->setCurrentIndex(model_->index(0, 0));
    }
    grdCommands->scrollToTop();
    grdCommands->horizontalScrollBar()->setValue(0);
}

void TfrmCommands::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    SpreadColumnWidths();
}

void TfrmCommands::SpreadColumnWidths() {
    QList<int> widths;
    for (int c = 0; c < model_->columnCount(); ++c) {
        widths << grdCommands->columnWidth(c);
    }
    // SpreadColumns works from the current widths and the viewport width; only as many widths as
    // it returns are applied.
    const QList<int> spread = SpreadColumns(widths, grdCommands->viewport()->width());
    for (int c = 0; c < int(spread.size()); ++c) {
        grdCommands->setColumnWidth(c, spread[c]);
    }
}

int TfrmCommands::SelectedColumn() const {
    const QModelIndex current = grdCommands->currentIndex();
    // With no current cell, column 0 is used, and the rename and delete handlers then check it
    // with IsGroupColumn.
    return current.isValid() ? current.column() : 0;
}

void TfrmCommands::ShowError(const QString& message) {
    prompts_.Tell(this, message, kErrorCaption, QMessageBox::Critical);
}

void TfrmCommands::NoteChosenGroup(const QString& before) {
    if (load_.commandGroup != before) {
        emit chosenGroupChanged();
    }
}

void TfrmCommands::btnOKClick() {
    // A cell still being edited keeps what was typed.
    grdCommands->setCurrentIndex(grdCommands->currentIndex());
    const bool changed = editor_.Confirm();
    model_->Refresh();
    QDialog::accept();
    emit commandsConfirmed(changed);
}

void TfrmCommands::btnCancelClick() {
    reject();
}

// QDialog calls reject for Escape and for the close button too, so every way out without OK goes
// through Cancel.
void TfrmCommands::reject() {
    // Cancel can bring back an earlier chosen group, so the current one is kept for the comparison
    // afterwards.
    const QString before = load_.commandGroup;
    editor_.Cancel();
    model_->Refresh();
    QDialog::reject();
    NoteChosenGroup(before);
}

void TfrmCommands::btnMakeDefaultClick() {
    if (prompts_.Ask(this, u"Please confirm you want to make these commands your defaults."_s,
                     kCaption, QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes) {
        return;
    }
    std::optional<QString> error;
    {
        // The wait cursor is scoped to the file work, so it is gone before any error box appears.
        const WaitCursor busy;
        error = editor_.MakeDefault(paths_.installationFileToWrite(kCommandsFile));
    }
    model_->Refresh();
    if (error) {
        ShowError(*error);
        return;
    }
    // New loads start from the defaults just written.
    LoadDefaults defaults = load_.defaults();
    // Only the commands of the stored defaults are replaced; the other parts of load_.defaults()
    // are written back unchanged.
    defaults.commands = load_.commands;
    load_.setDefaults(std::move(defaults));
}

void TfrmCommands::btnLoadDefaultsClick() {
    if (prompts_.Ask(this,
                     u"Please confirm you want to overwrite these commands with the defaults."_s,
                     kCaption, QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes) {
        return;
    }
    std::optional<QString> error;
    {
        const WaitCursor busy;
        error = editor_.LoadDefaults(paths_.installationFileToRead(kCommandsFile));
    }
    // The table is shown again even when reading failed, so the grid matches what the editor now
    // holds.
    ShowTable();
    if (error) {
        ShowError(*error);
    }
}

void TfrmCommands::btnAddGroupClick() {
    const std::optional<QString> name =
        prompts_.AskText(this, u"Enter name of new group:"_s, kCaption);
    // Cancelling the name box does nothing.
    if (!name) {
        return;
    }
    // AddGroup gets the selected column and returns a message when it refuses the name; in that
    // case the grid is left as it was.
    if (const std::optional<QString> refused = editor_.AddGroup(SelectedColumn(), *name)) {
        ShowError(*refused);
        return;
    }
    ShowTable();
}

void TfrmCommands::btnRenameGroupClick() {
    const int column = SelectedColumn();
    // The editor decides which columns are groups, and only those can be renamed.
    if (!editor_.IsGroupColumn(column)) {
        ShowError(u"You can't rename this column."_s);
        return;
    }
    const std::optional<QString> name = prompts_.AskText(
        this, u"Enter new name for group '"_s + load_.commands.cell(0, column) + u"'"_s, kCaption);
    if (!name) {
        return;
    }
    const QString before = load_.commandGroup;
    // A rename can change the load's chosen group, which is why the value from before is kept for
    // NoteChosenGroup.
    if (const std::optional<QString> refused = editor_.RenameGroup(column, *name)) {
        ShowError(*refused);
        return;
    }
    // The selection goes back to the renamed column's first command.
    model_->Refresh();
    grdCommands->setCurrentIndex(model_->index(0, column));
    NoteChosenGroup(before);
}

void TfrmCommands::btnDeleteGroupClick() {
    const int column = SelectedColumn();
    if (!editor_.IsGroupColumn(column)) {
        ShowError(u"You can't delete this column."_s);
        return;
    }
    if (prompts_.Ask(this,
                     u"Continue and delete group '"_s + load_.commands.cell(0, column) + u"'?"_s,
                     kCaption, QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes) {
        return;
    }
    const QString before = load_.commandGroup;
    // Deleting changes the column count, so ShowTable also fits the widths again.
    editor_.DeleteGroup(column);
    ShowTable();
    NoteChosenGroup(before);
}

void TfrmCommands::pckSwitchLoadMethodClick() {
    const QModelIndexList selected = grdCommands->selectionModel()->selectedIndexes();
    if (selected.isEmpty()) {
        return;
    }
    // The bounds form the rectangle that holds every selected cell, so a scattered selection is
    // widened to that rectangle. Cells at (row 1, column 2) and (row 3, column 0) give left 0,
    // right 2, top 1 and bottom 3.
    int left = selected.first().column();
    int right = left;
    int top = selected.first().row();
    int bottom = top;
    for (const QModelIndex& index : selected) {
        left = std::min(left, index.column());
        right = std::max(right, index.column());
        top = std::min(top, index.row());
        bottom = std::max(bottom, index.row());
    }
    // Grid rows count from the first command.
    if (editor_.SwitchLoadMethod(left, top + 1, right, bottom + 1)) {
        // A switch changes only cell contents, so a dataChanged over the whole grid is enough and
        // the view keeps its current cell and scroll position.
        emit model_->dataChanged(model_->index(0, 0),
                                 model_->index(model_->rowCount() - 1, model_->columnCount() - 1));
    }
}

} // namespace qv
