#pragma once

#include "macro/LoadParams.h"
#include "macro/model/RunLoadSettings.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace qv {

class LoadDocument;

// Whether a browser window with exactly this title (compared without regard to case) is open.
// The browser control supplies it; without one no browser is ever found.
using NamedBrowserFinder = std::function<bool(const QString& title)>;

// The messages of the Run Load dialog's OK checks, in the order they are checked.
inline const QString kNoTargetOrGroupText =
    QStringLiteral("A Target Window and Command Group must be specified before a load can start.");
inline const QString kRowsMissingText =
    QStringLiteral("Please enter values for the first and last rows to be loaded.");
inline const QString kRowsReversedText =
    QStringLiteral("The first row to be loaded must not be greater than the last row.");
inline const QString kFirstRowBeyondDataText =
    QStringLiteral("The first row is greater than the last record in the spreadsheet, no data "
                   "will be loaded.");
inline const QString kNotBrowserCompatibleText =
    QStringLiteral("All columns must be compatible with Browser Control to load in named IE "
                   "windows");
inline const QString kAutoTabWithBrowserText =
    QStringLiteral("Auto Tab cannot be used with Browser Control to load in named IE windows");
inline const QString kBrowserNotFoundText =
    QStringLiteral("The specified window can't be found or isn't an Internet Explorer window - "
                   "check the window name");

// Whether every used column without a browser field can be loaded in named browser windows:
// each of its cells from the first data row to LastRow must be a browser-safe command (*SL, *CW,
// *LOV(, GOURL(, WAITONBUSY( as prefixes; *CLEAR, GOBACK, GOHOME, GOFORWARD, QUIT exactly) or
// begin with the cell comment prefix. An empty cell is not safe.
bool IsBrowserCompatible(const LoadDocument& load);

// The answers of the Run Load dialog, kept from one Start Load to the next until a new load.
// The dialog shows them; the checks and the scope record are worked out here.
class RunLoadChoices {
public:
    SheetScope header = SheetScope::AllCells;
    SheetScope main = SheetScope::AllCells;
    SheetScope footer = SheetScope::AllCells;
    QString firstRow; // the row boxes, digits only
    QString lastRow;
    QString group;
    QString window;
    bool stepMode = false;
    RunLoadSettings settings;

    // Back to the state of a new load.
    void Reset() { *this = RunLoadChoices(); }

    // Takes the group, the window and the settings that travel with the load.
    void TakeFromLoad(const LoadDocument& load);

    // "Selected cells" for a sheet whose selection spans more than one column (for the main
    // sheet: more than one row or column); otherwise a sheet left at "Selected cells" goes back
    // to "All cells".
    void PresetScopes(const LoadDocument& load);

    // A row box was edited: when both hold numbers the main sheet loads "These rows:", the first
    // row is raised to 1 and the last one lowered to the main sheet's LastRow. Answers whether a
    // box's text changed.
    bool RowsEdited(int mainLastRow);

    // The Browser Control choices: the mode, the stop check that the named mode keeps ticked.
    void SetIEOnly(bool on);
    void SetStopIfNotIE(bool on);

    // The OK checks, in order; the message of the last one that fails, nothing when all pass.
    std::optional<QString> CheckOK(const LoadDocument& load,
                                   const NamedBrowserFinder& findNamedBrowser) const;

    // The scope record from the answers: a sheet's selection for "Selected cells", the row boxes
    // over every used column for "These rows:", the defaults otherwise; then limited to the used
    // area. Step mode as chosen.
    void FillLoadParams(LoadParamsRec& params, const LoadDocument& load) const;
};

// The text of a row box as a number: nothing unless it is all digits; very long numbers are
// capped so that they still compare as large.
std::optional<int> ReadRowBox(const QString& text);

} // namespace qv
