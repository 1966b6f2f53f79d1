// Editing the script in the user's editor from the Script tab, with scripted editors standing in
// for real ones: one that stays open while it edits, one that hands the file on and returns at
// once. Also the PHP manual items of the Script menu.
#include "ScriptWindowFixture.h"
#include "core/AppPaths.h"
#include "core/Settings.h"
#include "script/ui/EditingNotice.h"
#include "script/ui/ExternalScriptEditor.h"
#include "script/ui/ScriptCommands.h"
#include "script/ui/ScriptEditor.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace qv {
namespace {

using test::WaitUntil;

class ScriptEditorWindowTest : public test::ScriptWindowFixture {
protected:
    void SetUp() override {
        ScriptWindowFixture::SetUp();
        control = test::MakeTempFolder(u"editor-control"_s);
    }
    void TearDown() override {
        // Whatever happens, the scripted editors end.
        Touch(u"close"_s);
        Touch(u"go"_s);
        ScriptWindowFixture::TearDown();
    }

    // The user's editor setting: `script` from the test data, told where its control files are.
    void UseEditor(const QString& script) {
        OpenSettings(SettingsScope::User)
            ->setValue(ScriptCommands::EditorSettingKey(),
                       u"'"_s + QStringLiteral(QUORVANE_SCRIPT_UI_DATA) + u'/' + script + u"' '"_s +
                           control + u"' %f"_s);
    }
    void Write(const QString& name, const QByteArray& bytes) const {
        QFile file(control + u'/' + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    void Touch(const QString& name) const { Write(name, QByteArray()); }
    bool Exists(const QString& name) const { return QFileInfo::exists(control + u'/' + name); }
    // The file of the current or last edit: one of this run's own in the PHP folder.
    QString EditFile() const {
        const QString file = Editor().EditFile();
        const QString phpFolder = QFileInfo(AppPaths::forRunningProgram().installationFileToWrite(
                                                u"PHP/qveditfile.php"_s))
                                      .absolutePath();
        EXPECT_TRUE(QRegularExpression(QRegularExpression::anchoredPattern(
                                           QRegularExpression::escape(phpFolder) +
                                           u"/qveditfile-%1-[0-9a-f]+\\.php"_s.arg(
                                               QCoreApplication::applicationPid())))
                        .match(file)
                        .hasMatch())
            << file.toStdString();
        return file;
    }
    ExternalScriptEditor& Editor() const { return window->scriptCommands().ExternalEditor(); }
    bool Locked() const {
        return Tab()->memPHPScript()->isReadOnly() && Tab()->memPHPEditing()->isVisible() &&
               !Tab()->icnEditScript()->isEnabled();
    }
    bool Unlocked() const {
        return !Tab()->memPHPScript()->isReadOnly() && Tab()->memPHPEditing()->isHidden() &&
               Tab()->icnEditScript()->isEnabled();
    }

    QString control;
};

const QString kScript = u"<?php\necho 'here';"_s;

TEST_F(ScriptEditorWindowTest, AnEditorThatStaysOpenEditsUntilItCloses) {
    UseEditor(u"blocking-editor.sh"_s);
    // It stays open for as long as the test wants: never taken for a launcher.
    Editor().SetPromptExitMs(0);
    Write(u"first"_s, "\xEF\xBB\xBF<?php\r\necho 'first';\r\n");
    Write(u"last"_s, "<?php\necho 'last';\n");
    Tabs()->setCurrentWidget(Tab());
    Type(kScript);
    window->SetModified(false);

    Tab()->icnEditScript()->trigger();
    ASSERT_TRUE(Editor().IsEditing()) << state->told.join(u'\n').toStdString();
    EXPECT_TRUE(Locked());
    EXPECT_TRUE(Item(u"mnuEditNPP"_s)->isEnabled());
    EXPECT_EQ(Tab()->memPHPEditing()->lblNotice()->text(),
              EditingNotice::Text(u"blocking-editor.sh"_s));
    EXPECT_TRUE(Tab()->memPHPEditing()->btnFinishEditing()->isHidden());

    // What the editor saves comes back while it is still open, as a change of the load.
    ASSERT_TRUE(WaitUntil([&] { return Tab()->Script() == u"<?php\necho 'first';"_s; }))
        << Tab()->Script().toStdString();
    EXPECT_TRUE(window->Modified());
    EXPECT_EQ(window->Load().script, u"<?php\necho 'first';"_s);
    EXPECT_TRUE(Locked());
    QFile received(control + u"/received"_s);
    ASSERT_TRUE(received.open(QIODevice::ReadOnly));
    EXPECT_EQ(received.readAll(), QByteArray("\xEF\xBB\xBF<?php\r\necho 'here';\r\n"));
    // The editor cannot be typed into meanwhile.
    QTest::keyClicks(Tab()->memPHPScript(), u"typed"_s);
    EXPECT_EQ(Tab()->Script(), u"<?php\necho 'first';"_s);

    // The version saved as the editor closes is taken before the editing ends.
    Touch(u"close"_s);
    ASSERT_TRUE(WaitUntil([&] { return !Editor().IsEditing(); }));
    EXPECT_EQ(Tab()->Script(), u"<?php\necho 'last';"_s);
    EXPECT_TRUE(Unlocked());
    EXPECT_FALSE(QFileInfo::exists(EditFile()));
    EXPECT_TRUE(state->told.isEmpty()) << state->told.join(u'\n').toStdString();
}

TEST_F(ScriptEditorWindowTest, AnEditorThatReturnsAtOnceEditsUntilFinishEditing) {
    UseEditor(u"forking-editor.sh"_s);
    // Its launcher surely returns within this time.
    Editor().SetPromptExitMs(60000);
    Write(u"first"_s, "<?php\necho 'forked';\n");
    Tabs()->setCurrentWidget(Tab());
    Type(kScript);

    Tab()->icnEditScript()->trigger();
    ASSERT_TRUE(Editor().IsEditing()) << state->told.join(u'\n').toStdString();
    // The launcher has gone; the editing goes on, and only the user can end it.
    QPushButton* finish = Tab()->memPHPEditing()->btnFinishEditing();
    ASSERT_TRUE(WaitUntil([&] { return Editor().WaitsForUser(); }));
    EXPECT_TRUE(finish->isVisible());
    EXPECT_EQ(Tab()->memPHPEditing()->lblNotice()->text(),
              EditingNotice::FinishText(u"forking-editor.sh"_s));
    EXPECT_TRUE(Locked());

    Touch(u"go"_s);
    ASSERT_TRUE(WaitUntil([&] { return Tab()->Script() == u"<?php\necho 'forked';"_s; }))
        << Tab()->Script().toStdString();
    ASSERT_TRUE(WaitUntil([&] { return Exists(u"saved"_s); }));
    // Still watched after the editor's own process has long ended.
    QApplication::processEvents();
    EXPECT_TRUE(Editor().IsEditing());
    EXPECT_TRUE(Locked());

    finish->click();
    EXPECT_FALSE(Editor().IsEditing());
    EXPECT_TRUE(Unlocked());
    EXPECT_EQ(Tab()->Script(), u"<?php\necho 'forked';"_s);
    EXPECT_FALSE(QFileInfo::exists(EditFile()));
}

TEST_F(ScriptEditorWindowTest, ClosingTheWindowEndsTheEditor) {
    UseEditor(u"blocking-editor.sh"_s);
    Editor().SetPromptExitMs(0);
    Write(u"first"_s, "<?php\n");
    Type(kScript);
    window->SetModified(false);
    Tab()->icnEditScript()->trigger();
    ASSERT_TRUE(Editor().IsEditing());
    ASSERT_TRUE(WaitUntil([&] { return Exists(u"saved"_s); }));
    window->SetModified(false);
    EXPECT_TRUE(window->close());
    EXPECT_FALSE(Editor().IsEditing());
    EXPECT_FALSE(QFileInfo::exists(EditFile()));
}

TEST_F(ScriptEditorWindowTest, AnEditorThatIsNotInstalledIsNamed) {
    OpenSettings(SettingsScope::User)
        ->setValue(ScriptCommands::EditorSettingKey(), u"no-such-editor-here --wait"_s);
    Type(kScript);
    Item(u"mnuEditNPP"_s)->trigger();
    EXPECT_EQ(state->told,
              QStringList{u"Quorvane: Unable to find no-such-editor-here executable!"_s});
    EXPECT_FALSE(Editor().IsEditing());
    EXPECT_TRUE(Unlocked());
}

TEST_F(ScriptEditorWindowTest, AnEditorThatFailsAtOnceIsReported) {
    OpenSettings(SettingsScope::User)->setValue(ScriptCommands::EditorSettingKey(), u"false"_s);
    Editor().SetPromptExitMs(60000);
    Type(kScript);
    Tab()->icnEditScript()->trigger();
    ASSERT_TRUE(WaitUntil([&] { return !Editor().IsEditing(); }));
    EXPECT_EQ(state->told,
              QStringList{
                  u"Quorvane: Failed to start false. Error code: 1. The editor ended at once."_s});
    EXPECT_TRUE(Unlocked());
    EXPECT_EQ(Tab()->Script(), kScript);
    EXPECT_FALSE(QFileInfo::exists(EditFile()));
}

// Catches what the program opens with the desktop's default viewer.
class OpenedUrls : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void Open(const QUrl& url) { urls << url; }
};

TEST_F(ScriptEditorWindowTest, ThePhpManualsOpenWithTheDesktopsViewer) {
    OpenedUrls opened;
    for (const QString& scheme : {u"file"_s, u"https"_s}) {
        QDesktopServices::setUrlHandler(scheme, &opened, "Open");
    }
    const QString manual = ScriptCommands::InstallationFile(u"PHP/manual/index.html"_s);
    QFile::remove(manual);
    QFile::remove(ScriptCommands::InstallationFile(u"PHP/php_manual_en.chm"_s));

    Item(u"mnuPHPDocsLocal"_s)->trigger();
    EXPECT_EQ(state->told,
              QStringList{
                  u"Quorvane: Help file not available. Is the PHP scripting option installed?"_s});
    EXPECT_TRUE(opened.urls.isEmpty());

    QDir().mkpath(QFileInfo(manual).absolutePath());
    QFile page(manual);
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.close();
    Item(u"mnuPHPDocsLocal"_s)->trigger();
    Item(u"mnuPHPDocsOnline"_s)->trigger();
    QFile::remove(manual);
    EXPECT_EQ(opened.urls, (QList<QUrl>{QUrl::fromLocalFile(manual),
                                        QUrl(u"https://www.php.net/manual/en/"_s)}));
    EXPECT_EQ(state->told.size(), 1);
    for (const QString& scheme : {u"file"_s, u"https"_s}) {
        QDesktopServices::unsetUrlHandler(scheme);
    }
}

} // namespace
} // namespace qv

#include "ScriptEditorWindowTest.moc"
