// Whole loads through `quorvane -AUTO`: 1,000 rows × 5 columns with every delay at 0 into the
// order form on a private Xvfb, once pasted and once typed. Reports cells per second, and for
// the typed load its rate in characters per second next to the raw rate of the key sender typing
// the same keys in one stream (measured in the same run): the difference is what the load adds.
// Every order is checked to have arrived whole. QV_BENCH_ROWS sets another row count;
// QV_BENCH_SHOW prints orders that arrived wrong and each run's report; QV_BENCH_DIR keeps the load
// files in that folder.
#include "../tests/e2e/XServer.h"
#include "loadfile/LoadDocument.h"
#include "loadfile/LoadFile.h"
#include "macro/KeySender.h"
#include "macro/WindowControl.h"
#include "platform/HookCounters.h"
#include "platform/x11/X11Desktop.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <cstdio>

using namespace Qt::StringLiterals;
using qv::test::Target;
using qv::test::XServer;

namespace {

const int kRows = qEnvironmentVariableIntValue("QV_BENCH_ROWS") > 0
                      ? qEnvironmentVariableIntValue("QV_BENCH_ROWS")
                      : 1000;
const QString kTitle = u"Bench Orders"_s;

struct Row {
    QString customer, date, reference, item;
};

QList<Row> MakeRows() {
    QList<Row> rows;
    for (int r = 1; r <= kRows; ++r) {
        rows.append({u"Customer %1"_s.arg(r), u"%1-Dec-2026"_s.arg(1 + r % 28),
                     u"REF-%1"_s.arg(r * 7), u"Item number %1, size %2"_s.arg(r).arg(r % 9)});
    }
    return rows;
}

// The order line the form prints for a row.
QString Expected(const Row& row) {
    return QStringList{row.customer, row.date, row.reference, row.item, QString(), QString()}.join(
        u'|');
}

QString Decode(const QByteArray& line) {
    QStringList values;
    const QList<QByteArray> parts = line.split(' ');
    for (qsizetype i = 2; i < parts.size(); ++i) {
        values << QUrl::fromPercentEncoding(parts[i].mid(parts[i].indexOf('=') + 1));
    }
    return values.join(u'|');
}

// Waits for `count` orders; answers how many arrived whole and the time of the last one.
std::pair<int, qint64> Collect(Target& form, const QList<Row>& rows, const QElapsedTimer& timer) {
    int whole = 0;
    qint64 last = 0;
    for (const Row& row : rows) {
        const QByteArray line = form.WaitForLine("order ", 30000);
        if (line.isEmpty()) {
            break;
        }
        last = timer.elapsed();
        const bool same = Decode(line) == Expected(row);
        if (!same && qEnvironmentVariableIsSet("QV_BENCH_SHOW")) {
            std::printf("got  %s\nwant %s\n", qPrintable(Decode(line)), qPrintable(Expected(row)));
        }
        whole += same ? 1 : 0;
    }
    return {whole, last};
}

QString SaveLoad(const QString& folder, const QList<Row>& rows, bool typed) {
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
    const QString path = folder + (typed ? u"/typed.qvn"_s : u"/pasted.qvn"_s);
    qv::SaveLoadFile(load, path, false);
    return path;
}

} // namespace

int main(int argc, char** argv) {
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
    const QList<Row> rows = MakeRows();
    const int cells = kRows * 5;
    Target form(*server, QStringLiteral(QV_ORDER_FORM), {u"--title"_s, kTitle});
    form.WaitForLine("ready");
    QThread::msleep(300);

    // The raw rate: the same keys as the typed load, in one stream from the key sender.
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
    qsizetype typedChars = 0;
    for (const Row& row : rows) {
        for (const QString& value : {row.customer, row.date, row.reference, row.item}) {
            stream += value + u"{TAB}"_s;
            typedChars += value.size() + 1;
        }
        stream += u"^s^"_s; // the symbol toggles: the second one lets go of Ctrl
        typedChars += 1;
    }
    QElapsedTimer rawTimer;
    rawTimer.start();
    sender.SendKeys(stream, false);
    const auto [rawWhole, rawMs] = Collect(form, rows, rawTimer);
    const double rawRate = typedChars * 1000.0 / std::max<qint64>(1, rawMs);

    std::printf("%-22s %10s %12s %14s %10s\n", "run", "cells/s", "chars/s", "orders whole",
                "seconds");
    std::printf("%-22s %10s %12.0f %9d/%d %10.2f\n", "raw key stream", "-", rawRate, rawWhole,
                kRows, rawMs / 1000.0);
    for (const bool typed : {false, true}) {
        const QString path = SaveLoad(folder.path(), rows, typed);
        QProcess run;
        run.setProcessEnvironment(server->Environment());
        QElapsedTimer timer;
        timer.start();
        run.start(QStringLiteral(QV_QUORVANE), {u"-AUTO"_s, path});
        const auto [whole, ms] = Collect(form, rows, timer);
        run.waitForFinished(60000);
        if (qEnvironmentVariableIsSet("QV_BENCH_SHOW")) {
            std::printf("%s\n", run.readAllStandardError().constData());
            std::printf("form: %s\n", qPrintable(form.Transcript().right(300)));
        }
        const double cellRate = cells * 1000.0 / std::max<qint64>(1, ms);
        const double charRate = typedChars * 1000.0 / std::max<qint64>(1, ms);
        std::printf("%-22s %10.0f %12s %9d/%d %10.2f\n", typed ? "-AUTO typed" : "-AUTO pasted",
                    cellRate, typed ? qPrintable(QString::number(charRate, 'f', 0)) : "-", whole,
                    kRows, ms / 1000.0);
        if (typed) {
            std::printf("typed load's overhead over the raw key stream: %.0f%% (goal: under 20%%; "
                        "includes the program's start and the file's opening)\n",
                        (rawRate / charRate - 1.0) * 100.0);
        }
        std::fflush(stdout);
    }
    return 0;
}
