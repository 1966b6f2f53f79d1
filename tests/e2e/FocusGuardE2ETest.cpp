// The focus guard of `quorvane -AUTO` on a real X server, with and without a window manager: a
// real xterm that takes the focus in the middle of a load gets no key and the load stops; the
// target's own dialog does not stop it.
#include "AutomaticRunProcess.h"
#include "DesktopFixture.h"
#include "Eventually.h"
#include "ShippedLoad.h"
#include "TestEnvironment.h"
#include "core/Settings.h"
#include "loadfile/LoadDocument.h"
#include "loadfile/LoadFile.h"
#include "macro/KeySender.h"
#include "macro/model/CommandTable.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>
#include <iostream>

using namespace Qt::StringLiterals;

namespace qv {
namespace {

using test::RunResult;

using test::Eventually;
using test::MakeTempFolder;
using test::Target;

const QString kQuorvane = QStringLiteral(QV_QUORVANE);
const QString kOrderForm = QStringLiteral(QV_ORDER_FORM);
const QString kForm = u"Order Entry"_s;
const QString kTerminal = u"Foreign Terminal"_s;
const QString kStopMessage =
    u"Load stopped - the active window does not belong to the target application\n"_s;

class FocusGuardE2E : public test::DesktopFixture {
protected:
    void SetUp() override {
        DesktopFixture::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        folder = MakeTempFolder(u"focus-guard"_s);
        terminalOutput = folder + u"/terminal.txt"_s;
        SetFocusGuardSetting(*OpenSettings(SettingsScope::User), true);
    }

    // Empty cells send nothing at all.
    static std::unique_ptr<LoadDocument> NewLoad() { return test::NewShippedLoad(kForm, false); }

    // Rows 1..count: the row's name pasted into the customer box, then the save key.
    static void OrderRows(LoadDocument& load, int count) {
        for (int r = 1; r <= count; ++r) {
            load.main().SetCells(1, r, u"row %1"_s.arg(r));
            load.main().SetCells(2, r, u"*SAVE"_s);
        }
    }

    QString Save(LoadDocument& load, const QString& name) {
        const QString path = folder + u'/' + name;
        EXPECT_TRUE(SaveLoadFile(load, path, false).saved);
        return path;
    }

    std::unique_ptr<QProcess> StartRun(const QString& path, const QStringList& options = {}) {
        auto process = test::StartAutomaticRun(*server, kQuorvane, path, options);
        EXPECT_EQ(process->state(), QProcess::Running);
        return process;
    }

    static RunResult Finish(QProcess& process, int timeoutMs = 180000) {
        return test::FinishAutomaticRun(process, timeoutMs);
    }

    std::unique_ptr<Target> StartOrderForm(const QStringList& extra = {}) {
        auto form =
            std::make_unique<Target>(*server, kOrderForm, QStringList{u"--title"_s, kForm} + extra);
        EXPECT_TRUE(form->started());
        EXPECT_FALSE(form->WaitForLine("ready").isEmpty());
        return form;
    }

    // A terminal that writes every byte it is typed to a file at once (raw mode, no echo).
    WindowId StartTerminal() {
        QProcessEnvironment env;
        env.insert(u"LC_ALL"_s, u"C.UTF-8"_s);
        terminal = std::make_unique<Target>(
            *server, u"xterm"_s,
            QStringList{u"-u8"_s, u"-T"_s, kTerminal, u"-e"_s, u"sh"_s, u"-c"_s,
                        u"stty raw -echo; exec cat > \"$0\""_s, terminalOutput},
            env);
        EXPECT_TRUE(terminal->started()) << "xterm is missing";
        const WindowId window = WaitForWindow(kTerminal);
        // The shell has put the terminal into raw mode once the file exists.
        EXPECT_TRUE(Eventually([&] { return QFile::exists(terminalOutput); }, 10000));
        return window;
    }

    QByteArray TerminalBytes() const {
        QFile file(terminalOutput);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The terminal takes keys: the proof that an empty file means that none were sent there.
    void ExpectTerminalTakesKeys(WindowId window) {
        ASSERT_TRUE(desktop->SetForegroundWindow(window));
        QThread::msleep(300); // xterm takes the keys once it has seen the focus arrive
        const qsizetype before = TerminalBytes().size();
        KeySender sender(*desktop, waiter, nullptr);
        sender.SetHoldTimes({0, 0});
        sender.SendKeys(u"q"_s, false);
        EXPECT_TRUE(Eventually([&] { return TerminalBytes().size() == before + 1; }))
            << "the terminal took no key";
    }

    // Gives the window the input focus the way a program that takes it itself does (xdotool's
    // XSetInputFocus); answers xdotool's status.
    int FocusDirectly(WindowId window) {
        QProcess tool;
        tool.setProcessEnvironment(server->Environment());
        tool.start(u"xdotool"_s, {u"windowfocus"_s, QString::number(window)});
        if (!tool.waitForFinished(10000)) {
            return -1;
        }
        return tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
    }

    static QString Customer(Target& form) {
        form.Send("dump");
        const QByteArray line = form.WaitForLine("fields");
        const qsizetype start = line.indexOf("customer=") + 9;
        return QUrl::fromPercentEncoding(line.mid(start, line.indexOf(' ', start) - start));
    }

    QString folder;
    QString terminalOutput;
    std::unique_ptr<Target> terminal;
};

TEST_P(FocusGuardE2E, ATerminalRaisedDuringACellDelayGetsNoKeyAndTheLoadStops) {
    auto form = StartOrderForm();
    const WindowId term = StartTerminal();
    ASSERT_NE(term, 0u);
    auto load = NewLoad();
    OrderRows(*load, 500);
    load->main().SetCells(3, 250, u"*SL(3)"_s); // the pause in which the terminal comes up
    auto process = StartRun(Save(*load, u"orders.qvn"_s));
    ASSERT_FALSE(form->WaitForLine("order 250", 180000).isEmpty())
        << form->Transcript().toStdString();
    // On a busy machine the terminal may not have taken the focus when the activation answers:
    // asked again until it has, within the pause.
    ASSERT_TRUE(Eventually([&] { return desktop->SetForegroundWindow(term); }, 2500));
    const RunResult run = Finish(*process);
    EXPECT_EQ(run.exitCode, 2) << run.report.toStdString();
    EXPECT_TRUE(run.report.contains(u"Load stopped with an error\n\n"_s + kStopMessage + kTerminal))
        << run.report.toStdString();
    EXPECT_TRUE(run.report.contains(u"Rows:\t250\n"_s)) << run.report.toStdString();
    QThread::msleep(300); // anything sent would have arrived by now
    EXPECT_EQ(TerminalBytes(), QByteArray());
    EXPECT_TRUE(form->WaitForLine("order ", 300).isEmpty());
    EXPECT_EQ(Customer(*form), QString());
    ExpectTerminalTakesKeys(term);
}

TEST_P(FocusGuardE2E, TheTargetsOwnDialogDoesNotStopTheLoad) {
    auto form = StartOrderForm({u"--confirm"_s, u"3"_s});
    auto load = NewLoad();
    OrderRows(*load, 6);
    load->main().SetCells(3, 3, u"*SL(1)"_s); // the dialog comes up
    load->main().SetCells(4, 3, u"\\ok{ENTER}"_s);
    load->main().SetCells(5, 3, u"*SL(1)"_s); // and goes again
    const RunResult run = Finish(*StartRun(Save(*load, u"dialog.qvn"_s)));
    EXPECT_EQ(run.exitCode, 0) << run.report.toStdString() << form->Transcript().toStdString();
    QStringList seen;
    for (const char* line : {"order 1 ", "order 2 ", "order 3 ", "dialog 3", "confirmed 3 ok",
                             "order 4 ", "order 5 ", "order 6 "}) {
        const QByteArray got = form->WaitForLine(line, 5000);
        seen << QString::fromUtf8(got.isEmpty() ? QByteArray("(missing) ") + line : got);
    }
    EXPECT_FALSE(seen.join(u'\n').contains(u"(missing)"_s)) << seen.join(u'\n').toStdString();
    EXPECT_TRUE(
        seen.contains(u"order 6 customer=row%206 date= reference= item= quantity= notes="_s))
        << seen.join(u'\n').toStdString();
}

TEST_P(FocusGuardE2E, KeysInFlightWhenTheFocusMovesInsideALongKeystrokeCell) {
    auto form = StartOrderForm();
    const WindowId term = StartTerminal();
    ASSERT_NE(term, 0u);
    constexpr int kKeys = 20000;
    auto load = NewLoad();
    // Each key held for 2 ms: at full speed the keys go out faster than the form shows them,
    // and the whole cell could be sent before the form has shown the first 500.
    load->delays.keyHold = 2;
    load->main().SetCells(1, 1, u"\\"_s + QString(kKeys, u'x'));
    load->main().SetCells(1, 2, u"never"_s);
    auto process = StartRun(Save(*load, u"long.qvn"_s));
    ASSERT_TRUE(Eventually([&] { return Customer(*form).size() >= 500; }, 60000));
    // The terminal takes the focus as a program that grabs it itself does, past any window
    // manager (which would refuse to activate a window while the form is being typed into).
    const int focused = FocusDirectly(term);
    const RunResult run = Finish(*process);
    EXPECT_EQ(focused, 0) << "xdotool is missing";
    EXPECT_EQ(run.exitCode, 2) << run.report.toStdString();
    EXPECT_TRUE(run.report.contains(kStopMessage + kTerminal)) << run.report.toStdString();
    QThread::msleep(500);
    const qsizetype inFlight = TerminalBytes().size();
    const qsizetype inForm = Customer(*form).size();
    // Everything the terminal got was sent before the load could know; the cell was cut short.
    EXPECT_EQ(TerminalBytes(), QByteArray(inFlight, 'x'));
    EXPECT_LT(inForm + inFlight, kKeys);
    RecordProperty("keys_in_flight", int(inFlight));
    std::cout << "keys in flight when the focus moved: " << inFlight << " (form took " << inForm
              << " of " << kKeys << ")\n";
}

TEST_P(FocusGuardE2E, SwitchedOffInTheSettingsOrForOneRunTheLoadGoesOn) {
    auto form = StartOrderForm();
    const WindowId term = StartTerminal();
    ASSERT_NE(term, 0u);
    auto load = NewLoad();
    OrderRows(*load, 4);
    load->main().SetCells(3, 2, u"*SL(2)"_s);
    const QString path = Save(*load, u"off.qvn"_s);
    int orders = 0;
    for (const bool bySetting : {true, false}) {
        SetFocusGuardSetting(*OpenSettings(SettingsScope::User), !bySetting);
        ASSERT_TRUE(desktop->SetForegroundWindow(term)); // the load activates its target itself
        const qsizetype before = TerminalBytes().size();
        auto process =
            StartRun(path, bySetting ? QStringList{} : QStringList{u"--no-focus-guard"_s});
        // The form numbers its orders from its start: rows 1 and 2 of this run.
        orders += 2;
        const bool second =
            !form->WaitForLine("order " + QByteArray::number(orders) + ' ', 30000).isEmpty();
        desktop->SetForegroundWindow(term);
        const RunResult run = Finish(*process);
        ASSERT_TRUE(second) << run.report.toStdString() << form->Transcript().toStdString();
        EXPECT_EQ(run.exitCode, 0) << run.report.toStdString();
        // Rows 3 and 4 went into the terminal, as they always would have.
        EXPECT_TRUE(Eventually([&] { return TerminalBytes().size() > before; }));
    }
}

INSTANTIATE_TEST_SUITE_P(Desktops, FocusGuardE2E, ::testing::Bool(), test::WindowManagerName);

} // namespace
} // namespace qv
