// The desktop's default text editor: the Exec key of its desktop entry made into arguments.
#include "TestEnvironment.h"
#include "platform/x11/XdgTextEditor.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace qv {
namespace {

TEST(DesktopExecArguments, FileCodesBecomeOnePlaceForTheFile) {
    struct Case {
        QString exec;
        QStringList arguments;
    } const cases[] = {
        {u"gedit %U"_s, {u"gedit"_s, u"%f"_s}},
        {u"kate -b %u"_s, {u"kate"_s, u"-b"_s, u"%f"_s}},
        {u"mousepad"_s, {u"mousepad"_s, u"%f"_s}},
        {u"code --unity-launch %F"_s, {u"code"_s, u"--unity-launch"_s, u"%f"_s}},
        {u"\"/opt/My Editor/ed\" --open=%f %F"_s, {u"/opt/My Editor/ed"_s, u"--open=%f"_s}},
        {u"xed %i %c %k %U"_s, {u"xed"_s, u"%f"_s}},
        {u"ed --percent=100%% %f"_s, {u"ed"_s, u"--percent=100%"_s, u"%f"_s}},
        {u"\"ed\\\\\\\\it\" \"a \\\"b\\\"\" \"\\\\$HOME\" %f"_s,
         {u"ed\\it"_s, u"a \"b\""_s, u"$HOME"_s, u"%f"_s}},
        {u"ed\\sit %f"_s, {u"ed"_s, u"it"_s, u"%f"_s}},
        {QString(), {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DesktopExecArguments(c.exec), c.arguments) << c.exec.toStdString();
    }
}

TEST(DesktopEntryCommand, ReadsTheExecKeyOfTheDesktopEntry) {
    const QString folder = test::MakeTempFolder(u"applications"_s);
    QDir().mkpath(folder + u"/kde4"_s);
    const auto write = [](const QString& path, const QByteArray& text) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    };
    write(folder + u"/org.gnome.gedit.desktop"_s,
          "[Desktop Entry]\nName=Text Editor\nTryExec=gedit\nExec=gedit %U\n"
          "[Desktop Action new-window]\nExec=gedit --new-window\n");
    write(folder + u"/kde4/kate.desktop"_s, "[Desktop Entry]\nExec = kate -b %U\n");
    const QStringList folders{test::MakeTempFolder(u"empty"_s), folder};
    EXPECT_EQ(DesktopEntryCommand(u"org.gnome.gedit.desktop"_s, folders),
              (QStringList{u"gedit"_s, u"%f"_s}));
    EXPECT_EQ(DesktopEntryCommand(u"kde4-kate.desktop"_s, folders),
              (QStringList{u"kate"_s, u"-b"_s, u"%f"_s}));
    EXPECT_TRUE(DesktopEntryCommand(u"missing.desktop"_s, folders).isEmpty());
    EXPECT_TRUE(DesktopEntryCommand(QString(), folders).isEmpty());
}

} // namespace
} // namespace qv
