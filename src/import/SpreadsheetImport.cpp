#include "import/SpreadsheetImport.h"

#include "grid/SheetModel.h"
#include "import/GnumericCellShape.h"
#include "import/HtmlTableShape.h"
#include "import/SpreadsheetText.h"
#include "macro/KeySender.h"
#include "platform/Waiter.h"

#include <algorithm>

namespace qv {

namespace {

// Calc's tab-separated text with quoted cells: the one text of its copy that keeps line breaks
// and tabs inside cells.
const QString kQuotedTabsFormat = QStringLiteral("application/x-libreoffice-tsvc");
const QString kHtmlFormat = QStringLiteral("text/html");
// Gnumeric's own format of its copy: the values, which tell where its unquoted text has cells
// with tabs and line breaks.
const QString kGnumericFormat = QStringLiteral("application/x-gnumeric");

// Keys for another program's shortcuts need no long hold.
constexpr KeyHoldTimes kShortcutHolds{20, 20};
constexpr qint64 kBetweenShortcutsMs = 50;
// How long a busy clipboard is tried again.
constexpr qint64 kClipboardRetryMs = 1000;

} // namespace

SpreadsheetImport::SpreadsheetImport(Desktop& desktop, ClipboardWatch& watch, Clipboard& clipboard,
                                     Clock& clock, SpreadsheetImportSettings settings)
    : desktop_(desktop), watch_(watch), clipboard_(clipboard), clock_(clock),
      settings_(std::move(settings)) {}

QString SpreadsheetImport::NotRunningMessage() {
    return QStringLiteral(
        "Excel is not currently running. Please start Excel before using the import function.");
}

QString SpreadsheetImport::NoClipboardWatchMessage() {
    return QStringLiteral("The specified interface is not supported.");
}

QString SpreadsheetImport::NoDesktopMessage() {
    return QStringLiteral("Unable to retrieve pointer to object, is Excel running?");
}

QString SpreadsheetImport::ImportErrorMessage(int number) {
    return QStringLiteral("Quorvane Import error %1.").arg(number);
}

std::optional<SpreadsheetImport::Target> SpreadsheetImport::FindSpreadsheet() {
    // Activating a window raises it, so the stacking order from the top is the order of
    // activation.
    for (const WindowInfo& window : desktop_.TopLevelWindows()) {
        if (window.ownProcess || (!window.visible && !window.minimized)) {
            continue;
        }
        for (const SpreadsheetImportSettings::Program& program : settings_.programs) {
            if (window.className.compare(program.windowClass, Qt::CaseInsensitive) == 0) {
                return Target{window, program};
            }
        }
    }
    return std::nullopt;
}

bool SpreadsheetImport::SendKeysTo(WindowId window, const QString& keys, const Waiter& waiter) {
    KeySender sender(desktop_, waiter, nullptr);
    sender.SetHoldTimes(kShortcutHolds);
    const SendKeysResult sent = sender.SendKeys(keys, false);
    return !sent.stopped && sent.failure.isEmpty() && desktop_.ForegroundWindow() == window;
}

bool SpreadsheetImport::SetClipboardText(const QString& text, const Waiter& waiter) {
    return waiter.WaitUntil([&] { return clipboard_.SetText(text); }, kClipboardRetryMs) ==
           WaitResult::Met;
}

std::optional<SpreadsheetImport::CopiedText>
SpreadsheetImport::ReadCells(const ClipboardFormats& formats, const Waiter& waiter) {
    const qint64 timeout = settings_.transferTimeoutMs;
    CopiedText copied;
    if (formats.names.contains(kQuotedTabsFormat)) {
        const ClipboardData data = watch_.Read(kQuotedTabsFormat, waiter, timeout);
        if (data.status != ClipboardReadStatus::Ok) {
            return std::nullopt;
        }
        copied.text = QString::fromUtf8(data.bytes);
        return copied;
    }
    const ClipboardPlainText plain = watch_.ReadText(waiter, timeout);
    if (plain.status != ClipboardReadStatus::Ok) {
        return std::nullopt;
    }
    copied.text = plain.text;
    // Unquoted text (Gnumeric's) needs its own format or the HTML table to tell cell content
    // from separators; the own format is a fraction of the table's size and time.
    if (formats.names.contains(kGnumericFormat)) {
        const ClipboardData cells = watch_.Read(kGnumericFormat, waiter, timeout);
        if (cells.status == ClipboardReadStatus::NoAnswer) {
            return std::nullopt;
        }
        if (cells.status == ClipboardReadStatus::Ok) {
            if (const auto shape = GnumericCellShape::Read(cells.bytes)) {
                copied.shaped = PasteTextFromBudgetedPlain(copied.text, *shape);
                if (copied.shaped) {
                    return copied;
                }
            }
        }
    }
    if (formats.names.contains(kHtmlFormat)) {
        const ClipboardData html = watch_.Read(kHtmlFormat, waiter, timeout);
        if (html.status == ClipboardReadStatus::NoAnswer) {
            return std::nullopt;
        }
        if (html.status == ClipboardReadStatus::Ok) {
            copied.html = QString::fromUtf8(html.bytes);
        }
    }
    return copied;
}

SheetPasteText SpreadsheetImport::ToPasteText(CopiedText& copied) {
    if (copied.shaped) {
        return std::move(*copied.shaped);
    }
    if (copied.html) {
        if (const auto shape = HtmlTableShape::Read(*copied.html)) {
            if (auto shaped = PasteTextFromShapedPlain(copied.text, *shape)) {
                return std::move(*shaped);
            }
        }
    }
    return PasteTextFromQuotedTabs(std::move(copied.text));
}

void SpreadsheetImport::RestoreTabCells(SheetModel& sheet, const SheetPasteText& text, int left,
                                        int top, int right, int bottom) {
    if (text.tabCells.empty()) {
        return;
    }
    // The paste repeats the block over a larger selection, as SheetModel::Paste lays it out.
    const qint64 k = std::max(text.rows, 1);
    const qint64 l = text.separators / k + 1;
    const qint64 down = std::max<qint64>((bottom - top + 1) / k, 1);
    const qint64 across = std::max<qint64>((right - left + 1) / l, 1);
    for (qint64 ra = 0; ra < across; ++ra) {
        for (qint64 rd = 0; rd < down; ++rd) {
            for (const SheetPasteText::TabCell& cell : text.tabCells) {
                const qint64 row = top + rd * k + cell.row;
                const qint64 col = left + ra * l + cell.col;
                if (row >= SheetModel::kMaxRowCount || col >= SheetModel::kMaxColCount) {
                    continue;
                }
                if (sheet.GetCells(int(col), int(row)) == cell.pasted) {
                    sheet.SetCells(int(col), int(row), cell.text);
                }
            }
        }
    }
}

SpreadsheetImportResult SpreadsheetImport::Run(SpreadsheetDataSource source, SheetModel& sheet,
                                               const std::function<bool()>& paste) {
    SpreadsheetImportResult result;
    const Waiter waiter(clock_, nullptr);
    const qint64 start = clock_.NowMs();
    const std::optional<Target> target = FindSpreadsheet();
    if (!target) {
        result.message = NotRunningMessage();
        return result;
    }
    const WindowId window = target->window.id;
    const WindowId previous = desktop_.ForegroundWindow();
    const auto giveBack = [&] {
        if (previous != 0 && previous != window) {
            desktop_.SetForegroundWindow(previous);
        }
    };
    const auto fail = [&](int number) {
        giveBack();
        result.message = ImportErrorMessage(number);
        return result;
    };
    const bool all = source == SpreadsheetDataSource::All;

    if (target->window.minimized) {
        desktop_.RestoreWindow(window);
    }
    // A busy spreadsheet may take a while to accept the focus; as long as it may take to copy.
    if (waiter.WaitUntil([&] { return desktop_.SetForegroundWindow(window); },
                         settings_.copyTimeoutMs) != WaitResult::Met) {
        return fail(all ? 10 : 50);
    }
    if (all) {
        if (!SendKeysTo(window, target->program.selectAllKeys, waiter)) {
            return fail(40);
        }
        // Calc takes a key pressed again at the very time of its release (Ctrl here) for a
        // repeat.
        waiter.Wait(kBetweenShortcutsMs);
    }
    // Armed before the keys: the spreadsheet may own the clipboard already, and only its taking
    // it again shows that the copy is there.
    watch_.Arm();
    if (!SendKeysTo(window, target->program.copyKeys, waiter)) {
        return fail(70);
    }
    if (waiter.WaitUntil([this] { return watch_.NewOwnerAnnounced(); }, settings_.copyTimeoutMs) !=
        WaitResult::Met) {
        return fail(80);
    }
    const qint64 copied = clock_.NowMs();
    result.copyMs = copied - start;

    // The copy is there once its owner tells what it offers; cells are among it unless a cell
    // editor or an input box was copied.
    const ClipboardFormats formats = watch_.Formats(waiter, settings_.transferTimeoutMs);
    const QString& cellsFormat = target->program.cellsFormat;
    if (formats.status != ClipboardReadStatus::Ok ||
        (!cellsFormat.isEmpty() && !formats.names.contains(cellsFormat))) {
        return fail(60);
    }
    giveBack();
    std::optional<CopiedText> copiedText = ReadCells(formats, waiter);
    const qint64 transferred = clock_.NowMs();
    result.transferMs = transferred - copied;
    if (!copiedText) {
        result.message = ImportErrorMessage(60);
        return result;
    }

    const SheetPasteText cells = ToPasteText(*copiedText);
    // The spreadsheet's text is as large as the paste's; the paste needs the memory more.
    copiedText.reset();
    if (!SetClipboardText(cells.text, waiter)) {
        result.message = PendingPaste::RenderFailureMessage();
        return result;
    }
    const CellRect selection = sheet.Selection();
    result.pasted = paste();
    if (result.pasted) {
        const int left = std::max(selection.Left, SheetModel::kFixedCols);
        const int top = std::max(selection.Top, SheetModel::kFixedRows);
        RestoreTabCells(sheet, cells, left, top, std::max(selection.Right, left),
                        std::max(selection.Bottom, top));
    }
    SetClipboardText(QString(), waiter);
    result.pasteMs = clock_.NowMs() - transferred;
    return result;
}

} // namespace qv
