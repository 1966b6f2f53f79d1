// What the focus guard costs a load: the same typed load through `quorvane -AUTO` at zero delays
// into the order form on a private Xvfb, alternately with the guard on and with
// --no-focus-guard, at least ten runs each. Reports each side's median time to the last order
// with the spread of its runs (lowest and highest), and the ratio of the medians (goal: at most
// 1.05). Every run's orders are checked to have arrived whole. QV_BENCH_ROWS sets the row count
// (default 300), QV_BENCH_PAIRS the number of runs on each side (default 10, at least 10).
#include "../tests/e2e/QuietLoad.h"
#include "../tests/e2e/XServer.h"
#include "loadfile/LoadDocument.h"
#include "loadfile/LoadFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;
using qv::test::Target;
using qv::test::XServer;

namespace {

const int kRows = qEnvironmentVariableIntValue("QV_BENCH_ROWS") > 0
                      ? qEnvironmentVariableIntValue("QV_BENCH_ROWS")
                      : 300;
const int kPairs = std::max(10, qEnvironmentVariableIntValue("QV_BENCH_PAIRS"));
const QString kTitle = u"Guard Bench Orders"_s;

// Five typed cells a row: four values with their Tab, then the save key.
QString SaveLoad(const QString& folder) {
    qv::LoadDocument load(qv::test::QuietLoadDefaults(u"^s"_s));
    qv::test::PrepareQuietLoad(load, kTitle);
    load.options.pasteLoad = false;
    load.options.autoTab = false;
    for (int r = 1; r <= kRows; ++r) {
        const QStringList cells{u"Customer %1{TAB}"_s.arg(r), u"%1-Dec-2026{TAB}"_s.arg(1 + r % 28),
                                u"REF-%1{TAB}"_s.arg(r * 7), u"Item %1{TAB}"_s.arg(r), u"*SAVE"_s};
        for (int c = 0; c < cells.size(); ++c) {
            load.main().SetCells(c + 1, r, cells[c]);
        }
    }
    const QString path = folder + u"/guard.qvn"_s;
    qv::SaveLoadFile(load, path, false);
    return path;
}

struct Run {
    double ms = 0;
    int whole = 0;
};

// One run; answers the time until the last order arrived and how many arrived as sent.
Run RunOnce(const XServer& server, Target& form, const QString& path, bool guard) {
    QProcess run;
    QProcessEnvironment env = server.Environment();
    // Settings of their own: the guard is on by default, whatever the user chose.
    env.insert(u"XDG_CONFIG_HOME"_s, QFileInfo(path).absolutePath() + u"/config"_s);
    run.setProcessEnvironment(env);
    QStringList arguments{u"-AUTO"_s, path};
    if (!guard) {
        arguments << u"--no-focus-guard"_s;
    }
    QElapsedTimer timer;
    timer.start();
    run.start(QStringLiteral(QV_QUORVANE), arguments);
    Run result;
    for (int r = 1; r <= kRows; ++r) {
        const QByteArray line = form.WaitForLine("order ", 30000);
        if (line.isEmpty()) {
            break;
        }
        result.ms = double(timer.nsecsElapsed()) / 1e6;
        result.whole += line.contains("customer=Customer%20" + QByteArray::number(r) + ' ') ? 1 : 0;
    }
    run.waitForFinished(60000);
    return result;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QString error;
    auto server = XServer::Start(false, &error);
    if (!server) {
        std::printf("focus guard: skipped (%s)\n", qPrintable(error));
        return 0;
    }
    QTemporaryDir folder(QDir::tempPath() + u"/qv-bench-XXXXXX"_s);
    const QString path = SaveLoad(folder.path());
    Target form(*server, QStringLiteral(QV_ORDER_FORM), {u"--title"_s, kTitle});
    form.WaitForLine("ready");
    QThread::msleep(300);

    std::vector<double> on;
    std::vector<double> off;
    int wholeOn = 0;
    int wholeOff = 0;
    // Alternating, and each pair in the other order from the last, so that a drift of the
    // machine's speed falls on both sides alike.
    for (int pair = 0; pair < kPairs; ++pair) {
        for (const bool guard :
             pair % 2 == 0 ? std::vector{true, false} : std::vector{false, true}) {
            const Run run = RunOnce(*server, form, path, guard);
            (guard ? on : off).push_back(run.ms);
            (guard ? wholeOn : wholeOff) += run.whole;
        }
    }
    const double medianOn = Median(on);
    const double medianOff = Median(off);
    const auto [minOn, maxOn] = std::minmax_element(on.begin(), on.end());
    const auto [minOff, maxOff] = std::minmax_element(off.begin(), off.end());
    std::printf("typed load, %d rows x 5 cells, %d runs each side, zero delays\n", kRows, kPairs);
    std::printf("%-26s median %8.1f ms   spread %8.1f .. %8.1f ms   orders whole %d/%d\n",
                "with the focus guard", medianOn, *minOn, *maxOn, wholeOn, kRows * kPairs);
    std::printf("%-26s median %8.1f ms   spread %8.1f .. %8.1f ms   orders whole %d/%d\n",
                "--no-focus-guard", medianOff, *minOff, *maxOff, wholeOff, kRows * kPairs);
    // Each pair's runs followed each other: their ratio is the least disturbed by the machine.
    std::vector<double> pairRatios;
    for (size_t i = 0; i < on.size(); ++i) {
        pairRatios.push_back(on[i] / off[i]);
    }
    const auto [lowRatio, highRatio] = std::minmax_element(pairRatios.begin(), pairRatios.end());
    std::printf("ratio of the medians %.3f (goal: at most 1.05); runs' own spread without the "
                "guard %.1f%% of its median\n",
                medianOn / medianOff, (*maxOff - *minOff) * 100.0 / medianOff);
    std::printf("median of the %zu pairs' ratios %.3f, lowest %.3f, highest %.3f\n",
                pairRatios.size(), Median(pairRatios), *lowRatio, *highRatio);
    return 0;
}
