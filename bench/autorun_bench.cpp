// Whole loads through `quorvane -AUTO`: 1,000 rows × 5 columns with every delay at 0 into the
// order form on a private Xvfb, timed on the form's side (the steady-clock times at which it
// handled the first key press and each saved order). Each round runs, one after the other:
//  - the raw key stream: the typed load's keys sent by the key sender in one stream;
//  - the same keys cell by cell, each cell after one focus question to the display (the round
//    trip a load makes before each cell): the floor for a load that checks the focus per cell;
//  - the typed load: its span from the first key to the last next to the raw stream's, and the
//    program's start (process start to the form's first key);
//  - the bare paste round trip: the pasted load's values announced through our clipboard, Ctrl+V,
//    a wait until the form has fetched the text, Tab, and Ctrl+S per row, by this benchmark in a
//    process of its own on the same display;
//  - the pasted load: its span next to the bare round trip's, as a rate in percent of it.
// Then the start of a load from a 200,000-row file, ended at its first key. Every order is
// checked to have arrived whole.
// QV_BENCH_ROWS sets another row count, QV_BENCH_ROUNDS the rounds (3), QV_BENCH_LARGE the rows
// of the large file (0 leaves it out); QV_BENCH_SHOW prints orders that arrived wrong and each
// run's report; QV_BENCH_DIR keeps the load files in that folder.
#include "../tests/e2e/XServer.h"
#include "loadfile/LoadDocument.h"
#include "loadfile/LoadFile.h"
#include "macro/KeySender.h"
#include "macro/WindowControl.h"
#include "platform/Clipboard.h"
#include "platform/HookCounters.h"
#include "platform/gui/QtClipboard.h"
#include "platform/x11/X11Desktop.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>

using namespace Qt::StringLiterals;
using qv::test::Target;
using qv::test::XServer;

namespace {

int EnvInt(const char* name, int fallback) {
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok && value >= 0 ? value : fallback;
}

const QString kTitle = u"Bench Orders"_s;
constexpr int kColumns = 5;

struct Row {
    QString customer, date, reference, item;
};

QList<Row> MakeRows(int count) {
    QList<Row> rows;
    rows.reserve(count);
    for (int r = 1; r <= count; ++r) {
        rows.append({u"Customer %1"_s.arg(r), u"%1-Dec-2026"_s.arg(1 + r % 28),
                     u"REF-%1"_s.arg(r * 7), u"Item number %1, size %2"_s.arg(r).arg(r % 9)});
    }
    return rows;
}

qint64 SteadyMicroseconds() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The order line the form prints for a row.
QString Expected(const Row& row) {
    return QStringList{row.customer, row.date, row.reference, row.item, QString(), QString()}.join(
        u'|');
}

struct Order {
    QString values;
    qint64 at = 0;
};

Order Decode(const QByteArray& line) {
    Order order;
    QStringList values;
    const QList<QByteArray> parts = line.split(' ');
    for (qsizetype i = 2; i < parts.size(); ++i) {
        const QByteArray value = parts[i].mid(parts[i].indexOf('=') + 1);
        if (parts[i].startsWith("at=")) {
            order.at = value.toLongLong();
        } else {
            values << QUrl::fromPercentEncoding(value);
        }
    }
    order.values = values.join(u'|');
    return order;
}

// One run as the form saw it.
struct Span {
    qint64 started = 0;  // steady µs when the run was started
    qint64 firstKey = 0; // the form's first key press
    qint64 last = 0;     // the last order saved
    int whole = 0;

    double spanMs() const { return (last - firstKey) / 1000.0; }
    double startMs() const { return (firstKey - started) / 1000.0; }
};

// Arms the form's first-key clock and waits until it has done so.
void Mark(Target& form) {
    form.Send("mark");
    form.Send("active");
    form.WaitForLine("active ");
}

// Starts a run with `start` and collects its orders.
Span Measure(Target& form, const QList<Row>& rows, const std::function<void()>& start) {
    Mark(form);
    Span span;
    span.started = SteadyMicroseconds();
    start();
    const QByteArray key = form.WaitForLine("key ", 60000);
    span.firstKey = key.mid(4).toLongLong();
    for (const Row& row : rows) {
        const QByteArray line = form.WaitForLine("order ", 30000);
        if (line.isEmpty()) {
            break;
        }
        const Order order = Decode(line);
        span.last = order.at;
        const bool same = order.values == Expected(row);
        if (!same && qEnvironmentVariableIsSet("QV_BENCH_SHOW")) {
            std::printf("got  %s\nwant %s\n", qPrintable(order.values), qPrintable(Expected(row)));
        }
        span.whole += same ? 1 : 0;
    }
    return span;
}

QString SaveLoad(const QString& path, const QList<Row>& rows, bool typed) {
    qv::LoadDefaults defaults;
    // Keystrokes under either default method: "\" marks them where the default is pasting.
    defaults.commands =
        qv::CommandTable::fromLines({u"Command\tGeneric Window\tDescription"_s,
                                     typed ? u"*SAVE\t^s\tSave"_s : u"*SAVE\t\\^s\tSave"_s});
    qv::LoadDocument load(defaults);
    load.NewLoad();
    load.targetWindow = kTitle;
    load.commandGroup = u"Generic Window"_s;
    load.options.pasteLoad = !typed;
    load.options.autoTab = !typed;
    load.options.progressBar = false;
    load.delays.cellDelay = 0;
    load.delays.formDelay = 0;
    load.delays.dataDelay = 0;
    load.delays.keyHold = 0;
    load.delays.systemHold = 0;
    load.delays.SyncCommandDelays(load.commands.commandNames());
    const QString tab = typed ? u"{TAB}"_s : QString();
    for (int r = 0; r < rows.size(); ++r) {
        const Row& row = rows[r];
        const QStringList cells{row.customer + tab, row.date + tab, row.reference + tab,
                                row.item + tab, u"*SAVE"_s};
        for (int c = 0; c < cells.size(); ++c) {
            load.main().SetCells(c + 1, r + 1, cells[c]);
        }
    }
    qv::SaveLoadFile(load, path, false);
    return path;
}

// The bare paste round trip, in a process of its own: a clipboard needs a GUI application on the
// display, which exists only once the server runs.
int RunBarePaste(int argc, char** argv, int rows) {
    QGuiApplication app(argc, argv);
    auto desktop = qv::X11Desktop::OnQtConnection();
    if (!desktop) {
        return 1;
    }
    qv::QtClipboard clipboard;
    qv::SystemClock clock;
    const qv::Waiter waiter(clock, {});
    qv::WindowControl control(*desktop, waiter, nullptr);
    control.ActivateTargetWindow(kTitle, false);
    qv::KeySender sender(*desktop, waiter, nullptr);
    sender.SetHoldTimes({0, 0});
    qv::PendingPaste paste;
    for (const Row& row : MakeRows(rows)) {
        for (const QString& value : {row.customer, row.date, row.reference, row.item}) {
            if (!paste.Announce(clipboard, value)) {
                return 1;
            }
            sender.SendKeys(u"^v", false);
            // Woken by the form's request itself: no polling interval.
            while (paste.isPending()) {
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            }
            sender.SendKeys(u"{TAB}", false);
        }
        sender.SendKeys(u"^s", false);
    }
    return 0;
}

double Median(QList<double> values) {
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0.0 : values[values.size() / 2];
}

QString Spread(const QList<double>& values, const char* format) {
    if (values.isEmpty()) {
        return u"-"_s;
    }
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    return QString::asprintf(format, Median(values)) + u" ("_s + QString::asprintf(format, *low) +
           u"–"_s + QString::asprintf(format, *high) + u')';
}

} // namespace

int main(int argc, char** argv) {
    const int rowCount = EnvInt("QV_BENCH_ROWS", 1000) > 0 ? EnvInt("QV_BENCH_ROWS", 1000) : 1000;
    if (argc >= 2 && std::strcmp(argv[1], "--bare-paste") == 0) {
        return RunBarePaste(argc, argv, rowCount);
    }
    const int rounds = std::max(1, EnvInt("QV_BENCH_ROUNDS", 3));
    const int largeRows = EnvInt("QV_BENCH_LARGE", 200000);
    QCoreApplication app(argc, argv);
    QString error;
    auto server = XServer::Start(false, &error);
    if (!server) {
        std::printf("automatic loads: skipped (%s)\n", qPrintable(error));
        return 0;
    }
    QTemporaryDir folder(qEnvironmentVariable("QV_BENCH_DIR", QDir::tempPath()) +
                         u"/qv-bench-XXXXXX"_s);
    folder.setAutoRemove(!qEnvironmentVariableIsSet("QV_BENCH_DIR"));
    const QList<Row> rows = MakeRows(rowCount);
    const int cells = rowCount * kColumns;
    const QString typedFile = SaveLoad(folder.path() + u"/typed.qvn"_s, rows, true);
    const QString pastedFile = SaveLoad(folder.path() + u"/pasted.qvn"_s, rows, false);
    Target form(*server, QStringLiteral(QV_ORDER_FORM), {u"--title"_s, kTitle, u"--times"_s});
    form.WaitForLine("ready");
    QThread::msleep(300);

    // The raw stream: the same keys as the typed load, in one stream from the key sender.
    auto desktop = qv::X11Desktop::Open(server->display());
    qv::SystemClock clock;
    qv::HookCounters counters;
    qv::Waiter waiter(clock, [&] { return counters.stopRequested(); });
    qv::WindowControl control(*desktop, waiter, nullptr);
    control.ActivateTargetWindow(kTitle, false);
    QThread::msleep(100);
    qv::KeySender sender(*desktop, waiter, &counters);
    sender.SetHoldTimes({0, 0});
    QString stream;
    QStringList cellTexts;
    qsizetype typedChars = 0;
    for (const Row& row : rows) {
        for (const QString& value : {row.customer, row.date, row.reference, row.item}) {
            stream += value + u"{TAB}"_s;
            cellTexts << value + u"{TAB}"_s;
            typedChars += value.size() + 1;
        }
        stream += u"^s^"_s; // the symbol toggles: the second one lets go of Ctrl
        cellTexts << u"^s"_s;
        typedChars += 1;
    }
    const auto sendCellByCell = [&] {
        for (const QString& text : cellTexts) {
            desktop->InputFocusToken();
            sender.SendKeys(text, false);
        }
    };

    const auto runQuorvane = [&](QProcess& run, const QString& file) {
        run.setProcessEnvironment(server->Environment());
        run.start(QStringLiteral(QV_QUORVANE), {u"-AUTO"_s, file});
    };
    const auto finish = [](QProcess& run) {
        run.waitForFinished(60000);
        if (qEnvironmentVariableIsSet("QV_BENCH_SHOW")) {
            std::printf("%s\n", run.readAllStandardError().constData());
        }
    };
    const auto rate = [cells](const Span& s) {
        return cells * 1000.0 / std::max(0.001, s.spanMs());
    };

    std::printf("%d rows × %d columns, %lld characters typed per load; times from the form's "
                "first key to its last order\n",
                rowCount, kColumns, static_cast<long long>(typedChars));
    std::printf("%-6s %8s %8s %8s %7s %7s %8s %8s %8s %8s %8s %8s\n", "round", "raw ms", "floor ms",
                "typed ms", "typed/", "typed/", "start ms", "bare ms", "paste ms", "pasted%",
                "typed", "pasted");
    std::printf("%-6s %8s %8s %8s %7s %7s %8s %8s %8s %8s %8s %8s\n", "", "", "", "", "raw",
                "floor", "", "", "", "of bare", "cells/s", "cells/s");
    QList<double> typedRatios, floorRatios, starts, pastedShares, typedRates, pastedRates;
    bool allWhole = true;
    for (int round = 1; round <= rounds; ++round) {
        const Span raw = Measure(form, rows, [&] { sender.SendKeys(stream, false); });
        const Span floor = Measure(form, rows, sendCellByCell);
        QProcess typedRun;
        const Span typed = Measure(form, rows, [&] { runQuorvane(typedRun, typedFile); });
        finish(typedRun);
        QProcess bareRun;
        bareRun.setProcessEnvironment(server->Environment());
        const Span bare = Measure(form, rows, [&] {
            bareRun.start(QCoreApplication::applicationFilePath(), {u"--bare-paste"_s});
        });
        if (!bareRun.waitForFinished(60000)) {
            bareRun.kill();
        }
        QProcess pastedRun;
        const Span pasted = Measure(form, rows, [&] { runQuorvane(pastedRun, pastedFile); });
        finish(pastedRun);

        for (const Span* s : {&raw, &floor, &typed, &bare, &pasted}) {
            allWhole = allWhole && s->whole == rowCount;
        }
        const double typedRatio = typed.spanMs() / std::max(0.001, raw.spanMs());
        const double floorRatio = typed.spanMs() / std::max(0.001, floor.spanMs());
        const double pastedShare = bare.spanMs() / std::max(0.001, pasted.spanMs()) * 100.0;
        typedRatios << typedRatio;
        floorRatios << floorRatio;
        starts << typed.startMs();
        pastedShares << pastedShare;
        typedRates << rate(typed);
        pastedRates << rate(pasted);
        std::printf("%-6d %8.1f %8.1f %8.1f %7.3f %7.3f %8.1f %8.1f %8.1f %7.1f%% %8.0f %8.0f\n",
                    round, raw.spanMs(), floor.spanMs(), typed.spanMs(), typedRatio, floorRatio,
                    typed.startMs(), bare.spanMs(), pasted.spanMs(), pastedShare, rate(typed),
                    rate(pasted));
        std::fflush(stdout);
    }
    std::printf("orders whole in every run: %s\n", allWhole ? "yes" : "NO");
    std::printf("typed load / raw key stream, median (min–max): %s (goal: at most 1.20)\n",
                qPrintable(Spread(typedRatios, "%.3f")));
    std::printf("typed load / the same keys with one focus round trip per cell: %s\n",
                qPrintable(Spread(floorRatios, "%.3f")));
    std::printf("program start to first key, %d rows: %s ms (goal: under 300 ms)\n", rowCount,
                qPrintable(Spread(starts, "%.0f")));
    std::printf("pasted load's rate in %% of the bare paste round trip: %s (goal: at least 90%%)\n",
                qPrintable(Spread(pastedShares, "%.1f")));
    std::printf("cells/s typed %s, pasted %s\n", qPrintable(Spread(typedRates, "%.0f")),
                qPrintable(Spread(pastedRates, "%.0f")));
    std::fflush(stdout);

    if (largeRows > 0) {
        // Ended at its first key: only the start is measured.
        const QList<Row> large = MakeRows(largeRows);
        const QString largeFile = SaveLoad(folder.path() + u"/large.qvn"_s, large, true);
        QThread::msleep(300);
        Mark(form);
        QProcess run;
        const qint64 started = SteadyMicroseconds();
        runQuorvane(run, largeFile);
        const QByteArray key = form.WaitForLine("key ", 120000);
        run.kill();
        run.waitForFinished(10000);
        if (key.isEmpty()) {
            std::printf("program start to first key, %d rows: no key arrived\n", largeRows);
        } else {
            std::printf("program start to first key, %d rows: %.0f ms\n", largeRows,
                        (key.mid(4).toLongLong() - started) / 1000.0);
        }
    }
    return 0;
}
