// The X11 clipboard watch against real owners on a private X server: a misbehaving owner written
// against the protocol itself, and a Qt program holding the clipboard with the program's own
// clipboard code.
#include "../e2e/XServer.h"
#include "platform/Waiter.h"
#include "platform/x11/X11ClipboardWatch.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace qv::test {
namespace {

constexpr qint64 kAnswerMs = 10000;
// A wait that the owner's answer, not the time-out, must end.
constexpr qint64 kNeverMs = 600000;

QByteArray CellData(qsizetype size) {
    // The same cell-like bytes as the owner's "offer-size".
    QByteArray data;
    for (qsizetype i = 0; data.size() < size; ++i) {
        data.append(QByteArray::number(i)).append(i % 20 == 19 ? '\n' : '\t');
    }
    data.truncate(size);
    return data;
}

struct ClipboardWatchE2E : ::testing::Test {
    std::unique_ptr<XServer> server;
    std::unique_ptr<X11ClipboardWatch> watch;
    std::unique_ptr<Target> owner;
    SystemClock clock;
    Waiter waiter{clock, nullptr};

    void SetUp() override {
        QString error;
        server = XServer::Start(false, &error);
        ASSERT_TRUE(server) << error.toStdString();
        watch = X11ClipboardWatch::Open(server->display());
        ASSERT_TRUE(watch);
        owner =
            std::make_unique<Target>(*server, QStringLiteral(QV_CLIPBOARD_SERVER), QStringList());
        ASSERT_FALSE(owner->WaitForLine("ready").isEmpty());
    }

    void Tell(const QByteArray& command) {
        owner->Send(command);
        ASSERT_EQ(owner->WaitForLine("done"), "done " + command.split(' ').value(0));
    }

    bool WaitForAnnouncement() {
        return waiter.WaitUntil([this] { return watch->NewOwnerAnnounced(); }, kAnswerMs) ==
               WaitResult::Met;
    }
};

TEST_F(ClipboardWatchE2E, CountsOnlyOwnershipsTakenAfterArmingAlsoByTheSameOwner) {
    Tell("own");
    watch->Arm();
    EXPECT_FALSE(watch->NewOwnerAnnounced());
    // The owner takes the clipboard again: a new copy by the program that had it.
    Tell("own");
    EXPECT_TRUE(WaitForAnnouncement());
    watch->Arm();
    EXPECT_FALSE(watch->NewOwnerAnnounced());
}

TEST_F(ClipboardWatchE2E, ReadsTheOffersFormatsAndData) {
    Tell("offer text/html " + QByteArray("<table><tr><td>a</td></tr></table>").toPercentEncoding());
    Tell("offer UTF8_STRING " + u"Zoë\tŁódź\n日本"_s.toUtf8().toPercentEncoding());
    Tell("own");
    const ClipboardFormats formats = watch->Formats(waiter, kAnswerMs);
    ASSERT_EQ(formats.status, ClipboardReadStatus::Ok);
    EXPECT_EQ(formats.names, QStringList({u"TARGETS"_s, u"text/html"_s, u"UTF8_STRING"_s}));
    const ClipboardData html = watch->Read(u"text/html"_s, waiter, kAnswerMs);
    EXPECT_EQ(html.status, ClipboardReadStatus::Ok);
    EXPECT_EQ(html.bytes, "<table><tr><td>a</td></tr></table>");
    const ClipboardPlainText text = watch->ReadText(waiter, kAnswerMs);
    EXPECT_EQ(text.status, ClipboardReadStatus::Ok);
    EXPECT_EQ(text.text, u"Zoë\tŁódź\n日本"_s);
}

TEST_F(ClipboardWatchE2E, ReadsLargeDataThatComesInParts) {
    Tell("offer-size application/x-libreoffice-tsvc 3000000");
    Tell("own");
    const ClipboardData data = watch->Read(u"application/x-libreoffice-tsvc"_s, waiter, kAnswerMs);
    ASSERT_EQ(data.status, ClipboardReadStatus::Ok);
    EXPECT_EQ(data.bytes.size(), 3000000);
    EXPECT_TRUE(data.bytes == CellData(3000000));
}

TEST_F(ClipboardWatchE2E, TellsThatNobodyOwnsTheClipboard) {
    EXPECT_EQ(watch->Formats(waiter, kAnswerMs).status, ClipboardReadStatus::NoOwner);
    EXPECT_EQ(watch->ReadText(waiter, kAnswerMs).status, ClipboardReadStatus::NoOwner);
}

struct FaultCase {
    const char* name;
    const char* mode;
    ClipboardReadStatus formats;
    ClipboardReadStatus data;
};

void PrintTo(const FaultCase& c, std::ostream* os) {
    *os << c.name;
}

class OwnerFaults : public ClipboardWatchE2E, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(OwnerFaults, EndInAStatusWithoutHanging) {
    const FaultCase& c = GetParam();
    Tell("offer-size text/html 500000");
    Tell(QByteArray("mode ") + c.mode);
    Tell("own");
    // Short time-outs: the owner that never answers must not hold the caller longer.
    EXPECT_EQ(watch->Formats(waiter, 1500).status, c.formats);
    EXPECT_EQ(watch->Read(u"text/html"_s, waiter, 1500).status, c.data);
    // A format the owner does not offer.
    if (c.formats == ClipboardReadStatus::Ok) {
        EXPECT_EQ(watch->Read(u"image/png"_s, waiter, 1500).status, ClipboardReadStatus::Refused);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Modes, OwnerFaults,
    ::testing::Values(
        FaultCase{"Answers", "serve", ClipboardReadStatus::Ok, ClipboardReadStatus::Ok},
        FaultCase{"NeverAnswers", "silent", ClipboardReadStatus::NoAnswer,
                  ClipboardReadStatus::NoAnswer},
        FaultCase{"Refuses", "refuse", ClipboardReadStatus::Ok, ClipboardReadStatus::Refused},
        FaultCase{"StallsInTheMiddle", "stall", ClipboardReadStatus::Ok,
                  ClipboardReadStatus::NoAnswer}),
    [](const ::testing::TestParamInfo<FaultCase>& param) { return param.param.name; });

TEST_F(ClipboardWatchE2E, AnOwnerThatGoesAwayEndsTheWait) {
    Tell("mode silent");
    Tell("own");
    // The owner ends while the request waits; the wait ends with it, long before its time-out.
    // The guard only keeps a broken watch from holding the test for the whole time-out.
    int ticks = 0;
    bool guardEnded = false;
    const QElapsedTimer started = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    const Waiter guarded(clock, [&] {
        if (++ticks == 20) {
            owner.reset();
        }
        guardEnded = started.elapsed() > 120000;
        return guardEnded;
    });
    EXPECT_EQ(watch->Read(u"text/html"_s, guarded, kNeverMs).status, ClipboardReadStatus::NoAnswer);
    EXPECT_FALSE(guardEnded);
}

TEST_F(ClipboardWatchE2E, ReadsALargeTextFromAQtProgram) {
    Target qt(*server, QStringLiteral(QV_TEST_CLIPBOARD_OWNER), {});
    ASSERT_FALSE(qt.WaitForLine("ready").isEmpty());
    const QString text = QString::fromUtf8(CellData(2000000)) + u"Zoë"_s;
    watch->Arm();
    qt.Send("set " + text.toUtf8().toPercentEncoding());
    ASSERT_EQ(qt.WaitForLine("set"), "set 1");
    EXPECT_TRUE(WaitForAnnouncement());
    const ClipboardPlainText read = watch->ReadText(waiter, kAnswerMs);
    ASSERT_EQ(read.status, ClipboardReadStatus::Ok);
    EXPECT_EQ(read.text.size(), text.size());
    EXPECT_TRUE(read.text == text);
}

} // namespace
} // namespace qv::test
