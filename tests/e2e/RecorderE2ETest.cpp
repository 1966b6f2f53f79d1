// The macro recorder on a real X server, without and with a window manager: keys and clicks made
// in other applications (our Qt form, xterm) become cells, and those cells, copied into a sheet
// and run with `quorvane -AUTO` into a fresh instance of the application, type the same text
// again. The capture of a mouse command's position from a real click.
#include "DesktopFixture.h"
#include "ShippedLoad.h"
#include "TestEnvironment.h"
#include "loadfile/LoadDocument.h"
#include "loadfile/LoadFile.h"
#include "macro/KeySender.h"
#include "macro/model/CommandTable.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QUrl>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

inline void PrintTo(const QString& text, std::ostream* os) {
    *os << text.toStdString();
}
inline void PrintTo(const QStringList& list, std::ostream* os) {
    *os << '{' << list.join(u" | ").toStdString() << '}';
}

namespace qv {
namespace {

using test::Target;

QStringList DecodeWords(const QByteArray& line) {
    QStringList words;
    const QList<QByteArray> parts = line.split(' ');
    for (qsizetype i = 1; i < parts.size(); ++i) {
        words << QUrl::fromPercentEncoding(parts[i]);
    }
    return words;
}

class RecorderE2E : public test::DesktopFixture {
protected:
    void SetUp() override {
        DesktopFixture::SetUp();
        folder = test::MakeTempFolder(u"recorder"_s);
        sender = std::make_unique<KeySender>(*desktop, waiter, &counters);
        sender->SetHoldTimes({0, 0});
    }

    std::unique_ptr<Target> StartRecorder() {
        auto probe = std::make_unique<Target>(*server, QStringLiteral(QV_RECORDER_PROBE),
                                              QStringList{u"recorder"_s});
        EXPECT_TRUE(probe->started());
        EXPECT_FALSE(probe->WaitForLine("ready").isEmpty());
        EXPECT_FALSE(probe->WaitForLine("told").isEmpty()) << "the opening message";
        return probe;
    }
    // Gives `window` the keyboard and waits until the recorder listens to it.
    void UseApplication(Target& recorder, WindowId window) {
        ASSERT_TRUE(desktop->SetForegroundWindow(window));
        QDeadlineTimer deadline(10000);
        QByteArray state;
        do {
            recorder.Send("state");
            state = recorder.WaitForLine("state");
        } while (state != "state 1" && !deadline.hasExpired());
        ASSERT_EQ(state, "state 1");
    }
    // The recorder's cells once they equal `expected`, or as they are after a while.
    static QStringList CellsOnceEqual(Target& recorder, const QStringList& expected) {
        QDeadlineTimer deadline(10000);
        QStringList cells;
        do {
            recorder.Send("cells");
            cells = DecodeWords(recorder.WaitForLine("cells"));
        } while (cells != expected && !deadline.hasExpired());
        return cells;
    }
    static QString Copy(Target& recorder) {
        recorder.Send("copy");
        const QByteArray line = recorder.WaitForLine("copy");
        return QUrl::fromPercentEncoding(line.mid(5));
    }
    void Click(QPoint at) {
        desktop->MovePointer(at);
        desktop->PointerButton(MouseButton::Left, true);
        desktop->PointerButton(MouseButton::Left, false);
    }

    // A load for `window` whose main sheet's first row is the pasted cells, run with -AUTO.
    int Replay(const QString& copied, const QString& window, bool pasteCtrlV,
               double cellDelay = 0) {
        const std::unique_ptr<LoadDocument> shipped = test::NewShippedLoad(window, false);
        LoadDocument& load = *shipped;
        load.options.pasteCtrlV = pasteCtrlV;
        load.delays.cellDelay = cellDelay;
        load.main().MoveCurrent(1, 1);
        load.main().Paste(copied);
        const QString path = folder + u"/replay.qvn"_s;
        EXPECT_TRUE(SaveLoadFile(load, path, false).saved);
        QProcess run;
        run.setProcessEnvironment(server->Environment());
        run.start(QStringLiteral(QV_QUORVANE), {u"-AUTO"_s, path});
        if (!run.waitForFinished(60000)) {
            run.kill();
            run.waitForFinished();
            return -1;
        }
        report = QString::fromUtf8(run.readAllStandardError() + run.readAllStandardOutput());
        return run.exitCode();
    }
    QString report;
    static QString ReadAll(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    static QString WaitForFile(const QString& path, const QString& expected) {
        QDeadlineTimer deadline(10000);
        QString text;
        while ((text = ReadAll(path)) != expected && !deadline.hasExpired()) {
            QThread::msleep(20);
        }
        return text;
    }

    QString folder;
    std::unique_ptr<KeySender> sender;
};

TEST_P(RecorderE2E, ClicksAndKeysInAFormReplayIntoAFreshForm) {
    auto form = std::make_unique<Target>(*server, QStringLiteral(QV_TEST_FORM),
                                         QStringList{u"--title"_s, u"QV Rec Form"_s, u"--quiet"_s});
    ASSERT_FALSE(form->WaitForLine("ready").isEmpty());
    const WindowId formWindow = WaitForWindow(u"QV Rec Form"_s);
    ASSERT_NE(formWindow, 0u);
    auto recorder = StartRecorder();
    recorder->Send("mouse on");
    ASSERT_FALSE(recorder->WaitForLine("mouse on").isEmpty());
    UseApplication(*recorder, formWindow);
    ASSERT_TRUE(WaitUntilActive(*form));

    form->Send("where third");
    const QList<QByteArray> where = form->WaitForLine("where").split(' ');
    ASSERT_GE(where.size(), 5);
    const QPoint third(where[1].toInt() + where[3].toInt() / 2,
                       where[2].toInt() + where[4].toInt() / 2);
    Click(third);
    // A window manager holds a click until it has raised the window, while keys go on: the
    // user waits for the caret as anyone does.
    QDeadlineTimer deadline(10000);
    QByteArray focus;
    do {
        form->Send("focus");
        focus = form->WaitForLine("focus");
    } while (focus != "focus third" && !deadline.hasExpired());
    ASSERT_EQ(focus, "focus third");
    ASSERT_FALSE(sender->SendKeys(u"Grüße{TAB}Ωmega 5€"_s, false).stopped);
    const QString click = u"*ML(%1,%2)"_s.arg(third.x()).arg(third.y());
    const QStringList expected{click, u"Grüße"_s, u"\\{TAB}"_s, u"Ωmega 5€"_s};
    EXPECT_EQ(CellsOnceEqual(*recorder, expected), expected);
    const QMap<QString, QString> typed = form->FieldsOnceEqual({{u"first"_s, {}},
                                                                {u"second"_s, {}},
                                                                {u"third"_s, u"Grüße"_s},
                                                                {u"notes"_s, u"Ωmega 5€"_s}});
    EXPECT_EQ(typed.value(u"third"_s), u"Grüße"_s);
    EXPECT_EQ(typed.value(u"notes"_s), u"Ωmega 5€"_s);
    const QString copied = Copy(*recorder);
    recorder.reset();
    form->Send("quit");
    form.reset();

    Target replay(*server, QStringLiteral(QV_TEST_FORM),
                  {u"--title"_s, u"QV Rec Replay"_s, u"--quiet"_s});
    ASSERT_FALSE(replay.WaitForLine("ready").isEmpty());
    ASSERT_NE(WaitForWindow(u"QV Rec Replay"_s), 0u);
    replay.Send("where third");
    const QList<QByteArray> again = replay.WaitForLine("where").split(' ');
    // The click lands where it was recorded only if the fresh form stands where the first did.
    ASSERT_EQ(again.mid(1, 4), where.mid(1, 4));
    // The cell delay gives a window manager the time to let the click through before the keys,
    // as loads with clicks have.
    ASSERT_EQ(Replay(copied, u"QV Rec Replay"_s, true, 0.2), 0) << report.toStdString();
    const QMap<QString, QString> replayed = replay.FieldsOnceEqual(typed);
    EXPECT_EQ(replayed, typed) << replay.Transcript().toStdString();
}

TEST_P(RecorderE2E, KeysTypedInXtermReplayTheSameLine) {
    const auto startTerm = [&](const QString& title, const QString& out) {
        QProcessEnvironment env;
        env.insert(u"LC_ALL"_s, u"C.UTF-8"_s);
        // Paste takes the clipboard, as the load announces its text there.
        return std::make_unique<Target>(*server, u"xterm"_s,
                                        QStringList{u"-T"_s, title, u"-u8"_s, u"-xrm"_s,
                                                    u"XTerm*selectToClipboard: true"_s, u"-e"_s,
                                                    u"sh"_s, u"-c"_s, u"cat > \"$0\""_s, out},
                                        env);
    };
    const QString first = folder + u"/first.txt"_s;
    auto term = startTerm(u"QV Rec Term"_s, first);
    ASSERT_TRUE(term->started()) << "xterm is missing";
    const WindowId termWindow = WaitForWindow(u"QV Rec Term"_s);
    ASSERT_NE(termWindow, 0u);
    auto recorder = StartRecorder();
    UseApplication(*recorder, termWindow);
    QThread::msleep(200); // xterm takes the keys once it has seen the focus arrive

    ASSERT_FALSE(sender->SendKeys(u"Привет, мир! 42{ENTER}"_s, false).stopped);
    const QStringList expected{u"Привет, мир! 42"_s, u"\\{ENTER}"_s};
    EXPECT_EQ(CellsOnceEqual(*recorder, expected), expected);
    EXPECT_EQ(WaitForFile(first, u"Привет, мир! 42\n"_s), u"Привет, мир! 42\n"_s);
    const QString copied = Copy(*recorder);
    recorder.reset();

    const QString second = folder + u"/second.txt"_s;
    auto replay = startTerm(u"QV Rec Replay Term"_s, second);
    ASSERT_NE(WaitForWindow(u"QV Rec Replay Term"_s), 0u);
    ASSERT_EQ(Replay(copied, u"QV Rec Replay Term"_s, false), 0) << report.toStdString();
    EXPECT_EQ(WaitForFile(second, ReadAll(first)), ReadAll(first));
}

TEST_P(RecorderE2E, AMouseCommandTakesThePositionOfARealClick) {
    Target program(*server, QStringLiteral(QV_RECORDER_PROBE), {u"main"_s});
    ASSERT_FALSE(program.WaitForLine("ready").isEmpty());
    const WindowId main = WaitForWindow(u"Quorvane"_s);
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(desktop->SetForegroundWindow(main));
    program.Send("focus 2 3");
    ASSERT_FALSE(program.WaitForLine("focused").isEmpty());
    QThread::msleep(200);
    ASSERT_FALSE(sender->SendKeys(u"{*}ML({ENTER}"_s, false).stopped);
    ASSERT_FALSE(program.WaitForLine("asked").isEmpty()) << program.Transcript().toStdString();
    QDeadlineTimer deadline(10000);
    QByteArray armed;
    do {
        program.Send("armed");
        armed = program.WaitForLine("armed");
    } while (armed != "armed 1" && !deadline.hasExpired());
    ASSERT_EQ(armed, "armed 1");

    // A right click does not fill a left-click command; the left click does.
    desktop->MovePointer({300, 20});
    desktop->PointerButton(MouseButton::Right, true);
    desktop->PointerButton(MouseButton::Right, false);
    Click({412, 230});
    const QByteArray told = program.WaitForLine("told");
    EXPECT_EQ(QUrl::fromPercentEncoding(told.mid(5)),
              u"Your last mouse click has been used to populate the Quorvane mouse command."_s);
    program.Send("cell 2 3");
    EXPECT_EQ(program.WaitForLine("cell"), "cell " + QUrl::toPercentEncoding(u"*ML(412,230)"_s));
    program.Send("quit");
}

INSTANTIATE_TEST_SUITE_P(X11, RecorderE2E, ::testing::Values(false, true), test::WindowManagerName);

} // namespace
} // namespace qv
