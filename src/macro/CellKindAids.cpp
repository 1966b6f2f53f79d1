#include "macro/CellKindAids.h"

#include "loadfile/LoadDocument.h"
#include "macro/model/CellKinds.h"

namespace qv {

namespace {

constexpr int kWhite = 0xFFFFFF;

bool MacroLoad(const LoadDocument& load) {
    return load.mode == LoadMode::Macro;
}

} // namespace

QColor OptionColour(int rgb) {
    return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

QColor CellKindColour(const LoadDocument& load, const SheetModel& sheet, int col, int row) {
    const OptionsRec& o = load.options;
    if (!MacroLoad(load) ||
        (o.dataColour == kWhite && o.commandColour == kWhite && o.keystrokeColour == kWhite)) {
        return Qt::white;
    }
    switch (ClassifyCell(sheet, row, col, load.commands, o)) {
    case CellKind::Data:
        return OptionColour(o.dataColour);
    case CellKind::Command:
        return OptionColour(o.commandColour);
    case CellKind::Keystroke:
        return OptionColour(o.keystrokeColour);
    default:
        return Qt::white;
    }
}

QList<int> RefreshColumnTitles(const LoadDocument& load, SheetModel& sheet, int fromCol,
                               int toCol) {
    if (!MacroLoad(load) || toCol < fromCol) {
        return {};
    }
    const QList<int> changed =
        RefreshAutoTitles(sheet, fromCol, toCol, load.commands, load.options);
    if (load.options.titleSize) {
        for (const int col : changed) {
            sheet.SetColWidth(col, 0, 0);
        }
    }
    return changed;
}

QList<int> TitlesAfterEdit(const LoadDocument& load, SheetModel& sheet, int col, int row) {
    if (row != 1 || col < 1 || sheet.IsCellEmpty(col, row)) {
        return {};
    }
    return RefreshColumnTitles(load, sheet, col, col);
}

bool InsertColumnCommand(const LoadDocument& load, SheetModel& sheet) {
    // A read-only sheet is never written behind the user's back.
    if (!MacroLoad(load) || sheet.ReadOnly) {
        return false;
    }
    const CellPos cur = sheet.Current();
    return AutoInsertCommand(sheet, cur.Row, cur.Col, load.commands, load.options);
}

} // namespace qv
