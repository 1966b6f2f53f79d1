// The macro recorder keeping up with a fast typist: 5,000 key presses sent through XTest into
// the test form on a private Xvfb, as fast as the form takes them, while the recorder window
// (with the real hooks of that server) listens. Reports the keys recorded, those lost or out of
// place, the sending rate, and the recorder's own work per key in its window (encoding, the
// encoding box and the grid) beside the gap between the keys of a fast typist.
#include "../tests/e2e/XServer.h"
#include "../tests/support/AnsweringPrompts.h"
#include "TextDiff.h"
#include "macro/KeySender.h"
#include "macro/WindowControl.h"
#include "macro/ui/TfrmRecorder.h"
#include "platform/HookCounters.h"
#include "platform/x11/X11Desktop.h"
#include "platform/x11/X11Hooks.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QThread>
#include <cstdio>

using namespace Qt::StringLiterals;
using qv::test::Target;
using qv::test::XServer;

namespace {

constexpr int kKeys = 5000;
// 120 words a minute, five characters a word: a key every 100 ms; a burst of a very fast typist
// reaches one every 30 ms.
constexpr double kTypistGapMs = 30.0;

// Letters, digits and blanks with a Tab now and then and a few characters the US keymap lacks
// (typed on keycodes bound for the moment, which the recorder must follow).
QString Keys(QRandomGenerator& random, QString* encoding) {
    static const QString pool = u"abcdefghijklmnopqrstuvwxyz0123456789 "_s;
    static const QString accents = u"éàüßñ€"_s;
    QString keys;
    for (int i = 0; i < kKeys; ++i) {
        if (i % 97 == 50 && !keys.endsWith(u"{TAB}"_s)) {
            keys += u"{TAB}"_s;
            *encoding += u"\\{TAB}"_s;
            continue;
        }
        const QChar c = i % 41 == 7 ? accents[random.bounded(accents.size())]
                                    : pool[random.bounded(pool.size())];
        keys += c;
        *encoding += c;
    }
    return keys;
}

} // namespace

int main(int argc, char** argv) {
    // The recorder window needs no screen of its own; what it listens to is the private server.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QString error;
    auto server = XServer::Start(false, &error);
    if (!server) {
        std::printf("recorder: skipped (%s)\n", qPrintable(error));
        return 0;
    }
    auto desktop = qv::X11Desktop::Open(server->display());
    Target form(*server, QStringLiteral(QV_TEST_FORM),
                {u"--title"_s, u"QV Recorder Bench"_s, u"--quiet"_s});
    form.WaitForLine("ready");
    QThread::msleep(300);
    qv::SystemClock clock;
    qv::HookCounters counters;
    qv::Waiter waiter(clock, [&] { return counters.stopRequested(); });
    qv::WindowControl control(*desktop, waiter, nullptr);
    qv::KeySender sender(*desktop, waiter, &counters);
    sender.SetHoldTimes({0, 0});
    control.ActivateTargetWindow(u"QV Recorder Bench"_s, false);

    qv::X11Hooks hooks(server->display());
    qv::test::AnsweringPrompts prompts(QMessageBox::Ok);
    qv::TfrmRecorder recorder(&hooks, desktop.get(), prompts);
    recorder.show();
    QDeadlineTimer listening(10000);
    while (recorder.hookState() != qv::RecorderHooks::State::Running && !listening.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    if (recorder.hookState() != qv::RecorderHooks::State::Running) {
        std::printf("recorder: the hooks did not start\n");
        return 1;
    }

    QRandomGenerator random(20261213);
    QString expected;
    const QString keys = Keys(random, &expected);
    QElapsedTimer sending;
    sending.start();
    sender.SendKeys(keys, false);
    const double sendMs = double(sending.nsecsElapsed()) / 1e6;

    // The hook thread queued the keys while the sender held this thread; handling that queue is
    // the recorder's own work.
    QElapsedTimer handling;
    handling.start();
    qint64 busyNs = 0;
    qint64 lastGrowth = 0;
    qsizetype lastSize = -1;
    while (recorder.encoder().text() != expected && handling.elapsed() - lastGrowth < 3000) {
        QElapsedTimer slice;
        slice.start();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        const qsizetype size = recorder.encoder().text().size();
        if (size != lastSize) {
            busyNs += slice.nsecsElapsed();
            lastSize = size;
            lastGrowth = handling.elapsed();
        } else {
            QThread::msleep(1);
        }
    }
    const QString got = recorder.encoder().text();
    const int lost = qv::bench::LostOrMisplaced(expected, got);
    const double perKeyUs = double(busyNs) / 1e3 / kKeys;
    std::printf("keys sent %d in %.0f ms (%.0f keys/s), encoded %lld of %lld code characters, "
                "lost or out of place %d\n",
                kKeys, sendMs, kKeys * 1000.0 / sendMs, static_cast<long long>(got.size()),
                static_cast<long long>(expected.size()), lost);
    std::printf("recorder work per key %.1f us, a fast typist's gap %.0f ms: %.5fx of the gap; "
                "cells %lld\n",
                perKeyUs, kTypistGapMs, perKeyUs / 1000.0 / kTypistGapMs,
                static_cast<long long>(recorder.encoder().cells().size()));
    return lost == 0 ? 0 : 1;
}
