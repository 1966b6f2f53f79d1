// Test entry point: every test process gets a private home so that settings, data folders and
// the debug log never touch the real user's files. Widget tests get a QApplication.
#include "TestEnvironment.h"

#include <QCoreApplication>
#ifdef QUORVANE_TEST_GUI
#include <QApplication>
#endif
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/quorvane-test-XXXXXX"));
    if (!home.isValid()) {
        return 2;
    }
    const QByteArray root = home.path().toUtf8();
    qputenv("HOME", root);
    qputenv("XDG_CONFIG_HOME", root + "/config");
    qputenv("XDG_CONFIG_DIRS", root + "/system-config");
    qputenv("XDG_DATA_HOME", root + "/data");
    qputenv("XDG_CACHE_HOME", root + "/cache");
    qputenv("XDG_RUNTIME_DIR", root + "/runtime");
    qv::test::SetIsolatedRoot(home.path());
    QDir().mkpath(home.path() + QStringLiteral("/runtime"));
    QFile::setPermissions(home.path() + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, qv::test::UserConfigFolder());
    QSettings::setPath(QSettings::NativeFormat, QSettings::SystemScope,
                       qv::test::SystemConfigFolder());

#ifdef QUORVANE_TEST_GUI
    // Widgets need no display, also when the test runner lists the tests.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
#else
    QCoreApplication app(argc, argv);
#endif
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
