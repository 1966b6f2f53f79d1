// A Java target with and without Load Control: the same 200-row load (a pasted value, a typed
// value, a pasted value, Ctrl+S) into the Swing form on a private Xvfb, the two runs alternating
// in one process. Reports each run's cells per second (from the first key until the form has
// saved the last row), their ratio, the characters lost or out of place in what the form saved,
// and with Load Control the share of cells whose wait ended on the count of their events rather
// than on the quiet rule. QV_BENCH_ROWS sets another row count, QV_BENCH_ROUNDS the number of
// alternations (2); QV_BENCH_SHOW prints the rows that arrived wrong.
#include "../tests/e2e/QuietLoad.h"
#include "../tests/e2e/XServer.h"
#include "TextDiff.h"
#include "loadfile/LoadDocument.h"
#include "macro/LoadRun.h"
#include "platform/HookCounters.h"
#include "platform/SystemDesktop.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QThread>
#include <QUrl>
#include <cstdio>

using namespace Qt::StringLiterals;
using qv::test::Target;
using qv::test::XServer;

namespace {

int EnvOr(const char* name, int fallback) {
    const int value = qEnvironmentVariableIntValue(name);
    return value > 0 ? value : fallback;
}

const int kRows = EnvOr("QV_BENCH_ROWS", 200);
const int kRounds = EnvOr("QV_BENCH_ROUNDS", 2);
constexpr int kColumns = 4;
const QString kTitle = u"Bench Swing Orders"_s;

struct Row {
    QString first, second, third;
};

QList<Row> MakeRows() {
    QList<Row> rows;
    for (int r = 1; r <= kRows; ++r) {
        rows.append({u"Zeile %1 Grüße €"_s.arg(r), u"typed %1"_s.arg(r * 7),
                     u"Item %1, size %2"_s.arg(r).arg(r % 9)});
    }
    return rows;
}

void Fill(qv::LoadDocument& load, const QList<Row>& rows) {
    for (int r = 0; r < rows.size(); ++r) {
        const Row& row = rows[r];
        // Pasted then Auto Tab; typed with its own Tab; pasted then Auto Tab; saved.
        const QStringList cells{row.first, u"\\"_s + row.second + u"{TAB}"_s, row.third,
                                u"*SAVE"_s};
        for (int c = 0; c < cells.size(); ++c) {
            load.main().SetCells(c + 1, r + 1, cells[c]);
        }
    }
}

QString Decode(const QByteArray& saved) {
    QStringList values;
    const QList<QByteArray> parts = saved.split(' ');
    for (qsizetype i = 1; i < parts.size(); ++i) {
        values << QUrl::fromPercentEncoding(parts[i]);
    }
    return values.join(u'|');
}

struct Totals {
    qint64 ms = 0;
    int cells = 0;
    int lost = 0;
    int rowsWhole = 0;
    int rows = 0;
    int onCount = 0;
    int onQuiet = 0;
};

} // namespace

int main(int argc, char** argv) {
    QString error;
    // The program runs on the private server: its clipboard and its keys go there.
    auto server = XServer::Start(false, &error);
    if (!server) {
        std::printf("Java Load Control: skipped (%s)\n", qPrintable(error));
        return 0;
    }
    qputenv("DISPLAY", server->display());
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);

    Target swing(
        *server, QStringLiteral(QV_JAVA),
        {u"-cp"_s, QStringLiteral(QV_SWING_CLASSES), u"SwingForm"_s, u"--title"_s, kTitle});
    if (swing.WaitForLine("ready", 30000).isEmpty()) {
        std::printf("Java Load Control: skipped (the Swing form did not start)\n");
        return 0;
    }
    QThread::msleep(500);
    QString problem;
    std::optional<qv::LoadDesktopRec> system = qv::OpenSystemDesktop(&problem);
    if (!system || !system->hooks) {
        std::printf("Java Load Control: skipped (%s)\n", qPrintable(problem));
        return 0;
    }
    qv::HookCounters counters;
    counters.Attach(*system->hooks);

    qv::LoadDocument load(qv::test::QuietLoadDefaults(u"\\^s"_s));
    qv::test::PrepareQuietLoad(load, kTitle);
    load.options.pasteLoad = true;
    load.options.autoTab = true;
    const QList<Row> rows = MakeRows();
    Fill(load, rows);
    QString expected;
    for (const Row& row : rows) {
        expected += row.first + u'|' + row.second + u'|' + row.third + u'\n';
    }

    qv::LoadEnvironment env{*system->desktop, *system->clipboard, counters, *system->clock,
                            system->hooks.get()};
    qv::InputHooks& hooks = *system->hooks;
    using Hook = qv::InputHooks::Hook;
    Totals totals[2];
    for (int round = 0; round < kRounds; ++round) {
        for (const bool control : {false, true}) {
            qv::LoadRunner runner(load, env);
            runner.Prepare();
            runner.SetLoadControl(control);
            if (!runner.windowControl().ActivateTargetWindow(kTitle, true)) {
                std::printf("the Swing form cannot be activated\n");
                return 1;
            }
            QThread::msleep(200);
            // As Start Load does it.
            if (control) {
                if (runner.windowControl().IsJavaForeground()) {
                    hooks.Start(Hook::JavaMonitor);
                }
                hooks.Start(Hook::KeyMonitor);
                hooks.Start(Hook::Mouse);
            }
            QElapsedTimer timer;
            timer.start();
            QString text;
            const qv::LoadResult result =
                runner.RunLoad(qv::LoadDocument::Main, 1, kRows, 1, kColumns, text);
            const qint64 loadMs = timer.elapsed();
            QString got;
            int whole = 0;
            for (int r = 0; r < kRows; ++r) {
                const QByteArray line = swing.WaitForLine("saved", 20000);
                if (line.isEmpty()) {
                    break;
                }
                const QString saved = Decode(line);
                const QString want = rows[r].first + u'|' + rows[r].second + u'|' + rows[r].third;
                whole += saved == want ? 1 : 0;
                if (saved != want && qEnvironmentVariableIsSet("QV_BENCH_SHOW")) {
                    std::printf("got  %s\nwant %s\n", qPrintable(saved), qPrintable(want));
                }
                got += saved + u'\n';
            }
            const qint64 ms = timer.elapsed();
            if (control) {
                runner.AwaitJavaQuiet(std::nullopt, 1000);
                hooks.Stop(Hook::KeyMonitor);
                hooks.Stop(Hook::JavaMonitor);
                hooks.Stop(Hook::Mouse);
            }
            if (result != qv::LoadResult::Completed) {
                std::printf("the load did not complete: %s\n", qPrintable(text));
            }
            Totals& t = totals[control ? 1 : 0];
            t.ms += ms;
            t.cells += kRows * kColumns;
            t.lost += qv::bench::LostOrMisplaced(expected, got);
            t.rowsWhole += whole;
            t.rows += kRows;
            t.onCount += runner.javaCellWaits().onCount;
            t.onQuiet += runner.javaCellWaits().onQuiet;
            std::printf("round %d %-22s %8.1f cells/s %6d/%d rows whole (keys sent in %lld ms, "
                        "the last row saved at %lld ms)\n",
                        round + 1, control ? "with Load Control" : "without Load Control",
                        kRows * kColumns * 1000.0 / std::max<qint64>(1, ms), whole, kRows,
                        static_cast<long long>(loadMs), static_cast<long long>(ms));
            std::fflush(stdout);
        }
    }

    std::printf("\n%-22s %10s %14s %16s %16s\n", "run", "cells/s", "rows whole", "chars lost/moved",
                "ended on count");
    double rate[2] = {0, 0};
    for (const int control : {0, 1}) {
        const Totals& t = totals[control];
        rate[control] = t.cells * 1000.0 / std::max<qint64>(1, t.ms);
        const int waits = t.onCount + t.onQuiet;
        const QString share =
            control == 0
                ? u"-"_s
                : u"%1% (%2/%3)"_s.arg(waits > 0 ? 100.0 * t.onCount / waits : 0.0, 0, 'f', 1)
                      .arg(t.onCount)
                      .arg(waits);
        std::printf("%-22s %10.1f %9d/%-5d %16d %16s\n",
                    control ? "with Load Control" : "without Load Control", rate[control],
                    t.rowsWhole, t.rows, t.lost, qPrintable(share));
    }
    std::printf("Load Control's speed relative to the run without it: %.2f (goal: at least "
                "0.50; at least 95%% of cells ending on the count; nothing lost or moved)\n",
                rate[1] / std::max(1e-9, rate[0]));
    swing.Send("quit");
    return 0;
}
