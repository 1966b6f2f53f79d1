#include "core/AppPaths.h"

#include "TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace qv {
namespace {

void Touch(const QString& path, const QByteArray& content) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

TEST(AppPaths, FoldersEndWithOneSlash) {
    const AppPaths paths(u"/opt/quorvane//"_s, u"/home/u/.local/share/Quorvane"_s);
    EXPECT_EQ(paths.programFolder(), u"/opt/quorvane/"_s);
    EXPECT_EQ(paths.userDataFolder(), u"/home/u/.local/share/Quorvane/"_s);
}

TEST(AppPaths, WritableProgramFolderIsReadAndWritten) {
    const QString program = test::MakeTempFolder(u"program"_s);
    const QString user = test::MakeTempFolder(u"user"_s);
    Touch(user + u"/commands.dat"_s, "user");
    const AppPaths paths(program, user);
    EXPECT_TRUE(paths.isProgramFolderWritable());
    EXPECT_EQ(paths.installationFileToRead(u"commands.dat"_s), program + u"/commands.dat"_s);
    EXPECT_EQ(paths.installationFileToWrite(u"PHP/template.php"_s),
              program + u"/PHP/template.php"_s);
    EXPECT_TRUE(QFileInfo(program + u"/PHP"_s).isDir());
}

TEST(AppPaths, UnwritableProgramFolderFallsBackToTheUserFolder) {
    const QString program = test::IsolatedRoot() + u"/not-a-folder"_s; // cannot be written
    const QString user = test::MakeTempFolder(u"user"_s);
    const AppPaths paths(program, user);
    EXPECT_FALSE(paths.isProgramFolderWritable());
    // Nothing in the user folder yet: the installation's own copy is read.
    EXPECT_EQ(paths.installationFileToRead(u"droplists.dat"_s), program + u"/droplists.dat"_s);
    const QString written = paths.installationFileToWrite(u"droplists.dat"_s);
    EXPECT_EQ(written, user + u"/droplists.dat"_s);
    Touch(written, "x");
    EXPECT_EQ(paths.installationFileToRead(u"droplists.dat"_s), written);
}

TEST(AppPaths, AnInstalledProgramReadsItsSharedFolderAndWritesOnlyTheUsers) {
    const QString prefix = test::MakeTempFolder(u"prefix"_s);
    const QString user = test::MakeTempFolder(u"user"_s);
    QDir().mkpath(prefix + u"/bin"_s);
    // A build tree, or a bin folder without the shared files, is its own program folder.
    EXPECT_EQ(AppPaths::ProgramFolderFor(prefix + u"/bin"_s), prefix + u"/bin"_s);
    Touch(prefix + u"/share/quorvane/commands.dat"_s, "shipped");
    EXPECT_EQ(AppPaths::ProgramFolderFor(prefix + u"/build"_s), prefix + u"/build"_s);
    bool installed = false;
    const QString shared = AppPaths::ProgramFolderFor(prefix + u"/bin"_s, &installed);
    EXPECT_TRUE(installed);
    EXPECT_EQ(shared, prefix + u"/share/quorvane"_s);

    // The shared folder is writable here (as it is for root), and still never written.
    const AppPaths paths(shared, user, installed);
    EXPECT_FALSE(paths.isProgramFolderWritable());
    EXPECT_EQ(paths.installationFileToRead(u"commands.dat"_s),
              prefix + u"/share/quorvane/commands.dat"_s);
    EXPECT_EQ(paths.installationFileToWrite(u"commands.dat"_s), user + u"/commands.dat"_s);
}

TEST(AppPaths, RunningProgramUsesItsOwnFolderAndTheDataHome) {
    const AppPaths paths = AppPaths::forRunningProgram();
    EXPECT_EQ(paths.programFolder(), QCoreApplication::applicationDirPath() + u"/"_s);
    EXPECT_EQ(paths.userDataFolder(), test::IsolatedRoot() + u"/data/Quorvane/"_s);
}

} // namespace
} // namespace qv
