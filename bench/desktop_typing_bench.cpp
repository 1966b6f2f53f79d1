// Typing speed into real programs: our key sender against `xdotool type --delay 0`, on three
// texts of 2,000 characters, into the Qt test form and (where Java is there) the Swing editor
// that works on every key, on a private Xvfb. Reports characters per second from the first key
// to the target holding the whole text, and the characters lost or out of place. The target's own
// limit is a burst of plain key presses without any pacing (for the editor: the same number of
// characters of the layout, which need no spare keycode and so no wait for the editor).
#include "../tests/e2e/XServer.h"
#include "TextDiff.h"
#include "macro/KeySender.h"
#include "macro/WindowControl.h"
#include "platform/HookCounters.h"
#include "platform/x11/X11Desktop.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>
#include <QUrl>
#include <cstdio>
#include <functional>
#include <vector>

using namespace Qt::StringLiterals;
using qv::test::Target;
using qv::test::XServer;

namespace {

constexpr int kLength = 2000;

// Characters that need no brace quoting in the notation.
QString PlainAscii(QRandomGenerator& random, int length) {
    static const QString pool =
        u"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 .,;:-_/=?!@#$()[]<>'\""_s;
    QString text;
    for (int i = 0; i < length; ++i) {
        text += pool[random.bounded(pool.size())];
    }
    return text;
}

QString Mixed(QRandomGenerator& random, int length) {
    static const QString accents = u"éèêëàâäôöûüùçñÉÀÖÜß€"_s;
    QString text = PlainAscii(random, length);
    for (int i = 0; i < length; i += 20) { // about 5 %
        text[i + random.bounded(20)] = accents[random.bounded(accents.size())];
    }
    return text;
}

QString CjkHeavy(QRandomGenerator& random, int length) {
    QString text;
    while (text.size() < length) {
        text += random.bounded(4) == 0 ? QChar(u'a' + random.bounded(26))
                                       : QChar(0x4e00 + random.bounded(3000));
    }
    return text;
}

struct Run {
    double charsPerSecond = 0;
    int lost = 0;
};

// Waits until the target holds `text` or has stopped changing for two seconds; the time is taken
// at the last change.
Run Measure(const std::function<QString()>& read, const QString& text, const QElapsedTimer& timer) {
    QString last;
    qint64 lastChange = timer.elapsed();
    for (;;) {
        const QString now = read();
        if (now != last) {
            last = now;
            lastChange = timer.elapsed();
        }
        if (now == text || timer.elapsed() - lastChange > 2000) {
            break;
        }
        QThread::msleep(5);
    }
    Run run;
    run.charsPerSecond = text.size() * 1000.0 / std::max<qint64>(1, lastChange);
    run.lost = qv::bench::LostOrMisplaced(text, last);
    return run;
}

QString Quoted(const QString& text) {
    QString out;
    for (const QChar c : text) {
        if (QStringView(u"+^*%&{}").contains(c)) {
            out += u'{';
            out += c;
            out += u'}';
        } else {
            out += c;
        }
    }
    return out;
}

// Types the three texts into the target whose window has `title`: the burst, ours, xdotool.
void Compare(const char* target, const XServer& server, qv::X11Desktop& desktop,
             const QString& title, const std::function<void()>& clear,
             const std::function<QString()>& read, const std::function<bool()>& active,
             bool layoutBurst) {
    qv::SystemClock clock;
    qv::HookCounters counters;
    qv::Waiter waiter(clock, [&] { return counters.stopRequested(); });
    qv::WindowControl control(desktop, waiter, nullptr);
    qv::KeySender sender(desktop, waiter, &counters);
    sender.SetHoldTimes({0, 0});

    QRandomGenerator random(20261212);
    const std::pair<const char*, QString> texts[] = {
        {"ascii", PlainAscii(random, kLength)},
        {"mixed", Mixed(random, kLength)},
        {"cjk-heavy", CjkHeavy(random, kLength)},
    };
    const auto reset = [&] {
        clear();
        control.ActivateTargetWindow(title, false);
        // A program takes keys once it has handled the focus it was given.
        QDeadlineTimer deadline(15000);
        bool focused = false;
        while (!(focused = active()) && !deadline.hasExpired()) {
            QThread::msleep(20);
        }
        if (!focused) {
            std::fprintf(stderr, "%s: the target never said it had the focus\n", target);
        }
        QThread::msleep(100);
    };
    std::printf("%s\n%-10s %14s %6s %14s %6s %10s %14s\n", target, "text", "ours chars/s", "lost",
                "xdotool ch/s", "lost", "ratio", "burst chars/s");
    QRandomGenerator burstRandom(7);
    for (const auto& [name, text] : texts) {
        // The target's own limit: every character pressed at once, no pacing at all.
        reset();
        const QString burstText = layoutBurst ? PlainAscii(burstRandom, kLength) : text;
        QElapsedTimer burstTimer;
        burstTimer.start();
        desktop.PrepareToType(burstText.toStdU32String());
        for (const QChar c : burstText) {
            desktop.CharDown(c.unicode());
            desktop.CharUp(c.unicode());
        }
        desktop.FlushInput();
        const Run burst = Measure(read, burstText, burstTimer);

        reset();
        QElapsedTimer oursTimer;
        oursTimer.start();
        sender.SendKeys(Quoted(text), false);
        const Run ours = Measure(read, text, oursTimer);

        reset();
        QProcess xdotool;
        xdotool.setProcessEnvironment(server.Environment());
        QElapsedTimer theirsTimer;
        theirsTimer.start();
        xdotool.start(u"xdotool"_s, {u"type"_s, u"--delay"_s, u"0"_s, u"--"_s, text});
        Run theirs;
        if (xdotool.waitForStarted(5000)) {
            theirs = Measure(read, text, theirsTimer);
            xdotool.waitForFinished(60000);
        } else {
            theirs.lost = -1;
        }
        // A tool that typed nothing at all has no rate.
        const bool theirsTyped = theirs.lost >= 0 && theirs.lost < text.size();
        const QByteArray theirsRate =
            theirsTyped ? QByteArray::number(theirs.charsPerSecond, 'f', 0) : QByteArray("-");
        const QByteArray ratio =
            theirsTyped
                ? QByteArray::number(ours.charsPerSecond / theirs.charsPerSecond, 'f', 2) + 'x'
                : QByteArray("-");
        std::printf("%-10s %14.0f %6d %14s %6d %10s %14.0f%s\n", name, ours.charsPerSecond,
                    ours.lost, theirsRate.constData(), theirs.lost, ratio.constData(),
                    burst.charsPerSecond, burst.lost == 0 ? "" : " (burst lost characters)");
        std::fflush(stdout);
    }
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QString error;
    auto server = XServer::Start(false, &error);
    if (!server) {
        std::printf("desktop typing: skipped (%s)\n", qPrintable(error));
        return 0;
    }
    auto desktop = qv::X11Desktop::Open(server->display());
    {
        Target form(*server, QStringLiteral(QV_TEST_FORM),
                    {u"--title"_s, u"QV Bench"_s, u"--quiet"_s});
        form.WaitForLine("ready");
        QThread::msleep(300);
        Compare(
            "Qt test form", *server, *desktop, u"QV Bench"_s,
            [&] {
                form.Send("clear");
                form.WaitForLine("ok");
            },
            [&] { return form.Fields().value(u"first"_s); },
            [&] {
                form.Send("active");
                return form.WaitForLine("active") == "active 1";
            },
            false);
        form.Send("quit");
    }
#ifdef QV_JAVA
    {
        Target editor(*server, QStringLiteral(QV_JAVA),
                      {u"-cp"_s, QStringLiteral(QV_SWING_CLASSES), u"SwingEditor"_s, u"--title"_s,
                       u"QV Bench Editor"_s});
        editor.WaitForLine("ready", 30000);
        QThread::msleep(1000);
        Compare(
            "Swing editor (work per key)", *server, *desktop, u"QV Bench Editor"_s,
            [&] {
                editor.Send("clear");
                editor.WaitForLine("cleared");
            },
            [&] {
                editor.Send("dump");
                return QUrl::fromPercentEncoding(editor.WaitForLine("text", 30000).mid(5));
            },
            [&] {
                editor.Send("active");
                return editor.WaitForLine("active") == "active 1";
            },
            true);
        editor.Send("quit");
    }
#endif
    std::printf("spare keycodes: %d\n", desktop->spareKeycodes());
    return 0;
}
