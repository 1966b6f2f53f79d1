#include "db/TnsNamesIncludeFile.h"

#include "DbTestSupport.h"
#include "TestEnvironment.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace qv {
namespace {

TEST(TnsNamesIncludeFile, OneSortedLinePerFile) {
    EXPECT_EQ(TnsNamesIncludeFile::Lines({u"/opt/b/tnsnames.ora"_s, u"/etc/oracle/tnsnames.ora"_s,
                                          u"/opt/a/x.ora"_s, u"/opt/b/tnsnames.ora"_s,
                                          u"/opt/B/tnsnames.ora"_s}),
              (QStringList{u"IFILE=/etc/oracle/tnsnames.ora"_s, u"IFILE=/opt/B/tnsnames.ora"_s,
                           u"IFILE=/opt/a/x.ora"_s, u"IFILE=/opt/b/tnsnames.ora"_s}));
    EXPECT_TRUE(TnsNamesIncludeFile::Lines({}).isEmpty());
}

TEST(TnsNamesIncludeFile, WrittenForTheLocalOracleClient) {
    const QString path = test::MakeTempFolder(u"php"_s) + u"/tnsnames.ora"_s;
    ASSERT_TRUE(TnsNamesIncludeFile::Write(path, {u"/z/tnsnames.ora"_s, u"/a/tnsnames.ora"_s}));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // No byte-order mark, Unix line ends.
    EXPECT_EQ(file.readAll(), "IFILE=/a/tnsnames.ora\nIFILE=/z/tnsnames.ora\n");
    file.close();

    // Found nothing: the file is emptied rather than left naming old files.
    ASSERT_TRUE(TnsNamesIncludeFile::Write(path, {}));
    EXPECT_EQ(QFile(path).size(), 0);
}

} // namespace
} // namespace qv
