#pragma once

namespace qv {

class LoadDocument;
struct LoadContinuation;

// What the Run Load dialog chose for one sheet.
enum class SheetScope { DontLoad, SelectedCells, AllCells, TheseRows };

// The scope of one load. The first nine fields are what a script's GETSCOPE sees; the sheet
// choices tell StartLoad which sheets to skip.
struct LoadParamsRec {
    int headerFirstCol = 1;
    int headerLastCol = 0;
    int mainFirstRow = 1;
    int mainLastRow = 0;
    int mainFirstCol = 1;
    int mainLastCol = 0;
    int footerFirstCol = 1;
    int footerLastCol = 0;
    bool stepMode = false;

    SheetScope headerScope = SheetScope::AllCells;
    SheetScope mainScope = SheetScope::AllCells;
    SheetScope footerScope = SheetScope::AllCells;

    friend bool operator==(const LoadParamsRec&, const LoadParamsRec&) = default;
};

// Every sheet whole: first columns and rows 1, last ones the sheets' used extent, no step mode.
LoadParamsRec NewLoadParams(const LoadDocument& load);

// Lowers every last column to its sheet's LastCol and the main last row to its LastRow.
void LimitToUsedArea(LoadParamsRec& params, const LoadDocument& load);

// Who confirms the scope of a load: the Run Load dialog on the desktop, "All cells" in an
// automatic run, a script in tests.
class LoadScopeAsker {
public:
    virtual ~LoadScopeAsker() = default;
    // Fills `params` from the answers; false when the user cancelled. Asks again only when
    // `force` is on or the scope was not yet confirmed during the current Start Load.
    virtual bool AskLoadScope(LoadParamsRec& params, bool force) = 0;
    // Start Load begins: the next AskLoadScope asks even without `force`.
    virtual void ResetConfirmation() {}
    // The load that just ran stopped, and `next` continues it (null: it completed, or nothing
    // is left to offer). The next question offers it until a new load.
    virtual void OfferContinuation(const LoadContinuation* /*next*/) {}
};

} // namespace qv
