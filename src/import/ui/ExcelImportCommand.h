#pragma once

#include "import/SpreadsheetImport.h"
#include "platform/ClipboardWatch.h"

#include <functional>
#include <memory>

class QWidget;

namespace qv {

class SheetModel;
class UserPrompts;

// What one Excel Import works with: the main window's desktop and current sheet, the options of
// the load and the main window's own commands.
struct ExcelImportRec {
    // The desktop, its clipboard and clock; a null desktop means the program cannot reach other
    // programs' windows.
    Desktop* desktop = nullptr;
    Clipboard* clipboard = nullptr;
    Clock* clock = nullptr;
    // The options "DataSource" and "ImportLoad".
    int dataSource = 0;
    int importLoad = 0;
    // The load is in macro mode (not forms playback).
    bool macroMode = true;
    // The current sheet, and the main window's paste on it (answers whether it pasted).
    SheetModel* sheet = nullptr;
    std::function<bool()> paste;
    std::function<void()> startLoad;
};

// Tools > Excel Import (mnuXLImport) and the toolbar's Excel Import (icnXLImport): imports the
// running spreadsheet's cells into the current sheet, tells the user when that fails ("Quorvane
// Error"), and with "Import && Start Load" in macro mode starts the load. After a failure no load
// starts: it would type the sheets as they were.
class ExcelImportCommand {
public:
    ExcelImportCommand(UserPrompts& prompts, QWidget* parent);
    ~ExcelImportCommand();
    ExcelImportCommand(const ExcelImportCommand&) = delete;
    ExcelImportCommand& operator=(const ExcelImportCommand&) = delete;

    // The clipboard watch to use instead of the system's, which is otherwise opened on first use.
    void SetClipboardWatch(ClipboardWatch* watch) { watch_ = watch; }

    // Reads the settings ("SpreadsheetImport" of the user's settings) and runs the import. Does
    // nothing while an import runs: its waits serve the program's events, a second click among
    // them.
    SpreadsheetImportResult Run(const ExcelImportRec& rec);
    bool running() const { return running_; }

private:
    ClipboardWatch* Watch();

    UserPrompts& prompts_;
    QWidget* parent_;
    ClipboardWatch* watch_ = nullptr;
    std::unique_ptr<ClipboardWatch> systemWatch_;
    bool running_ = false;
};

} // namespace qv
