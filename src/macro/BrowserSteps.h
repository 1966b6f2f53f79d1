#pragma once

#include <QString>

namespace qv {

// The outcome of a browser step: go on, stopped by the user, or failed with an error text.
enum class BrowserStepResult { Ok, Stopped, Failed };

// What a load does in a browser page when Browser Control is on: the checks before each cell
// and the browser commands. Without a browser driver the load gets none, and browser commands
// are sent to the target window as text.
class BrowserSteps {
public:
    virtual ~BrowserSteps() = default;

    // Start Load, before the first sheet: in named-browser mode the page named by the target
    // window is bound for the whole load.
    virtual void BeginLoad(const QString& targetWindow) = 0;
    // After the last sheet: the bound page is let go.
    virtual void EndLoad() = 0;
    // Before each cell: whether the load may go on, and whether with a browser (`usable`).
    virtual BrowserStepResult CheckTarget(bool& usable, QString& error) = 0;
    // WAITONBUSY(: the command's whole text.
    virtual void SwitchWaiting(const QString& command) = 0;
    // *CW in named-browser mode: the window's name.
    virtual BrowserStepResult ChangeWindow(const QString& name, QString& error) = 0;
    virtual BrowserStepResult Navigate(const QString& command, QString& error) = 0;
    virtual BrowserStepResult GoBack(QString& error) = 0;
    virtual BrowserStepResult GoForward(QString& error) = 0;
    virtual BrowserStepResult GoHome(QString& error) = 0;
    virtual BrowserStepResult Quit(QString& error) = 0;
    // *LOV(: the value between the brackets.
    virtual BrowserStepResult PickListValue(const QString& value, QString& error) = 0;
    // Where a cell is: its sheet, row and column, and the row's position in this run of the
    // sheet (the first row run is 1).
    struct CellPlace {
        int sheet = 0;
        int row = 0;
        int column = 0;
        int loadRow = 0;
    };
    // *ML alone: a click on the column's field, or the focused element.
    virtual BrowserStepResult Click(const CellPlace& place, QString& error) = 0;
    // A data cell's value into the column's field or the focused element.
    virtual BrowserStepResult SetValue(const CellPlace& place, const QString& value,
                                       QString& error) = 0;
};

} // namespace qv
