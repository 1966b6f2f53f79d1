// How the user's editor is chosen and started on the script's edit file.
#include "script/ui/EditorLaunch.h"

#include "TestEnvironment.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// gtest uses a PrintTo overload to show QStringList values in failure messages; this one prints
// them as {a | b | c} instead of as raw bytes.
inline void PrintTo(const QStringList& list, std::ostream* os) {
    *os << '{' << list.join(u" | ").toStdString() << '}';
}

namespace qv {
namespace {

// Programs that stand in for installed editors, found on the PATH.
class EditorLaunchTest : public ::testing::Test {
protected:
    // Each name gets a tiny shell script that exits at once, made executable for the owner, so a
    // lookup by bare name resolves into this folder; the previous PATH, VISUAL and EDITOR are
    // saved because the tests overwrite them.
    void SetUp() override {
        bin = test::MakeTempFolder(u"editors"_s);
        for (const QString& name : {u"code"_s, u"gvim"_s, u"kate"_s, u"gedit"_s, u"nano"_s,
                                    u"emacs"_s, u"x-terminal-emulator"_s, u"myeditor"_s}) {
            QFile file(bin + u'/' + name);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("#!/bin/sh\nexit 0\n");
            file.close();
            // The permissions are set after close so that the owner's execute bit is on the
            // finished file; without it a PATH search would skip the file.
            file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        oldPath = qgetenv("PATH");
        // The folder is prepended, not appended, so these scripts are found before any real
        // program of the same name installed on the machine.
        qputenv("PATH", bin.toUtf8() + ':' + oldPath);
        oldVisual = qgetenv("VISUAL");
        oldEditor = qgetenv("EDITOR");
    }
    // Restoring all three variables keeps later tests in the process from seeing this fixture's
    // PATH or the editor variables a case left behind.
    void TearDown() override {
        qputenv("PATH", oldPath);
        qputenv("VISUAL", oldVisual);
        qputenv("EDITOR", oldEditor);
    }

    QString bin;
    QByteArray oldPath;
    QByteArray oldVisual;
    QByteArray oldEditor;
};

// Each row is the configured command, the file name of the program expected to start, and its
// expected arguments. A bare known editor gets its wait flag before the file ("code" gives --wait
// file), but not when the command already has one ("code -w"). %f is replaced by the file,
// including inside an argument ("--file=%f"). An editor that needs a terminal ("nano", "emacs
// -nw") is run as x-terminal-emulator -e <absolute path> <args> file.
TEST_F(EditorLaunchTest, KnownEditorsWaitAndTerminalEditorsGetATerminal) {
    const QString file = u"/work/PHP/qveditfile.php"_s;
    struct Case {
        QStringList command;
        QString program; // file name of the program started
        QStringList arguments;
    } const cases[] = {
        {{u"code"_s}, u"code"_s, {u"--wait"_s, file}},
        {{u"code"_s, u"-w"_s}, u"code"_s, {u"-w"_s, file}},
        {{u"gvim"_s}, u"gvim"_s, {u"-f"_s, file}},
        {{u"kate"_s, u"%f"_s}, u"kate"_s, {u"--block"_s, file}},
        {{u"gedit"_s}, u"gedit"_s, {u"-s"_s, file}},
        {{u"gedit"_s, u"--standalone"_s}, u"gedit"_s, {u"--standalone"_s, file}},
        {{u"emacs"_s}, u"emacs"_s, {file}},
        {{u"myeditor"_s, u"--file=%f"_s, u"--php"_s},
         u"myeditor"_s,
         {u"--file="_s + file, u"--php"_s}},
        {{u"nano"_s}, u"x-terminal-emulator"_s, {u"-e"_s, bin + u"/nano"_s, file}},
        {{u"emacs"_s, u"-nw"_s},
         u"x-terminal-emulator"_s,
         {u"-e"_s, bin + u"/emacs"_s, u"-nw"_s, file}},
        {{bin + u"/gvim"_s}, u"gvim"_s, {u"-f"_s, file}},
    };
    for (const Case& c : cases) {
        const std::string label = c.command.join(u' ').toStdString();
        QString problem;
        const std::optional<EditorLaunch> launch =
            EditorLaunch::ForCommand(c.command, file, &problem);
        ASSERT_TRUE(launch.has_value()) << label << ": " << problem.toStdString();
        // Only the file name is compared, because the program is resolved to an absolute path
        // inside the temp folder.
        EXPECT_EQ(QFileInfo(launch->program).fileName(), c.program) << label;
        EXPECT_TRUE(QFileInfo(launch->program).isAbsolute()) << label;
        EXPECT_EQ(launch->arguments, c.arguments) << label;
        // The name shown to the user is the first command word's file name, so bin + "/gvim" still
        // yields "gvim".
        EXPECT_EQ(launch->name, QFileInfo(c.command.first()).fileName()) << label;
    }
}

// The message names only the file name of the command, so an absolute ".../missing" is reported as
// "missing".
TEST_F(EditorLaunchTest, AnEditorThatIsNotInstalledIsNamed) {
    QString problem;
    EXPECT_FALSE(EditorLaunch::ForCommand({u"no-such-editor"_s}, u"/f.php"_s, &problem));
    EXPECT_EQ(problem, u"Unable to find no-such-editor executable!"_s);
    EXPECT_FALSE(EditorLaunch::ForCommand({bin + u"/missing"_s}, u"/f.php"_s, &problem));
    EXPECT_EQ(problem, u"Unable to find missing executable!"_s);
}

// Rows run in order on one fixture and set both variables each time, so no row depends on the one
// before. The setting is split shell-style: single quotes keep spaces, double quotes allow \"
// escapes, and a backslash escapes a space. A setting of only spaces counts as empty, and so does
// an empty VISUAL, which falls through to EDITOR.
TEST_F(EditorLaunchTest, TheSettingComesFirstThenVisualThenEditorThenTheDesktop) {
    struct Case {
        QString setting;
        QByteArray visual;
        QByteArray editor;
        QStringList chosen;
    } const cases[] = {
        {u"kate -n"_s, "code", "nano", {u"kate"_s, u"-n"_s}},
        {u"'/opt/My Editor/ed' %f"_s, "", "", {u"/opt/My Editor/ed"_s, u"%f"_s}},
        {u"\"/opt/My \\\"Best\\\" Editor\"/ed --title=a\\ b"_s,
         "",
         "",
         {u"/opt/My \"Best\" Editor/ed"_s, u"--title=a b"_s}},
        {u"  "_s, "code --new-window", "nano", {u"code"_s, u"--new-window"_s}},
        {QString(), "", "nano", {u"nano"_s}},
        {QString(), "", "", {u"desktop-editor"_s, u"%f"_s}},
    };
    for (const Case& c : cases) {
        qputenv("VISUAL", c.visual);
        qputenv("EDITOR", c.editor);
        // Every row passes the desktop callback, but only the last row, with all three sources
        // empty, expects its result.
        EXPECT_EQ(EditorLaunch::ChosenCommand(c.setting,
                                              [] {
                                                  return QStringList{u"desktop-editor"_s, u"%f"_s};
                                              }),
                  c.chosen)
            << c.setting.toStdString() << " / " << c.visual.toStdString();
    }
}

} // namespace
} // namespace qv
