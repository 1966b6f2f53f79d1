#include "grid/BrokenRules.h"

#include "grid/SheetModel.h"

#include <algorithm>

namespace qv {

bool ConfirmBrokenRules(std::span<const SheetModel* const> sheets, bool automatic,
                        const AskYesNo& ask) {
    const bool broken = std::any_of(sheets.begin(), sheets.end(), [](const SheetModel* sheet) {
        return sheet && sheet->InvalidCells() > 0;
    });
    if (!broken || automatic) {
        return true;
    }
    return ask &&
           ask(QString::fromUtf16(kBrokenRulesQuestion), QString::fromUtf16(kWarningCaption));
}

} // namespace qv
