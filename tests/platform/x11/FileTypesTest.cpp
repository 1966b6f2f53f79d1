#include "TestEnvironment.h"
#include "platform/x11/XdgFileTypes.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace qv {
namespace {

QString ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

TEST(FileTypesTest, MimePackageAndDesktopEntryOpenTheFilesWithTheProgram) {
    const QString home = test::MakeTempFolder(u"share"_s);
    EXPECT_EQ(RegisterFileTypes(home, u"/opt/my tools/quorvane"_s), 2);
    const QString mime = ReadAll(home + u"/mime/packages/quorvane.xml"_s);
    for (const QString& glob : {u"*.qvn"_s, u"*.qvnx"_s, u"*.frp"_s}) {
        EXPECT_TRUE(mime.contains(u"<glob pattern=\""_s + glob + u"\"/>"_s)) << glob.toStdString();
    }
    const QString entry = ReadAll(home + u"/applications/quorvane.desktop"_s);
    EXPECT_TRUE(entry.contains(u"Exec=\"/opt/my tools/quorvane\" %f\n"_s)) << entry.toStdString();
    EXPECT_TRUE(entry.contains(u"MimeType=application/x-quorvane;"_s));
    // Written again at the next start.
    EXPECT_EQ(RegisterFileTypes(home, u"/usr/bin/quorvane"_s), 2);
    EXPECT_TRUE(ReadAll(home + u"/applications/quorvane.desktop"_s)
                    .contains(u"Exec=\"/usr/bin/quorvane\" %f"_s));
}

TEST(FileTypesTest, EachKindFailsAlone) {
    const QString home = test::MakeTempFolder(u"blocked"_s);
    QFile blocker(home + u"/mime"_s); // a file where the folder should be
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_EQ(RegisterFileTypes(home, u"/usr/bin/quorvane"_s), 1);
    EXPECT_TRUE(QFile::exists(home + u"/applications/quorvane.desktop"_s));
}

} // namespace
} // namespace qv
