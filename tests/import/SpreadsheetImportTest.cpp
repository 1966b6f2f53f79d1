#include "import/SpreadsheetImport.h"

#include "grid/SheetModel.h"
#include "platform/memory/FakeClock.h"
#include "platform/memory/MemoryClipboard.h"
#include "platform/memory/MemoryClipboardWatch.h"
#include "platform/memory/MemoryDesktop.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <map>

using namespace Qt::StringLiterals;

namespace qv {
namespace {

const QString kTsvc = u"application/x-libreoffice-tsvc"_s;

// What a spreadsheet window puts on the clipboard when it gets its copy keys.
struct CopyRec {
    std::vector<std::pair<QString, QByteArray>> formats;
    std::optional<QString> text;
};

CopyRec CalcCopy(const QString& tsvc) {
    return {{{kTsvc, tsvc.toUtf8()}, {u"text/html"_s, "<table></table>"}}, u"(flattened)"_s};
}

// A desktop with the program's own window in front and spreadsheet windows behind it; each
// spreadsheet copies when it has the focus and gets Ctrl+C, a moment later, as a real one does.
struct ImportFixture : ::testing::Test {
    FakeClock clock;
    MemoryDesktop desktop{&clock};
    MemoryClipboard clipboard;
    MemoryClipboardWatch watch;
    SheetModel sheet;
    SpreadsheetImportSettings settings;
    WindowId own = 0;
    WindowId calc = 0;
    std::map<WindowId, CopyRec> copies;
    qint64 copyDelayMs = 250;
    // What the spreadsheets and the paste saw, in order.
    QStringList events;
    // The window that takes the focus when the named keys arrive ("select all", "copy").
    std::map<QString, WindowId> focusThieves;

    explicit ImportFixture(bool calcRunning = true) {
        own = desktop.AddWindow(u"Quorvane - orders.qvn"_s, u"quorvane"_s);
        desktop.SetOwnProcess(own, true);
        if (calcRunning) {
            calc = desktop.AddWindow(u"data.ods - LibreOffice Calc"_s, u"libreoffice-calc"_s);
            copies[calc] = CalcCopy(u"a\tb\n\"x\ny\"\tz\n"_s);
        }
        desktop.AddWindow(u"Terminal"_s, u"XTerm"_s);
        desktop.RaiseWindow(own);
        desktop.SetForeground(own);
        sheet.MoveCurrent(3, 2);
        desktop.SetInputListener([this](const QString& action) { OnKey(action); });
    }

    void OnKey(const QString& action) {
        if (!desktop.IsKeyDown(Key::LeftCtrl)) {
            return;
        }
        const WindowId target = desktop.ForegroundWindow();
        QString what;
        if (action == u"down key:A"_s) {
            what = u"select all"_s;
        } else if (action == u"down key:C"_s) {
            what = u"copy"_s;
        } else {
            return;
        }
        events << what + u" in "_s + QString::number(target) + u" after ["_s +
                      watch.calls().join(u", "_s) + u"]"_s;
        if (const auto thief = focusThieves.find(what); thief != focusThieves.end()) {
            desktop.SetForeground(thief->second);
        }
        const auto copy = copies.find(target);
        if (what == u"copy"_s && copy != copies.end()) {
            const CopyRec rec = copy->second;
            clock.After(copyDelayMs, [this, rec] { watch.Offer(rec.formats, rec.text); });
        }
    }

    SpreadsheetImportResult Import(SpreadsheetDataSource source = SpreadsheetDataSource::Selected) {
        SpreadsheetImport import(desktop, watch, clipboard, clock, settings);
        return import.Run(source, sheet, [this] {
            events << u"paste "_s + clipboard.text();
            return !sheet.Paste(clipboard.text()).Refused;
        });
    }

    QStringList Block(int left, int top, int right, int bottom) const {
        QStringList cells;
        for (int row = top; row <= bottom; ++row) {
            for (int col = left; col <= right; ++col) {
                cells << sheet.GetCells(col, row);
            }
        }
        return cells;
    }
};

TEST_F(ImportFixture, SelectedDataCopiesWithTheProgramsKeysAndPastesAtTheCurrentCell) {
    const SpreadsheetImportResult r = Import();
    EXPECT_TRUE(r.pasted);
    EXPECT_TRUE(r.message.isEmpty()) << r.message.toStdString();
    // Only the copy keys, in the spreadsheet, with the watch armed before them.
    EXPECT_EQ(events,
              QStringList({u"copy in 2 after [arm]"_s, u"paste a\tb\r\n\"x\ny\"\tz\r\n"_s}));
    EXPECT_EQ(watch.calls(), QStringList({u"arm"_s, u"formats"_s, u"read "_s + kTsvc}));
    EXPECT_EQ(Block(3, 2, 4, 3), QStringList({u"a"_s, u"b"_s, u"x\r\ny"_s, u"z"_s}));
    EXPECT_EQ(sheet.LastRow(), 3);
    EXPECT_EQ(sheet.LastCol(), 4);
    // The spreadsheet was brought forward and the foreground given back.
    EXPECT_TRUE(desktop.actions().contains(u"foreground 2"_s));
    EXPECT_EQ(desktop.ForegroundWindow(), own);
    // The copy took its time; nothing of ours was counted for it.
    EXPECT_GE(r.copyMs, copyDelayMs);
}

TEST_F(ImportFixture, AllDataSelectsAllBeforeTheCopy) {
    const SpreadsheetImportResult r = Import(SpreadsheetDataSource::All);
    EXPECT_TRUE(r.pasted);
    // The watch is armed after the select-all keys and before the copy keys.
    EXPECT_EQ(events.mid(0, 2),
              QStringList({u"select all in 2 after []"_s, u"copy in 2 after [arm]"_s}));
    EXPECT_EQ(sheet.GetCells(3, 2), u"a"_s);
}

TEST_F(ImportFixture, EmptiesTheClipboardAfterThePaste) {
    ASSERT_TRUE(Import().pasted);
    EXPECT_EQ(clipboard.setTextCalls(), 2);
    EXPECT_TRUE(clipboard.text().isEmpty());
}

TEST_F(ImportFixture, WaitsForANewOwnershipNotAChangeOfOwner) {
    // Calc owns the clipboard already, from an earlier copy: only its taking it again counts.
    watch.Offer({{kTsvc, "old\n"}}, u"old"_s);
    copyDelayMs = 5000;
    const SpreadsheetImportResult r = Import();
    ASSERT_TRUE(r.pasted) << r.message.toStdString();
    EXPECT_EQ(sheet.GetCells(3, 2), u"a"_s);
    EXPECT_GE(clock.NowMs(), 5000);
}

TEST_F(ImportFixture, PutsTabsInsideCellsBackAfterThePaste) {
    copies[calc] = CalcCopy(u"\"tab\there\"\tx\n\"two\tand\nlines\"\ty\n"_s);
    ASSERT_TRUE(Import().pasted);
    EXPECT_EQ(Block(3, 2, 4, 3),
              QStringList({u"tab\there"_s, u"x"_s, u"two\tand\r\nlines"_s, u"y"_s}));
    EXPECT_EQ(sheet.LastCol(), 4);
}

TEST_F(ImportFixture, PutsTabsBackInEveryRepeatOfTheBlock) {
    // A selection twice the block's size receives it twice, as the paste lays it out.
    copies[calc] = CalcCopy(u"\"a\tb\"\n"_s);
    sheet.SetSelection({3, 2}, {3, 3});
    ASSERT_TRUE(Import().pasted);
    EXPECT_EQ(sheet.GetCells(3, 2), u"a\tb"_s);
    EXPECT_EQ(sheet.GetCells(3, 3), u"a\tb"_s);
}

TEST_F(ImportFixture, ReadsGnumericsPlainTextInTheShapeOfItsTable) {
    const WindowId gnumeric = desktop.AddWindow(u"data.gnumeric - Gnumeric"_s, u"Gnumeric"_s);
    desktop.RaiseWindow(own);
    copies[gnumeric] = {
        {{u"application/x-gnumeric"_s, "<cells/>"},
         {u"text/html"_s, "<table><tr><td>two<br>\nlines</td><td>tab\there</td></tr>"
                          "<tr><td>&quot;q&quot;</td><td>&#8722;7</td></tr></table>"}},
        u"two\nlines\ttab\there\n\"q\"\t-7"_s};
    const SpreadsheetImportResult r = Import();
    ASSERT_TRUE(r.pasted) << r.message.toStdString();
    EXPECT_EQ(events.front(), u"copy in "_s + QString::number(gnumeric) + u" after [arm]"_s);
    EXPECT_EQ(Block(3, 2, 4, 3),
              QStringList({u"two\r\nlines"_s, u"tab\there"_s, u"\"q\""_s, u"-7"_s}));
}

TEST_F(ImportFixture, ReadsGnumericsPlainTextWithItsOwnCellFormatWithoutTheTable) {
    const WindowId gnumeric = desktop.AddWindow(u"data.gnumeric - Gnumeric"_s, u"Gnumeric"_s);
    desktop.RaiseWindow(own);
    copies[gnumeric] = {
        {{u"application/x-gnumeric"_s,
          "<gnm:ClipboardRange xmlns:gnm=\"http://www.gnumeric.org/v10.dtd\" BaseCol=\"0\" "
          "BaseRow=\"0\"><gnm:Cells>"
          "<gnm:Cell Row=\"0\" Col=\"0\" ValueType=\"60\">two\nlines</gnm:Cell>"
          "<gnm:Cell Row=\"0\" Col=\"1\" ValueType=\"60\">tab\there</gnm:Cell>"
          "</gnm:Cells></gnm:ClipboardRange>"},
         {u"text/html"_s, "<table></table>"}},
        u"two\nlines\ttab\there\n\"q\"\t-7"_s};
    const SpreadsheetImportResult r = Import();
    ASSERT_TRUE(r.pasted) << r.message.toStdString();
    EXPECT_EQ(watch.calls(), QStringList({u"arm"_s, u"formats"_s, u"read text"_s,
                                          u"read application/x-gnumeric"_s}));
    EXPECT_EQ(Block(3, 2, 4, 3),
              QStringList({u"two\r\nlines"_s, u"tab\there"_s, u"\"q\""_s, u"-7"_s}));
}

TEST_F(ImportFixture, ReadsPlainTextAsQuotedWhenTheProgramOffersNothingElse) {
    settings.programs.push_back({u"OtherSheet"_s, u"^a"_s, u"^c"_s, QString()});
    const WindowId other = desktop.AddWindow(u"Book1"_s, u"OtherSheet"_s);
    desktop.RaiseWindow(own);
    copies[other] = {{}, u"\"x\r\ny\"\tz\r\n"_s};
    ASSERT_TRUE(Import().pasted);
    EXPECT_EQ(Block(3, 2, 4, 2), QStringList({u"x\r\ny"_s, u"z"_s}));
    EXPECT_EQ(watch.calls(), QStringList({u"arm"_s, u"formats"_s, u"read text"_s}));
}

TEST_F(ImportFixture, TakesTheMostRecentlyActiveSpreadsheet) {
    const WindowId gnumeric = desktop.AddWindow(u"book - Gnumeric"_s, u"gnumeric"_s);
    copies[gnumeric] = {{{u"application/x-gnumeric"_s, ""}}, u"from gnumeric"_s};
    // Windows of our own process and hidden windows never count, whatever their class.
    const WindowId ownCalc = desktop.AddWindow(u"Calc lookalike"_s, u"libreoffice-calc"_s);
    desktop.SetOwnProcess(ownCalc, true);
    desktop.AddWindow(u"hidden"_s, u"libreoffice-calc"_s, false);
    desktop.RaiseWindow(own);
    ASSERT_TRUE(Import().pasted);
    EXPECT_EQ(sheet.GetCells(3, 2), u"from gnumeric"_s);

    desktop.RaiseWindow(calc);
    desktop.RaiseWindow(own);
    ASSERT_TRUE(Import().pasted);
    EXPECT_EQ(sheet.GetCells(3, 2), u"a"_s);
}

TEST_F(ImportFixture, WaitsForABusySpreadsheetToAcceptTheFocus) {
    desktop.RefuseFocus(calc);
    clock.After(1500, [this] { desktop.RefuseFocus(calc, false); });
    ASSERT_TRUE(Import().pasted);
    EXPECT_EQ(sheet.GetCells(3, 2), u"a"_s);
}

TEST_F(ImportFixture, RestoresAMinimizedSpreadsheet) {
    desktop.SetMinimized(calc, true);
    ASSERT_TRUE(Import().pasted);
    EXPECT_TRUE(desktop.actions().contains(u"restore 2"_s));
}

TEST_F(ImportFixture, PastesAHundredThousandRowsOfTwentyCells) {
    QString tsvc;
    for (int row = 0; row < 100000; ++row) {
        for (int col = 0; col < 20; ++col) {
            tsvc += (col ? u"\t"_s : QString()) + QString::number(row * 20 + col);
        }
        tsvc += u'\n';
    }
    copies[calc] = CalcCopy(tsvc);
    sheet.MoveCurrent(1, 1);
    ASSERT_TRUE(Import().pasted);
    EXPECT_EQ(sheet.LastRow(), 100000);
    EXPECT_EQ(sheet.LastCol(), 20);
    EXPECT_EQ(sheet.GetCells(1, 1), u"0"_s);
    EXPECT_EQ(sheet.GetCells(20, 100000), u"1999999"_s);
    EXPECT_EQ(sheet.GetCells(7, 5000), QString::number(4999 * 20 + 6));
}

TEST_F(ImportFixture, ABlockTooWideForAnySheetIsRefusedByThePasteAndLeavesTheSheet) {
    QString wide = u"first"_s;
    wide += QString(SheetModel::kMaxColCount, u'\t');
    wide += u"last\n"_s;
    copies[calc] = CalcCopy(wide);
    sheet.SetCells(1, 1, u"kept"_s);
    const SpreadsheetImportResult r = Import();
    EXPECT_FALSE(r.pasted);
    // The paste told its own message; the import adds none.
    EXPECT_TRUE(r.message.isEmpty());
    EXPECT_EQ(sheet.LastRow(), 1);
    EXPECT_EQ(sheet.GetCells(3, 2), QString());
    EXPECT_TRUE(clipboard.text().isEmpty());
}

// One way the import fails, the message it gives, and what it must not have done.
struct FailureCase {
    const char* name;
    SpreadsheetDataSource source;
    std::function<void(ImportFixture&)> arrange;
    QString message;
    // The time the failure takes at least, on the fake clock.
    qint64 atLeastMs = 0;
    // The spreadsheet was activated (so the foreground must be back).
    bool activated = true;
    bool calcRunning = true;
};

void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.name;
}

class ImportFailures : public ImportFixture, public ::testing::WithParamInterface<FailureCase> {
protected:
    ImportFailures() : ImportFixture(GetParam().calcRunning) {}
};

TEST_P(ImportFailures, PasteNothingAndTellWhy) {
    const FailureCase& c = GetParam();
    sheet.SetCells(3, 2, u"before"_s);
    c.arrange(*this);
    const qint64 start = clock.NowMs();
    const SpreadsheetImportResult r = Import(c.source);
    EXPECT_FALSE(r.pasted);
    EXPECT_EQ(r.message, c.message);
    EXPECT_GE(clock.NowMs() - start, c.atLeastMs);
    // A bounded wait: never far beyond the longest time-out.
    EXPECT_LE(clock.NowMs() - start, c.atLeastMs + 1000);
    EXPECT_EQ(sheet.GetCells(3, 2), u"before"_s);
    EXPECT_EQ(sheet.LastRow(), 2);
    EXPECT_EQ(sheet.LastCol(), 3);
    EXPECT_FALSE(events.join(u"|"_s).contains(u"paste"_s));
    // The clipboard was neither used for a paste nor emptied.
    EXPECT_EQ(clipboard.setTextCalls(), 0);
    EXPECT_EQ(c.calcRunning && desktop.actions().contains(u"foreground 2"_s), c.activated);
    EXPECT_EQ(desktop.ForegroundWindow(), own);
}

const auto kSelected = SpreadsheetDataSource::Selected;
const auto kAll = SpreadsheetDataSource::All;

INSTANTIATE_TEST_SUITE_P(
    EveryStep, ImportFailures,
    ::testing::Values(
        FailureCase{"NoSpreadsheetRunning", kSelected, [](ImportFixture&) {},
                    u"Excel is not currently running. Please start Excel before using the "
                    u"import function."_s,
                    0, false, false},
        FailureCase{"OnlyOtherPrograms", kAll,
                    [](ImportFixture& f) {
                        f.settings.programs = {{u"Gnumeric"_s, u"^a"_s, u"^c"_s, QString()}};
                    },
                    u"Excel is not currently running. Please start Excel before using the "
                    u"import function."_s,
                    0, false},
        FailureCase{"ActivationFailsForAllData", kAll,
                    [](ImportFixture& f) {
                        f.settings.copyTimeoutMs = 2000;
                        f.desktop.RefuseFocus(f.calc);
                    },
                    u"Quorvane Import error 10."_s, 2000, true},
        FailureCase{"SelectAllKeysLoseTheFocus", kAll,
                    [](ImportFixture& f) { f.focusThieves[u"select all"_s] = f.own; },
                    u"Quorvane Import error 40."_s, 0, true},
        FailureCase{"ActivationFailsForSelectedData", kSelected,
                    [](ImportFixture& f) {
                        f.settings.copyTimeoutMs = 2000;
                        f.desktop.RefuseFocus(f.calc);
                    },
                    u"Quorvane Import error 50."_s, 2000, true},
        FailureCase{"OwnerNeverAnswers", kSelected,
                    [](ImportFixture& f) {
                        f.settings.transferTimeoutMs = 3000;
                        f.watch.SetAnswer(MemoryClipboardWatch::Answer::Never);
                    },
                    u"Quorvane Import error 60."_s, 3000, true},
        FailureCase{
            "OwnerRefuses", kSelected,
            [](ImportFixture& f) { f.watch.SetAnswer(MemoryClipboardWatch::Answer::Refuse); },
            u"Quorvane Import error 60."_s, 0, true},
        FailureCase{"TransferStallsAfterTheFormats", kAll,
                    [](ImportFixture& f) {
                        f.settings.transferTimeoutMs = 2000;
                        f.watch.SetAnswer(MemoryClipboardWatch::Answer::Never, u"read "_s + kTsvc);
                    },
                    u"Quorvane Import error 60."_s, 2000, true},
        FailureCase{"ACellEditorWasCopied", kAll,
                    [](ImportFixture& f) {
                        f.copies[f.calc] = {{{u"text/html"_s, "x"}}, u"typed text"_s};
                    },
                    u"Quorvane Import error 60."_s, 0, true},
        FailureCase{"CopyKeysLoseTheFocus", kSelected,
                    [](ImportFixture& f) { f.focusThieves[u"copy"_s] = f.own; },
                    u"Quorvane Import error 70."_s, 0, true},
        FailureCase{"SpreadsheetDoesNotCopy", kSelected,
                    [](ImportFixture& f) {
                        f.settings.copyTimeoutMs = 4000;
                        f.copies.clear();
                    },
                    u"Quorvane Import error 80."_s, 4000, true},
        FailureCase{"SpreadsheetOwnedTheClipboardButDoesNotCopy", kAll,
                    [](ImportFixture& f) {
                        f.settings.copyTimeoutMs = 4000;
                        f.watch.Offer({{kTsvc, "old\n"}}, u"old"_s);
                        f.copies.clear();
                    },
                    u"Quorvane Import error 80."_s, 4000, true},
        FailureCase{"CopyTooSlow", kSelected,
                    [](ImportFixture& f) {
                        f.settings.copyTimeoutMs = 1000;
                        f.copyDelayMs = 1500;
                    },
                    u"Quorvane Import error 80."_s, 1000, true}),
    [](const ::testing::TestParamInfo<FailureCase>& param) { return param.param.name; });

TEST_F(ImportFixture, ABusyClipboardStopsTheImportBeforeThePaste) {
    clipboard.SetBusyFor(1000000);
    const SpreadsheetImportResult r = Import();
    EXPECT_FALSE(r.pasted);
    EXPECT_EQ(r.message, u"An error occured while copying data to the clipboard."_s);
    EXPECT_FALSE(events.join(u"|"_s).contains(u"paste"_s));
    EXPECT_EQ(desktop.ForegroundWindow(), own);
}

} // namespace
} // namespace qv
