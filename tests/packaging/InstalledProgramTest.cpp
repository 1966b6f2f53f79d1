// The program as a user gets it: installed into a prefix with `cmake --install`, and packaged as a
// .deb with CPack. The installed program runs from its installed place (as an unprivileged user
// when the test runs as root), finds its shared files, runs the demo load on a private X server,
// and writes nothing into its installed tree; the package names its dependencies and holds the
// desktop's files.
#include "../e2e/XServer.h"
#include "TestEnvironment.h"
#include "app/AutomaticRun.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace qv {
namespace {

const QString kBuild = QStringLiteral(QV_BUILD_DIR);
const QString kOrderForm = QStringLiteral(QV_ORDER_FORM);
constexpr int kNobody = 65534;

struct Ran {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs `program`; as the unprivileged user when `unprivileged` and this test runs as root.
Ran RunProgram(const QString& program, const QStringList& arguments, const QProcessEnvironment& env,
               bool unprivileged, int timeoutMs = 120000) {
    QProcess process;
    process.setProcessEnvironment(env);
    if (unprivileged && geteuid() == 0) {
        process.start(u"setpriv"_s,
                      QStringList{u"--reuid=%1"_s.arg(kNobody), u"--regid=%1"_s.arg(kNobody),
                                  u"--clear-groups"_s, program} +
                          arguments);
    } else {
        process.start(program, arguments);
    }
    Ran ran;
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(3000);
        ran.err = u"(did not end)"_s;
        return ran;
    }
    ran.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    ran.out = QString::fromUtf8(process.readAllStandardOutput());
    ran.err += QString::fromUtf8(process.readAllStandardError());
    return ran;
}

// Every file and folder below `root` with its size, permissions and content hash.
QStringList Snapshot(const QString& root) {
    QStringList entries;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        QByteArray hash;
        if (info.isFile()) {
            QFile file(info.filePath());
            if (file.open(QIODevice::ReadOnly)) {
                hash = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1).toHex();
            }
        }
        entries << u"%1 %2 %3 %4"_s.arg(info.filePath())
                       .arg(info.size())
                       .arg(int(info.permissions()))
                       .arg(QString::fromLatin1(hash));
    }
    entries.sort();
    return entries;
}

class InstalledProgram : public ::testing::Test {
protected:
    void SetUp() override {
        prefix = test::MakeTempFolder(u"prefix"_s);
        const Ran install =
            RunProgram(u"cmake"_s, {u"--install"_s, kBuild, u"--prefix"_s, prefix}, Env(), false);
        ASSERT_EQ(install.exitCode, 0) << install.out.toStdString() << install.err.toStdString();
        program = prefix + u"/bin/quorvane"_s;
        // A home the unprivileged user may write, and nothing else of ours.
        home = test::MakeTempFolder(u"home"_s);
        QFile::setPermissions(home, QFileDevice::Permissions(0x7777));
        QDir(prefix).mkpath(u"."_s);
        // The test's folders above must let that user reach the installed tree and the home.
        for (QString folder = QFileInfo(home).absolutePath(); folder.size() > 1;
             folder = QFileInfo(folder).absolutePath()) {
            QFile::setPermissions(folder, QFile::permissions(folder) | QFileDevice::ExeOther |
                                              QFileDevice::ReadOther);
        }
    }

    QProcessEnvironment Env() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"HOME"_s, home);
        env.insert(u"XDG_CONFIG_HOME"_s, home + u"/.config"_s);
        env.insert(u"XDG_DATA_HOME"_s, home + u"/.local/share"_s);
        env.insert(u"XDG_RUNTIME_DIR"_s, home + u"/runtime"_s);
        env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        return env;
    }

    QString prefix;
    QString program;
    QString home;
};

TEST_F(InstalledProgram, RunsFromItsPlaceAndNeverWritesIntoIt) {
    const QString demo = prefix + u"/share/quorvane/demo/orders.qvn"_s;
    for (const char* file :
         {"/share/quorvane/commands.dat", "/share/quorvane/droplists.dat",
          "/share/quorvane/help/index.htm", "/share/quorvane/PHP/quorvane.php",
          "/share/quorvane/PHP/template.php", "/share/quorvane/demo/orders.qvn",
          "/share/applications/quorvane.desktop", "/share/mime/packages/quorvane.xml",
          "/share/icons/hicolor/scalable/apps/quorvane.svg",
          "/share/icons/hicolor/48x48/apps/quorvane.png", "/share/man/man1/quorvane.1.gz"}) {
        EXPECT_TRUE(QFileInfo::exists(prefix + QLatin1String(file))) << file;
    }
    const QStringList before = Snapshot(prefix);

    const Ran version = RunProgram(program, {u"--version"_s}, Env(), true);
    EXPECT_EQ(version.exitCode, 0) << version.err.toStdString();
    EXPECT_TRUE(version.out.startsWith(u"Quorvane "_s)) << version.out.toStdString();

    const Ran help = RunProgram(program, {u"--help"_s}, Env(), true);
    EXPECT_TRUE(help.out.contains(u"Exit statuses of -AUTO:"_s));
    for (const int status : {kRunCompleted, kRunStoppedByUser, kRunFailed, kRunFileNotOpened}) {
        EXPECT_TRUE(help.out.contains(u"\n  %1 "_s.arg(status))) << status;
    }

    // The shipped command table is read from the shared folder: the demo names its group.
    const Ran dump = RunProgram(program, {u"--dump"_s, demo}, Env(), true);
    EXPECT_EQ(dump.exitCode, 0) << dump.err.toStdString();
    EXPECT_TRUE(dump.out.contains(u"\"Oracle Forms\""_s)) << dump.out.left(400).toStdString();

    // The demo load for real, into the demo's order form on a private X server: once as the
    // unprivileged user and once as whoever runs the test (root can write anywhere, so only
    // the layout keeps the installed tree as it was).
    QString error;
    const auto server = test::XServer::Start(false, &error);
    ASSERT_TRUE(server) << error.toStdString();
    for (const bool unprivileged : {true, false}) {
        test::Target form(*server, kOrderForm, {u"--plain"_s});
        ASSERT_TRUE(form.started());
        ASSERT_FALSE(form.WaitForLine("ready").isEmpty());
        QProcessEnvironment env = Env();
        for (const QString& key : server->Environment().keys()) {
            env.insert(key, server->Environment().value(key));
        }
        const Ran run = RunProgram(program, {u"-AUTO"_s, demo}, env, unprivileged);
        EXPECT_EQ(run.exitCode, kRunCompleted) << run.err.toStdString();
        EXPECT_FALSE(form.WaitForLine("order 1 ").isEmpty()) << form.Transcript().toStdString();
    }
    EXPECT_EQ(Snapshot(prefix), before);
    // What the program writes went to the user's own data folder.
    EXPECT_TRUE(QFileInfo::exists(home + u"/.local/share/Quorvane"_s));
}

TEST_F(InstalledProgram, TheDesktopEntryAndManualPageAreValid) {
    const Ran desktop =
        RunProgram(u"desktop-file-validate"_s, {prefix + u"/share/applications/quorvane.desktop"_s},
                   Env(), false);
    EXPECT_EQ(desktop.exitCode, 0) << desktop.out.toStdString() << desktop.err.toStdString();
    EXPECT_TRUE(desktop.out.isEmpty()) << desktop.out.toStdString(); // not even a hint

    QProcessEnvironment env = Env();
    env.insert(u"MANWIDTH"_s, u"80"_s);
    const Ran man = RunProgram(
        u"man"_s, {u"--warnings"_s, u"-l"_s, prefix + u"/share/man/man1/quorvane.1.gz"_s}, env,
        false);
    EXPECT_EQ(man.exitCode, 0) << man.err.toStdString();
    EXPECT_TRUE(man.err.isEmpty()) << man.err.toStdString();
    EXPECT_TRUE(man.out.contains(u"EXIT STATUS"_s));
}

// The package built as `make package` builds it.
TEST(Package, NamesItsDependenciesAndHoldsTheDesktopFiles) {
    const QString out = test::MakeTempFolder(u"package"_s);
    QProcess cpack;
    cpack.setWorkingDirectory(kBuild);
    cpack.start(u"cpack"_s, {u"-G"_s, u"DEB"_s, u"-B"_s, out});
    ASSERT_TRUE(cpack.waitForFinished(600000));
    ASSERT_EQ(cpack.exitCode(), 0) << cpack.readAll().toStdString();
    const QStringList debs = QDir(out).entryList({u"quorvane_*.deb"_s}, QDir::Files);
    ASSERT_EQ(debs.size(), 1) << QDir(out).entryList().join(u' ').toStdString();
    const QString deb = out + u'/' + debs.first();
    const auto field = [&](const QString& name) {
        return RunProgram(u"dpkg-deb"_s, {u"-f"_s, deb, name},
                          QProcessEnvironment::systemEnvironment(), false)
            .out.trimmed();
    };
    const QString depends = field(u"Depends"_s);
    // Computed from the program's libraries, plus Qt's X11 platform plugin.
    for (const char* library : {"libqt6widgets6", "libqt6network6", "libqt6websockets6",
                                "libqt6keychain1", "libqscintilla2-qt6-15", "libxcb-xtest0",
                                "libxcb-xinput0", "libxcb-xfixes0", "qt6-qpa-plugins"}) {
        EXPECT_TRUE(depends.contains(QLatin1String(library)))
            << library << " in " << depends.toStdString();
    }
    EXPECT_TRUE(field(u"Recommends"_s).contains(u"php-cli"_s));
    EXPECT_TRUE(field(u"Recommends"_s).contains(u"fonts-noto-cjk"_s));
    EXPECT_EQ(field(u"Suggests"_s), u"chromium"_s);

    const QString contents =
        RunProgram(u"dpkg-deb"_s, {u"-c"_s, deb}, QProcessEnvironment::systemEnvironment(), false)
            .out;
    for (const char* file :
         {"./usr/bin/quorvane", "./usr/share/applications/quorvane.desktop",
          "./usr/share/mime/packages/quorvane.xml",
          "./usr/share/icons/hicolor/256x256/apps/quorvane.png",
          "./usr/share/icons/hicolor/scalable/apps/quorvane.svg",
          "./usr/share/man/man1/quorvane.1.gz", "./usr/share/quorvane/commands.dat",
          "./usr/share/quorvane/help/index.htm", "./usr/share/quorvane/demo/orders.qvn",
          "./usr/share/doc/quorvane/copyright"}) {
        EXPECT_TRUE(contents.contains(QLatin1String(file))) << file;
    }

    // Unpacked, the program runs from its place and finds its shared files there.
    const QString root = test::MakeTempFolder(u"unpacked"_s);
    ASSERT_EQ(RunProgram(u"dpkg-deb"_s, {u"-x"_s, deb, root},
                         QProcessEnvironment::systemEnvironment(), false)
                  .exitCode,
              0);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    const Ran version = RunProgram(root + u"/usr/bin/quorvane"_s, {u"--version"_s}, env, false);
    EXPECT_TRUE(version.out.startsWith(u"Quorvane "_s)) << version.err.toStdString();
    const Ran dump =
        RunProgram(root + u"/usr/bin/quorvane"_s,
                   {u"--dump"_s, root + u"/usr/share/quorvane/demo/orders.qvn"_s}, env, false);
    EXPECT_EQ(dump.exitCode, 0) << dump.err.toStdString();
}

} // namespace
} // namespace qv
