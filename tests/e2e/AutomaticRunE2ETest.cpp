// `quorvane -AUTO` on a real X server: real loads into our Qt order form and a Swing form, with
// the shipped command table, the window change command, Esc and a missing window.
#include "AutomaticRunProcess.h"
#include "ShippedLoad.h"
#include "TestEnvironment.h"
#include "XServer.h"
#include "loadfile/LoadDocument.h"
#include "loadfile/LoadFile.h"
#include "macro/model/CommandTable.h"
#include "platform/x11/X11Desktop.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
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

using test::RunResult;

using test::MakeTempFolder;
using test::Target;
using test::XServer;

const QString kQuorvane = QStringLiteral(QV_QUORVANE);
const QString kOrderForm = QStringLiteral(QV_ORDER_FORM);

// The order form's lines decoded: "order 1 customer=… …" → "Acme|12-Dec|…".
QString DecodeOrder(const QByteArray& line) {
    QStringList values;
    const QList<QByteArray> parts = line.split(' ');
    for (qsizetype i = 2; i < parts.size(); ++i) {
        const QByteArray& p = parts[i];
        values << QUrl::fromPercentEncoding(p.mid(p.indexOf('=') + 1));
    }
    return values.join(u'|');
}

QString DecodeSaved(const QByteArray& line) {
    QStringList values;
    const QList<QByteArray> parts = line.split(' ');
    for (qsizetype i = 1; i < parts.size(); ++i) {
        values << QUrl::fromPercentEncoding(parts[i]);
    }
    return values.join(u'|');
}

class AutomaticRunE2E : public ::testing::Test {
protected:
    void SetUp() override {
        QString error;
        server = XServer::Start(false, &error);
        ASSERT_TRUE(server) << error.toStdString();
        folder = MakeTempFolder(u"autorun"_s);
    }

    // A new load with the shipped command table, all delays 0 and Auto Tab on.
    static std::unique_ptr<LoadDocument> NewLoad(const QString& window) {
        return test::NewShippedLoad(window, true);
    }

    QString Save(LoadDocument& load, const QString& name) {
        const QString path = folder + u'/' + name;
        EXPECT_TRUE(SaveLoadFile(load, path, false).saved);
        return path;
    }

    std::unique_ptr<QProcess> StartRun(const QString& path) {
        auto process = test::StartAutomaticRun(*server, kQuorvane, path);
        EXPECT_EQ(process->state(), QProcess::Running);
        return process;
    }

    static RunResult Finish(QProcess& process, int timeoutMs = 120000) {
        return test::FinishAutomaticRun(process, timeoutMs);
    }

    RunResult Run(const QString& path) {
        auto process = StartRun(path);
        return Finish(*process);
    }

    std::unique_ptr<Target> StartOrderForm(const QString& title) {
        auto form = std::make_unique<Target>(*server, kOrderForm, QStringList{u"--title"_s, title});
        EXPECT_TRUE(form->started());
        EXPECT_FALSE(form->WaitForLine("ready").isEmpty());
        return form;
    }

    // The next `count` orders the form saved.
    static QStringList Orders(Target& form, int count) {
        QStringList orders;
        for (int i = 0; i < count; ++i) {
            const QByteArray line = form.WaitForLine("order ", 10000);
            if (line.isEmpty()) {
                break;
            }
            orders << DecodeOrder(line);
        }
        return orders;
    }

    std::unique_ptr<XServer> server;
    QString folder;
};

TEST_F(AutomaticRunE2E, LoadsFiftyOrdersExactlyIntoTheQtForm) {
    auto form = StartOrderForm(u"Order Entry"_s);
    auto load = NewLoad(u"Order Entry"_s);
    const QStringList items{u"Hammer, claw 16oz"_s, u"Schraubendreher-Satz"_s,
                            u"日本語のテキスト"_s, u"Crème brûlée \"deluxe\""_s, u"Ладья"_s};
    QStringList expected;
    for (int r = 1; r <= 50; ++r) {
        const QString customer = u"Customer %1 Müller & Søn"_s.arg(r);
        const QString date = u"%1-Dec-2026"_s.arg(1 + r % 28);
        const QString item = items[r % items.size()];
        const QString quantity = QString::number(r * 3);
        SheetModel& main = load->main();
        main.SetCells(1, r, customer);                        // pasted, then Tab
        main.SetCells(2, r, date);                            // pasted, then Tab
        main.SetCells(3, r, u"\\{TAB}{TAB}+{TAB}+"_s);        // typed: past the reference
        main.SetCells(4, r, item);                            // pasted, then Tab
        main.SetCells(5, r, u"\\"_s + quantity + u"{TAB}"_s); // typed
        main.SetCells(6, r, u"*SAVE"_s);                      // the shipped command
        expected << QStringList{customer, date, QString(), item, quantity, QString()}.join(u'|');
    }
    const RunResult run = Run(Save(*load, u"orders.qvn"_s));
    EXPECT_EQ(run.exitCode, 0) << run.report.toStdString();
    EXPECT_TRUE(run.report.contains(u"Quorvane completed successfully\n\nRows:\t50\n"_s))
        << run.report.toStdString();
    EXPECT_EQ(Orders(*form, 50), expected);
}

TEST_F(AutomaticRunE2E, LoadsIntoTheJavaFormWithLoadControl) {
#ifndef QV_JAVA
    GTEST_SKIP() << "no Java compiler at build time";
#else
    Target swing(*server, QStringLiteral(QV_JAVA),
                 {u"-cp"_s, QStringLiteral(QV_SWING_CLASSES), u"SwingForm"_s, u"--title"_s,
                  u"Swing Orders"_s});
    ASSERT_TRUE(swing.started());
    ASSERT_FALSE(swing.WaitForLine("ready", 30000).isEmpty());
    auto load = NewLoad(u"Swing Orders"_s);
    load->runLoad.loadControl = true;
    QStringList expected;
    for (int r = 1; r <= 8; ++r) {
        const QString first = u"Zeile %1 Grüße €"_s.arg(r);
        const QString second = u"typed %1"_s.arg(r);
        const QString third = u"日本 %1"_s.arg(r);
        load->main().SetCells(1, r, first);
        load->main().SetCells(2, r, u"\\"_s + second + u"{TAB}"_s);
        load->main().SetCells(3, r, third);
        load->main().SetCells(4, r, u"*SAVE"_s);
        expected << QStringList{first, second, third}.join(u'|');
    }
    const RunResult run = Run(Save(*load, u"swing.qvn"_s));
    EXPECT_EQ(run.exitCode, 0) << run.report.toStdString();
    QStringList saved;
    for (int i = 0; i < 8; ++i) {
        const QByteArray line = swing.WaitForLine("saved", 10000);
        if (line.isEmpty()) {
            break;
        }
        saved << DecodeSaved(line);
    }
    EXPECT_EQ(saved, expected) << swing.Transcript().toStdString();
#endif
}

TEST_F(AutomaticRunE2E, ChangeWindowMovesTheLoadBetweenTwoForms) {
    auto a = StartOrderForm(u"Orders A"_s);
    auto b = StartOrderForm(u"Orders B"_s);
    auto load = NewLoad(u"Orders A"_s);
    const QStringList rows[] = {
        {u"*CW(Orders B)"_s, u"to B 1"_s, u"*SAVE"_s},
        {u"*CW(Orders A)"_s, u"to A"_s, u"*SAVE"_s},
        {u"*CW(Orders B)"_s, u"to B 2"_s, u"*SAVE"_s},
    };
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            load->main().SetCells(c + 1, r + 1, rows[r][c]);
        }
    }
    const RunResult run = Run(Save(*load, u"two.qvn"_s));
    EXPECT_EQ(run.exitCode, 0) << run.report.toStdString();
    EXPECT_EQ(Orders(*b, 2), (QStringList{u"to B 1|||||"_s, u"to B 2|||||"_s}));
    EXPECT_EQ(Orders(*a, 1), QStringList{u"to A|||||"_s});
}

TEST_F(AutomaticRunE2E, EscStopsTheLoadBeforeTheNextCell) {
    auto form = StartOrderForm(u"Order Entry"_s);
    auto load = NewLoad(u"Order Entry"_s);
    load->delays.cellDelay = 2; // long enough that a late stop would send the next cell
    for (int r = 1; r <= 20; ++r) {
        load->main().SetCells(1, r, u"row %1"_s.arg(r));
        load->main().SetCells(2, r, u"*SAVE"_s);
    }
    auto process = StartRun(Save(*load, u"esc.qvn"_s));
    ASSERT_FALSE(form->WaitForLine("order 1", 30000).isEmpty());
    // The user presses Esc during the cell delay after the first order.
    auto keyboard = X11Desktop::Open(server->display());
    ASSERT_TRUE(keyboard);
    keyboard->KeyDown({Key::Escape, 0}, {});
    keyboard->KeyUp({Key::Escape, 0}, {});
    const RunResult run = Finish(*process, 30000);
    EXPECT_EQ(run.exitCode, 1) << run.report.toStdString();
    EXPECT_TRUE(run.report.contains(u"Load stopped at user request"_s)) << run.report.toStdString();
    form->Send("dump");
    const QByteArray fields = form->WaitForLine("fields");
    EXPECT_EQ(DecodeOrder("x " + fields), u"||||"_s + u'|') << fields.toStdString();
    form->Send("active");
    EXPECT_TRUE(form->WaitForLine("order ", 500).isEmpty()); // no second order
}

TEST_F(AutomaticRunE2E, AMissingWindowOrFileEndsWithItsStatus) {
    auto load = NewLoad(u"No Such Window"_s);
    load->delays.cwTimeout = 1;
    load->main().SetCells(1, 1, u"data"_s);
    const RunResult missing = Run(Save(*load, u"missing.qvn"_s));
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_TRUE(missing.report.contains(
        u"Load stopped with an error\n\nThe specified Window does not exist.\nPlease select a "
        "valid Window name from the Window Name drop down list."_s))
        << missing.report.toStdString();

    const RunResult unopened = Run(folder + u"/not there.qvn"_s);
    EXPECT_EQ(unopened.exitCode, 3) << unopened.report.toStdString();
}

} // namespace
} // namespace qv
