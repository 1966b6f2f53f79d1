#pragma once

#include "macro/LoadContinuation.h"
#include "macro/LoadParams.h"
#include "macro/LoadRun.h"

#include <QString>

namespace qv {

// The main window's part in Start Load; an automatic run gives one that shows nothing.
class LoadHost {
public:
    virtual ~LoadHost() = default;
    // An automatic run ("-AUTO"): no questions, no scope dialog, no report box, and the main
    // window is not brought back.
    virtual bool IsAutomatic() const = 0;
    virtual void SetStartLoadEnabled(bool enabled) = 0;
    // "Some data validation rules are broken. Do you wish to continue?" when cells are invalid;
    // false when the user said No.
    virtual bool ConfirmBrokenRules() = 0;
    // Hides and minimises the main window for the time of the load.
    virtual void HideMainWindow() = 0;
    // After the load: maximised and in front again.
    virtual void BringBackMainWindow() = 0;
    // An error that does not stop the load (a hook that did not start).
    virtual void ShowError(const QString& text) = 0;
    // The load's report, captioned "Quorvane".
    virtual void ShowReport(const QString& report) = 0;
};

struct LoadReport {
    // Nothing ran: the user declined, cancelled the scope, or the load is not a macro load.
    bool ran = false;
    LoadResult result = LoadResult::Completed;
    QString errorText;
    int rows = 0;
    qint64 elapsedMs = 0;
    QString text;
    // A load that stopped in one of its rows: what is left of it.
    std::optional<LoadContinuation> continuation;
    // It stopped at a cell that calls the script while none ran: what is left needs it.
    bool needsScript = false;
};

// "Quorvane completed successfully" / "Load stopped at user request" / "Load stopped with an
// error", the error text, where it stopped, the rows and the time ("Time:\t62 mins, 5 secs").
QString LoadReportText(LoadResult result, const QString& errorText, int rows, qint64 elapsedMs,
                       const std::optional<LoadStopPoint>& stop = std::nullopt);

// The second line of the message for a target window that is not there.
QString MissingWindowText();

// Start Load: confirms the scope, prepares the desktop, runs the header, main and footer sheets
// and reports. `runner` holds the load and its environment.
LoadReport StartLoad(LoadRunner& runner, LoadHost& host, LoadScopeAsker& scope);

// The scope of an automatic run: every sheet whole.
class AllCellsScope : public LoadScopeAsker {
public:
    explicit AllCellsScope(const LoadDocument& load) : load_(load) {}
    bool AskLoadScope(LoadParamsRec& params, bool force) override;

private:
    const LoadDocument& load_;
};

// The scope of an automatic run given rows: the main sheet's rows `firstRow` to `lastRow` (0: to
// its end; `firstRow` 0: all of them), and the header sheet only unless `skipHeader`.
class RowsScope final : public AllCellsScope {
public:
    RowsScope(const LoadDocument& load, int firstRow, int lastRow, bool skipHeader)
        : AllCellsScope(load), firstRow_(firstRow), lastRow_(lastRow), skipHeader_(skipHeader) {}
    bool AskLoadScope(LoadParamsRec& params, bool force) override;

private:
    int firstRow_;
    int lastRow_;
    bool skipHeader_;
};

} // namespace qv
