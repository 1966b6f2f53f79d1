// The main window's protection, column setup and broken-rules parts.
#include "app/StartLoadCommand.h"
#include "app/TfrmQuorvane.h"
#include "browser/ui/BrowserControlPage.h"
#include "grid/BrokenRules.h"
#include "grid/ui/TEditGrid.h"
#include "grid/ui/TfrmTitle.h"
#include "loadfile/ui/TfrmProtect.h"
#include "script/ui/ScriptTab.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTabWidget>

using namespace Qt::StringLiterals;

namespace qv {

namespace {

const std::array<QString, 3> kSheetNames{u"Header"_s, u"Main"_s, u"Footer"_s};

// Remembers where the last double click on a sheet landed: the sheet's DblClick only says that
// one happened.
class DoubleClickSpot : public QObject {
public:
    using QObject::QObject;
    QPoint Spot() const { return spot_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonDblClick) {
            spot_ = static_cast<QMouseEvent*>(event)->position().toPoint();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPoint spot_{-1, -1};
};

} // namespace

void TfrmQuorvane::CreateProtection(QMenu* edit, QMenu* tools, QMenu* dataMenu, QMenu* grids) {
    using Guard = ProtectionControls::Guard;
    mnuProtect_ = tools->addAction(u"&Protect Load..."_s, this, [this] { ProtectLoadCommand(); });
    mnuProtect_->setObjectName(u"mnuProtect"_s);

    // Edit > Column Titles & Setup > Edit, the pop-up's Titles > Edit, Tools > Data > Validation.
    QMenu* titles = new QMenu(u"Column &Titles && Setup"_s, this);
    QAction* mnuEditTitles =
        titles->addAction(u"&Edit"_s, this, [this] { ShowColumnSetup(current_); });
    mnuEditTitles->setObjectName(u"mnuEditTitles"_s);
    mnuEditTitles->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
    edit->addMenu(titles);
    QMenu* popupTitles = popup_->addMenu(u"&Titles"_s);
    popupTitles->addAction(u"&Edit"_s, this, [this] { ShowColumnSetup(current_); });
    QAction* mnuValidation =
        dataMenu->addAction(u"&Validation"_s, this, [this] { ShowColumnSetup(current_); });
    mnuValidation->setObjectName(u"mnuValidation"_s);
    for (QAction* action :
         {titles->menuAction(), mnuEditTitles, popupTitles->menuAction(), mnuValidation}) {
        guards_.Add(Guard::ColumnSetup, action);
    }

    guards_.Add(Guard::WindowList, cmbWindow_);
    guards_.Add(Guard::CommandGroupList, cmbGroup_);
    guards_.Add(Guard::Notes, [this](bool allowed) { txtDescription_->setReadOnly(!allowed); });
    guards_.Add(Guard::ScriptTab, [this](bool allowed) {
        for (int i = 0; i < tabs_->count(); ++i) {
            if (tabs_->tabText(i) == u"Script"_s) {
                tabs_->setTabVisible(i, allowed);
            }
        }
        // Hidden is not enough: the Edit menu's commands reach the editor wherever it is.
        scriptTab_->SetProtected(!allowed);
    });
    guards_.Add(Guard::Comments, mnuAddComment_);
    guards_.Add(Guard::Comments, mnuDeleteComment_);
    guards_.Add(Guard::ShowHideHeader, showHide_[0]);
    guards_.Add(Guard::ShowHideHeader, showHide_[1]);
    guards_.Add(Guard::ShowHideFooter, showHide_[2]);
    guards_.Add(Guard::ShowHideFooter, showHide_[3]);
    // The toolbar's Show / Hide Grids drop-down works while either sheet may be shown or hidden.
    guards_.Add(Guard::ShowHideAny, grids);
    guards_.Add(Guard::ShowHideAny, grids->menuAction());

    // A double click on a column title opens the column setup (one on a border fits the width
    // and is not reported).
    for (TEditGrid* grid : grids_) {
        auto* spot = new DoubleClickSpot(grid);
        grid->viewport()->installEventFilter(spot);
        connect(grid, &TEditGrid::DblClick, this, [this, grid, spot] {
            const CellPos cell = grid->CellAt(spot->Spot());
            if (cell.Row == 0 && cell.Col >= 1) {
                ShowColumnSetup(grid);
            }
        });
    }
}

const ProtectionDecisions::Sheet& TfrmQuorvane::SheetProtection(const TEditGrid* grid) const {
    if (grid == grids_[LoadDocument::Header]) {
        return decisions_.header;
    }
    if (grid == grids_[LoadDocument::Footer]) {
        return decisions_.footer;
    }
    return decisions_.main;
}

void TfrmQuorvane::ApplyProtection() {
    const bool forms = load_->mode == LoadMode::FormsPlayback;
    decisions_ = DecideProtection(load_->protection, forms, load_->options.enableMacro,
                                  load_->runLoad.useBC, load_->header().LastCol() > 0);
    guards_.Apply(decisions_, SheetProtection(current_), current_ ? &current_->Model() : nullptr);
    saveFilters_ = SaveDialogFilters(decisions_.saveFilter);
    mnuProtect_->setEnabled(!forms);
}

void TfrmQuorvane::ApplyProtectionAfterLoad() {
    protect_->ResetChangeAll();
    ApplyProtection();
}

void TfrmQuorvane::ApplySheetProtection(TEditGrid* grid) {
    guards_.ApplySheet(decisions_, SheetProtection(grid), grid->Model());
}

void TfrmQuorvane::ProtectLoadCommand() {
    if (ProtectLoad(*protect_)) {
        SetModified(true);
    }
}

void TfrmQuorvane::ShowColumnSetup(TEditGrid* grid) {
    if (grid == nullptr || !decisions_.columnSetup) {
        return;
    }
    const auto index = std::find(grids_.begin(), grids_.end(), grid) - grids_.begin();
    TfrmTitle dialog(grid->Model(), kSheetNames.at(size_t(index)), this);
    const ProtectionDecisions::Sheet& sheet = SheetProtection(grid);
    const bool macro = load_->mode == LoadMode::Macro;
    dialog.SetColumnEditsAllowed(macro && sheet.insertColumns, macro && sheet.deleteColumns);
    auto* browserPage = new BrowserControlPage(browser_.get(), startLoad_->desktop());
    browserPage->SetBrowserControlAllowed(macro && load_->options.enableMacro);
    dialog.AddPage(browserPage);
    QFont font = grid->font();
    bool ok = false;
    const int size = load_->options.fontSize.toInt(&ok);
    if (!load_->options.fontName.isEmpty()) {
        font.setFamily(load_->options.fontName);
    }
    if (ok && size > 0) {
        font.setPointSize(size);
    }
    dialog.SetGridFont(font);
    connect(&dialog, &TfrmTitle::loadModified, this, [this] { SetModified(true); });
    dialog.exec();
    SheetModel& model = grid->Model();
    if (load_->options.titleSize) {
        // Fitted to the title alone, never narrower than the default width.
        for (int col = 1; col <= model.LastCol(); ++col) {
            if (!model.GetCells(col, 0).isEmpty()) {
                model.SetColWidth(col, 0, 0);
            }
        }
    }
    grid->viewport()->update();
    ShowInvalidCells(grid);
}

bool TfrmQuorvane::ConfirmBrokenRules(bool automaticRun) {
    const std::array<const SheetModel*, 3> sheets{&load_->header(), &load_->main(),
                                                  &load_->footer()};
    return qv::ConfirmBrokenRules(
        sheets, automaticRun, [this](const QString& text, const QString& caption) {
            return prompts_->Ask(this, text, caption, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::Warning) == QMessageBox::Yes;
        });
}

} // namespace qv
