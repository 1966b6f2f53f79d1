// The sheets' cell kinds in the main window: colours by kind, automatic column titles and the
// automatic insertion of a column's command.
#include "app/CellTextBox.h"
#include "app/TfrmQuorvane.h"
#include "grid/ui/TEditGrid.h"
#include "macro/CellKindAids.h"

#include <QLineEdit>

namespace qv {

void TfrmQuorvane::WireCellKinds() {
    for (TEditGrid* grid : grids_) {
        grid->OnCellColour = [this, grid](int col, int row) {
            return CellKindColour(*load_, grid->Model(), col, row);
        };
        connect(grid, &TEditGrid::SetEditText, this, [this, grid](int col, int row) {
            if (!TitlesAfterEdit(*load_, grid->Model(), col, row).isEmpty()) {
                grid->viewport()->update();
            }
        });
        // Runs after the window's own Click handler, so the cell text box is refreshed again.
        connect(grid, &TEditGrid::Click, this, [this, grid] {
            if (!resetting_ && InsertColumnCommand(*load_, grid->Model())) {
                grid->viewport()->update();
                ShowCurrentCell();
            }
        });
    }
    connect(txtCellText_, &CellTextBox::textEdited, this, [this] {
        const CellPos cur = current_->Model().Current();
        if (!TitlesAfterEdit(*load_, current_->Model(), cur.Col, cur.Row).isEmpty()) {
            current_->viewport()->update();
        }
    });
}

void TfrmQuorvane::RefreshTitlesFromFirstRow(TEditGrid* grid) {
    SheetModel& sheet = grid->Model();
    if (!RefreshColumnTitles(*load_, sheet, 1, sheet.LastCol()).isEmpty()) {
        grid->viewport()->update();
    }
}

} // namespace qv
