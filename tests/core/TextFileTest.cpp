#include "core/TextFile.h"

#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>

using namespace Qt::StringLiterals;

namespace qv {
namespace {

QByteArray Utf16(const QString& text, bool bigEndian) {
    QByteArray out;
    for (const QChar c : text) {
        const char hi = char(c.unicode() >> 8), lo = char(c.unicode() & 0xFF);
        out.append(bigEndian ? hi : lo).append(bigEndian ? lo : hi);
    }
    return out;
}

TEST(TextFile, ByteOrderMarkDecidesTheEncoding) {
    const QString text = u"Zoë ½ €\r\nΩ"_s;
    EXPECT_EQ(DecodeTextFile("\xEF\xBB\xBF" + text.toUtf8()), text);
    EXPECT_EQ(DecodeTextFile("\xFF\xFE" + Utf16(text, false)), text);
    EXPECT_EQ(DecodeTextFile("\xFE\xFF" + Utf16(text, true)), text);
    // Without a mark: the system code page, UTF-8 here.
    EXPECT_EQ(DecodeTextFile(text.toUtf8()), text);
    // An odd trailing byte of UTF-16 is not a character.
    EXPECT_EQ(DecodeTextFile(QByteArray("\xFF\xFE"
                                        "a\0b",
                                        5)),
              u"a"_s);
}

TEST(TextFile, ZeroCharacterEndsTheText) {
    EXPECT_EQ(DecodeTextFile(QByteArray("ab\0cd", 5)), u"ab"_s);
    EXPECT_EQ(DecodeTextFile(QByteArray("\xEF\xBB\xBF"
                                        "ab\0cd",
                                        8)),
              u"ab"_s);
    EXPECT_EQ(DecodeTextFile("\xFF\xFE" + Utf16(u"ab"_s + QChar(0) + u"cd"_s, false)), u"ab"_s);
    EXPECT_EQ(DecodeTextFile("\xFE\xFF" + Utf16(u"ab"_s + QChar(0) + u"cd"_s, true)), u"ab"_s);
}

TEST(TextFile, LinesEndAtCrLfOrThePair) {
    struct Case {
        QString text;
        QStringList lines;
    } const cases[] = {
        {u""_s, {}},
        {u"a"_s, {u"a"_s}},
        {u"a\r\n"_s, {u"a"_s}},
        {u"a\r\nb"_s, {u"a"_s, u"b"_s}},
        {u"a\rb\nc\r\nd"_s, {u"a"_s, u"b"_s, u"c"_s, u"d"_s}},
        {u"\r\n"_s, {u""_s}},
        {u"\n\r"_s, {u""_s, u""_s}}, // LF then CR is two breaks
        {u"a\r\n\r\nb\r\n"_s, {u"a"_s, u""_s, u"b"_s}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SplitTextLines(c.text), c.lines) << c.text.toStdString();
    }
}

TEST(TextFile, WritesUtf8WithMarkAndCrLfAfterEveryLine) {
    const QString path = test::MakeTempFolder(u"write"_s) + u"/out.txt"_s;
    ASSERT_TRUE(WriteTextFileLines(path, {u"a"_s, u"é€"_s, u""_s}));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("\xEF\xBB\xBF"
                                         "a\r\n\xC3\xA9\xE2\x82\xAC\r\n\r\n"));
    const auto lines = ReadTextFileLines(path);
    ASSERT_TRUE(lines.has_value());
    EXPECT_EQ(*lines, (QStringList{u"a"_s, u"é€"_s, u""_s}));
}

TEST(TextFile, MissingFileIsAnError) {
    QString error;
    EXPECT_FALSE(ReadTextFileLines(test::IsolatedRoot() + u"/nope.txt"_s, &error).has_value());
    EXPECT_FALSE(error.isEmpty());
}

// Runs `write` with the process's file size limit at `limit` bytes, so that a write stops
// part-way like on a full disk.
template <typename Write>
bool WithFileSizeLimit(rlim_t limit, Write write) {
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = limit;
    setrlimit(RLIMIT_FSIZE, &small);
    const bool result = write();
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    return result;
}

TEST(TextFile, InterruptedWriteLeavesTheOldFileWhole) {
    const QString path = test::MakeTempFolder(u"atomic"_s) + u"/load.qvn"_s;
    QStringList oldLines;
    for (int i = 0; i < 100; ++i) {
        oldLines << u"old line %1"_s.arg(i);
    }
    ASSERT_TRUE(WriteTextFileLines(path, oldLines));
    QFile before(path);
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    const QByteArray oldBytes = before.readAll();
    before.close();

    QStringList newLines;
    for (int i = 0; i < 10000; ++i) {
        newLines << u"a much longer new line that will not fit %1"_s.arg(i);
    }
    QString error;
    const bool written =
        WithFileSizeLimit(4096, [&] { return WriteTextFileLines(path, newLines, &error); });
    EXPECT_FALSE(written);
    EXPECT_FALSE(error.isEmpty());

    QFile after(path);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), oldBytes);
    // No temporary file is left beside it.
    EXPECT_EQ(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files).size(), 1);
}

TEST(TextFile, WriteIntoAMissingFolderFailsCleanly) {
    QString error;
    EXPECT_FALSE(
        WriteTextFileLines(test::IsolatedRoot() + u"/no/such/folder/f.txt"_s, {u"x"_s}, &error));
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
} // namespace qv
