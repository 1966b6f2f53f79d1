/*
 * Drives the Find and Replace dialogs. Each dialog is created on first use and kept, and its
 * signals reach FindNext, ReplaceOne or ReplaceAll with the dialog itself passed along as the
 * source of the search text and flags. Each handler first checks whether the script editor is
 * shown and, if so, searches the script; otherwise it searches the main sheet's model whatever
 * sheet is active, moves the grid to the model's current cell and tells the user when nothing
 * matched. Only Replace All on the sheet emits modified and currentCellChanged.
 */
#include "app/FindReplaceCommands.h"

#include "grid/SearchCells.h"
#include "grid/ui/TEditGrid.h"
#include "grid/ui/TfrmFind.h"
#include "loadfile/LoadDocument.h"
#include "script/ui/ScriptEditor.h"
#include "ui/UserPrompts.h"

namespace qv {

FindReplaceCommands::FindReplaceCommands(QWidget* window, LoadDocument& load, TEditGrid* mainSheet,
                                         ScriptEditor* script, UserPrompts& prompts)
    : QObject(window), window_(window), load_(load), mainSheet_(mainSheet), script_(script),
      prompts_(prompts) {}

void FindReplaceCommands::Show(bool replace) {
    // A reference to the member pointer, so a dialog created here is stored and reused by the next
    // Show.
    TfrmFind*& dialog = replace ? replace_ : find_;
    if (!dialog) {
        dialog = Create(replace);
    }
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

TfrmFind* FindReplaceCommands::Create(bool replace) {
    auto* dialog = new TfrmFind(replace ? TfrmFind::Kind::Replace : TfrmFind::Kind::Find, window_);
    dialog->setObjectName(replace ? QStringLiteral("frmReplace") : QStringLiteral("frmFind"));
    // The dialog is captured so the handler reads that dialog's own text and flags; Find and
    // Replace keep separate settings.
    connect(dialog, &TfrmFind::FindNext, this, [this, dialog] { FindNext(dialog); });
    connect(dialog, &TfrmFind::Closed, this, [this] {
        // Closing either dialog brings the main window back to the front.
        window_->show();
        window_->activateWindow();
    });
    if (replace) {
        // Only the Replace dialog is wired to the replace handlers.
        connect(dialog, &TfrmFind::Replace, this, [this, dialog] { ReplaceOne(dialog); });
        connect(dialog, &TfrmFind::ReplaceAll, this, [this, dialog] { ReplaceAll(dialog); });
    }
    return dialog;
}

ScriptEditor* FindReplaceCommands::ShownScript() const {
    // Visibility decides, not the active sheet: a hidden or absent editor sends searches to the
    // main sheet.
    return script_ && script_->isVisible() ? script_ : nullptr;
}

void FindReplaceCommands::FindInScript(TfrmFind* dialog, ScriptEditor* script) {
    if (!script->FindNext(dialog->FindText(), dialog->WholeWord(), dialog->MatchCase(),
                          dialog->Down())) {
        prompts_.Tell(dialog, QString::fromUtf16(kCannotFindDataText),
                      QString::fromUtf16(kSearchCaption));
    }
}

void FindReplaceCommands::ReplaceInScript(TfrmFind* dialog, ScriptEditor* script, bool all) {
    // Replace All reports only when nothing was replaced; a single replace reports when it returns
    // false.
    if (all) {
        if (script->ReplaceAll(dialog->FindText(), dialog->ReplaceText(), dialog->WholeWord(),
                               dialog->MatchCase()) == 0) {
            prompts_.Tell(dialog, QString::fromUtf16(kCannotFindDataText),
                          QString::fromUtf16(kSearchCaption));
        }
    } else if (!script->ReplaceAndFindNext(dialog->FindText(), dialog->ReplaceText(),
                                           dialog->WholeWord(), dialog->MatchCase(),
                                           dialog->Down())) {
        prompts_.Tell(dialog, QString::fromUtf16(kCannotFindMatchText),
                      QString::fromUtf16(kSearchCaption));
    }
}

void FindReplaceCommands::FindNext(TfrmFind* dialog) {
    if (ScriptEditor* script = ShownScript()) {
        FindInScript(dialog, script);
        return;
    }
    SheetModel& m = load_.main();
    // No replacement text is passed in Find mode, and 0 means no match; on a hit the model's
    // current cell is read back below to move the grid.
    const int found = SearchCells(m, dialog->FindText(), QString(), dialog->WholeWord(),
                                  dialog->MatchCase(), dialog->Down(), SearchMode::Find);
    if (found == 0) {
        prompts_.Tell(dialog, QString::fromUtf16(kCannotFindDataText),
                      QString::fromUtf16(kSearchCaption));
        return;
    }
    mainSheet_->FocusCell(m.Current().Col, m.Current().Row);
}

void FindReplaceCommands::ReplaceOne(TfrmFind* dialog) {
    if (ScriptEditor* script = ShownScript()) {
        ReplaceInScript(dialog, script, false);
        return;
    }
    SheetModel& m = load_.main();
    const auto outcome = ReplaceCurrentCell(m, dialog->FindText(), dialog->ReplaceText(),
                                            dialog->WholeWord(), dialog->MatchCase(), true);
    // The grid follows the model's current cell even when nothing matched.
    mainSheet_->FocusCell(m.Current().Col, m.Current().Row);
    if (outcome == ReplaceOutcome::NoMatch) {
        prompts_.Tell(dialog, QString::fromUtf16(kCannotFindMatchText),
                      QString::fromUtf16(kSearchCaption));
    }
}

void FindReplaceCommands::ReplaceAll(TfrmFind* dialog) {
    if (ScriptEditor* script = ShownScript()) {
        ReplaceInScript(dialog, script, true);
        return;
    }
    const int changed =
        SearchCells(load_.main(), dialog->FindText(), dialog->ReplaceText(), dialog->WholeWord(),
                    dialog->MatchCase(), true, SearchMode::ReplaceAll);
    // The whole viewport repaints, since the replaced cells can lie anywhere on the sheet.
    mainSheet_->viewport()->update();
    if (changed == 0) {
        prompts_.Tell(dialog, QString::fromUtf16(kCannotFindDataText),
                      QString::fromUtf16(kSearchCaption));
    } else {
        // The signals go out only when a cell changed, so a miss leaves the load unmodified.
        emit modified();
        emit currentCellChanged();
    }
}

} // namespace qv
