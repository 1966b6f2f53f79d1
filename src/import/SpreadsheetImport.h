#pragma once

#include "import/SheetPasteTextBuilder.h"
#include "import/SpreadsheetImportSettings.h"
#include "platform/Clipboard.h"
#include "platform/ClipboardWatch.h"
#include "platform/Clock.h"
#include "platform/Desktop.h"

#include <QString>
#include <functional>
#include <optional>

namespace qv {

class SheetModel;
class Waiter;

// The option "DataSource": what Excel Import takes from the spreadsheet.
enum class SpreadsheetDataSource { Selected = 0, All = 1 };

struct SpreadsheetImportResult {
    bool pasted = false;
    // Why nothing was pasted; empty when cells were pasted.
    QString message;

    // Where the time went, in milliseconds: the spreadsheet making its copy (activating it, its
    // keys, until it took the clipboard), the transfer of its data (for Gnumeric with the reading
    // of its cell format), and ours (turning the data into the paste's text, the paste itself,
    // emptying the clipboard).
    qint64 copyMs = 0;
    qint64 transferMs = 0;
    qint64 pasteMs = 0;
};

// Excel Import over the desktop: the running spreadsheet program's window is activated, its own
// keys select all (for "All Data") and copy, and once it has taken the clipboard its cells are
// read from there, the foreground goes back, and the sheet's ordinary paste puts them at the
// current cell; the clipboard is emptied afterwards. When a step fails nothing is pasted and the
// result carries the message.
//
// The numbered messages stand for the steps of the automation they replace:
//   10  the spreadsheet's window could not be activated ("All Data")
//   40  the select-all keys did not reach it (the focus moved away)
//   50  the spreadsheet's window could not be activated ("Selected Data")
//   60  the clipboard's new owner did not hand over cells in time, refused, or offered no cells
//       (a cell editor or input box was copied)
//   70  the copy keys did not reach it
//   80  the spreadsheet did not take the clipboard in time (it hangs or refused the copy)
class SpreadsheetImport {
public:
    SpreadsheetImport(Desktop& desktop, ClipboardWatch& watch, Clipboard& clipboard, Clock& clock,
                      SpreadsheetImportSettings settings);

    // `paste` runs the main window's paste on `sheet` (the current sheet) and answers whether it
    // pasted; it reads the clipboard, which then holds the spreadsheet's cells in the sheet's
    // own text form.
    SpreadsheetImportResult Run(SpreadsheetDataSource source, SheetModel& sheet,
                                const std::function<bool()>& paste);

    // The program's window to take cells from: of the windows whose class names a spreadsheet
    // program, the most recently active (the topmost); nothing when none runs.
    struct Target {
        WindowInfo window;
        SpreadsheetImportSettings::Program program;
    };
    std::optional<Target> FindSpreadsheet();

    static QString NotRunningMessage();
    static QString NoClipboardWatchMessage();
    static QString NoDesktopMessage();
    static QString ImportErrorMessage(int number);

private:
    // The copy as the owner handed it over: the quoted tab-separated text, or a plain text with
    // what tells its cells apart (already turned into the paste's text when Gnumeric's own
    // format did), or with the HTML table that does.
    struct CopiedText {
        QString text;
        std::optional<SheetPasteText> shaped;
        std::optional<QString> html;
    };

    // Reads the cells the new owner offers, in the best of its `formats`; nothing when the
    // transfer fails.
    std::optional<CopiedText> ReadCells(const ClipboardFormats& formats, const Waiter& waiter);
    static SheetPasteText ToPasteText(CopiedText& copied);
    // Keys sent to `window`; false when a stop ended them or the focus left the window.
    bool SendKeysTo(WindowId window, const QString& keys, const Waiter& waiter);
    // Puts the cells' real text back where the paste split a tab inside a cell.
    static void RestoreTabCells(SheetModel& sheet, const SheetPasteText& text, int left, int top,
                                int right, int bottom);
    // Sets the clipboard's text, trying again for a moment while it is busy.
    bool SetClipboardText(const QString& text, const Waiter& waiter);

    Desktop& desktop_;
    ClipboardWatch& watch_;
    Clipboard& clipboard_;
    Clock& clock_;
    SpreadsheetImportSettings settings_;
};

} // namespace qv
