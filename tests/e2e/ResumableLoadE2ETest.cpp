// A stopped `quorvane -AUTO` on a real X server, continued with the command line its report
// prints (run by a real shell, the path holding blanks and a quote): the row log says which rows
// went in, and the order form receives every order exactly once.
#include "AutomaticRunProcess.h"
#include "DesktopFixture.h"
#include "ShippedLoad.h"
#include "TestEnvironment.h"
#include "core/Settings.h"
#include "loadfile/LoadDocument.h"
#include "loadfile/LoadFile.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace qv {
namespace {

using test::RunResult;
using test::Target;

const QString kQuorvane = QStringLiteral(QV_QUORVANE);
const QString kOrderForm = QStringLiteral(QV_ORDER_FORM);
const QString kForm = u"Order Entry"_s;
const QString kTerminal = u"Chat Terminal"_s;
constexpr int kRows = 50;

class ResumableLoadE2E : public test::DesktopFixture {
protected:
    void SetUp() override {
        DesktopFixture::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        // Blanks and a quote: the printed command line must survive a shell.
        folder = test::MakeTempFolder(u"resumable"_s) + u"/it's my folder"_s;
        ASSERT_TRUE(QDir().mkpath(folder));
        logPath = folder + u"/orders log.csv"_s;
        SetFocusGuardSetting(*OpenSettings(SettingsScope::User), true);
        form = std::make_unique<Target>(*server, kOrderForm, QStringList{u"--title"_s, kForm});
        ASSERT_TRUE(form->started());
        ASSERT_FALSE(form->WaitForLine("ready").isEmpty());
    }

    // Rows 1..50: the row's name into the customer box, then the save key; a pause after the
    // save of `pauseRow`, in which the test interrupts the load.
    QString SaveOrders(int pauseRow) {
        auto load = test::NewShippedLoad(kForm, false);
        for (int r = 1; r <= kRows; ++r) {
            load->main().SetCells(1, r, u"row %1"_s.arg(r));
            load->main().SetCells(2, r, u"*SAVE"_s);
        }
        load->main().SetCells(3, pauseRow, u"*SL(3)"_s);
        const QString path = folder + u"/orders.qvn"_s;
        EXPECT_TRUE(SaveLoadFile(*load, path, false).saved);
        return path;
    }

    // The line after "To continue: ", run by a shell on the test's display.
    RunResult RunContinuation(const RunResult& stopped) {
        const QRegularExpression line(u"\nTo continue: ([^\n]+)\n"_s);
        const QRegularExpressionMatch match = line.match(stopped.report);
        EXPECT_TRUE(match.hasMatch()) << stopped.report.toStdString();
        QProcess shell;
        shell.setProcessEnvironment(server->Environment());
        shell.start(u"sh"_s, {u"-c"_s, match.captured(1)});
        EXPECT_TRUE(shell.waitForStarted(10000));
        return test::FinishAutomaticRun(shell, 180000);
    }

    // How often each order reached the form, by row.
    QList<int> OrderCounts() const {
        QList<int> counts(kRows + 1, 0);
        const QRegularExpression order(u"^order \\d+ customer=row%20(\\d+) "_s,
                                       QRegularExpression::MultilineOption);
        for (auto it = order.globalMatch(form->Transcript()); it.hasNext();) {
            const int row = it.next().captured(1).toInt();
            if (row >= 1 && row <= kRows) {
                ++counts[row];
            }
        }
        return counts;
    }

    // The log's "sheet,row,result" of every line after the header.
    QStringList LogResults() const {
        QFile file(logPath);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << logPath.toStdString();
        QStringList results;
        const QStringList lines = QString::fromUtf8(file.readAll()).split(u"\r\n"_s);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            if (!lines[i].isEmpty()) {
                results << lines[i].section(u',', 0, 2);
            }
        }
        return results;
    }

    static QStringList Sent(int first, int last) {
        QStringList lines;
        for (int r = first; r <= last; ++r) {
            lines << u"main,%1,sent"_s.arg(r);
        }
        return lines;
    }

    // The window takes the focus: activated as a user would; where a window manager refuses to
    // activate a window while another is typed into, the way a program that grabs it does.
    bool GiveFocusTo(WindowId window) {
        if (desktop->SetForegroundWindow(window)) {
            return true;
        }
        QProcess tool;
        tool.setProcessEnvironment(server->Environment());
        tool.start(u"xdotool"_s, {u"windowfocus"_s, QString::number(window)});
        return tool.waitForFinished(10000) && tool.exitStatus() == QProcess::NormalExit &&
               tool.exitCode() == 0;
    }

    void ExpectEveryOrderOnce() const {
        // The form answers in order: once it has answered, every order line before is read.
        form->Send("active");
        EXPECT_FALSE(form->WaitForLine("active").isEmpty());
        const QList<int> counts = OrderCounts();
        for (int r = 1; r <= kRows; ++r) {
            EXPECT_EQ(counts[r], 1) << "order of row " << r;
        }
    }

    QString folder;
    QString logPath;
    std::unique_ptr<Target> form;
};

TEST_P(ResumableLoadE2E, EscAtRowTwentyIsLoggedAndThePrintedCommandFinishesTheLoad) {
    auto process =
        test::StartAutomaticRun(*server, kQuorvane, SaveOrders(19), {u"--log"_s, logPath});
    ASSERT_FALSE(form->WaitForLine("order 19 ", 120000).isEmpty())
        << form->Transcript().toStdString();
    desktop->KeyDown({Key::Escape, 0}, {});
    desktop->KeyUp({Key::Escape, 0}, {});
    const RunResult stopped = test::FinishAutomaticRun(*process, 60000);
    EXPECT_EQ(stopped.exitCode, 1) << stopped.report.toStdString();
    EXPECT_TRUE(stopped.report.contains(u"Stopped at: main sheet, row 20, before its first cell"_s))
        << stopped.report.toStdString();
    EXPECT_EQ(LogResults(), Sent(1, 19) + QStringList{u"main,20,stopped"_s});

    const RunResult finished = RunContinuation(stopped);
    EXPECT_EQ(finished.exitCode, 0) << finished.report.toStdString();
    ExpectEveryOrderOnce();
    EXPECT_EQ(LogResults(), Sent(1, 19) + QStringList{u"main,20,stopped"_s} + Sent(20, kRows));
}

TEST_P(ResumableLoadE2E, AnErrorAtRowThirtyIsLoggedWithItsMessageAndContinued) {
    // A terminal comes up over the form in the pause after order 29: the focus guard stops the
    // load with an error, before row 30's first key.
    auto terminal = std::make_unique<Target>(*server, u"xterm"_s,
                                             QStringList{u"-T"_s, kTerminal, u"-e"_s, u"cat"_s});
    ASSERT_TRUE(terminal->started()) << "xterm is missing";
    const WindowId chat = WaitForWindow(kTerminal);
    ASSERT_NE(chat, 0u);
    auto process =
        test::StartAutomaticRun(*server, kQuorvane, SaveOrders(29), {u"--log"_s, logPath});
    ASSERT_FALSE(form->WaitForLine("order 29 ", 120000).isEmpty())
        << form->Transcript().toStdString();
    ASSERT_TRUE(GiveFocusTo(chat));
    const RunResult failed = test::FinishAutomaticRun(*process, 60000);
    EXPECT_EQ(failed.exitCode, 2) << failed.report.toStdString();
    EXPECT_TRUE(failed.report.contains(u"Stopped at: main sheet, row 30, before its first cell"_s))
        << failed.report.toStdString();
    const QStringList results = LogResults();
    EXPECT_EQ(results, Sent(1, 29) + QStringList{u"main,30,error"_s});
    QFile file(logPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains(",\"Load stopped - the active window does not belong to "
                                        "the target application\n" +
                                        kTerminal.toUtf8() + "\"\r\n"));

    // The continued run brings the form to the front again itself.
    const RunResult finished = RunContinuation(failed);
    EXPECT_EQ(finished.exitCode, 0) << finished.report.toStdString();
    ExpectEveryOrderOnce();
    EXPECT_EQ(LogResults(), Sent(1, 29) + QStringList{u"main,30,error"_s} + Sent(30, kRows));
}

INSTANTIATE_TEST_SUITE_P(Desktops, ResumableLoadE2E, ::testing::Values(true),
                         test::WindowManagerName);

} // namespace
} // namespace qv
