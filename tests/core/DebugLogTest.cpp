#include "core/DebugLog.h"

#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace qv {
namespace {

QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(DebugLog, LineHasNoLeadingZeros) {
    const QDateTime when(QDate(2021, 3, 7), QTime(14, 5, 7, 47));
    EXPECT_EQ(DebugLog::formatLine(when, u"Exception caught in SendData."_s),
              u"7/3/2021 14:5:7.47: Exception caught in SendData.\r\n"_s);
    const QDateTime late(QDate(1999, 12, 31), QTime(23, 59, 59, 999));
    EXPECT_EQ(DebugLog::formatLine(late, u"x"_s), u"31/12/1999 23:59:59.999: x\r\n"_s);
    const QDateTime midnight(QDate(2026, 1, 2), QTime(0, 0, 0, 0));
    EXPECT_EQ(DebugLog::formatLine(midnight, u"%1 stays"_s), u"2/1/2026 0:0:0.0: %1 stays\r\n"_s);
}

TEST(DebugLog, FirstLineReplacesTheLastRunsLogAndLaterLinesAppend) {
    const QString folder = test::IsolatedRoot() + u"/data/Quorvane"_s;
    const QString file = folder + u"/quorvane.log"_s;
    QDir().mkpath(folder);
    {
        QFile old(file);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("previous run\r\n");
    }
    const AppPaths paths(test::MakeTempFolder(u"program"_s), folder);
    {
        DebugLog quiet(paths);
        EXPECT_TRUE(quiet.path().isEmpty());
    }
    EXPECT_EQ(ReadAll(file), QByteArray("previous run\r\n")); // a run that logs nothing

    DebugLog log(paths);
    const QDateTime t(QDate(2026, 12, 12), QTime(9, 8, 7, 6));
    log.write(u"first"_s, t);
    log.write(u"second"_s, t);
    EXPECT_EQ(log.path(), file);
    EXPECT_EQ(ReadAll(file),
              QByteArray("12/12/2026 9:8:7.6: first\r\n12/12/2026 9:8:7.6: second\r\n"));
}

} // namespace
} // namespace qv
