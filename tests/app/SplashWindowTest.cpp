// The start-up splash and the toolbar's message panel.
#include "TestEnvironment.h"
#include "app/MessagePanel.h"
#include "app/TfrmSplash.h"

#include <QFile>
#include <QLabel>
#include <QSettings>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace qv {
namespace {

TEST(Splash, ShowsTheLaterOfTheReportedVersionAndThisBuild) {
    const std::pair<int, const char*> cases[] = {
        {0, "5.5.0.1"},    {5000, "5.5.0.1"},   {5501, "5.5.0.1"},
        {5602, "5.6.0.2"}, {12345, "1.2.3.45"},
    };
    for (const auto& [reported, shown] : cases) {
        EXPECT_EQ(TfrmSplash::LatestVersionText(reported), QString::fromLatin1(shown)) << reported;
    }
    // The window shows the latest version in lblLatest and this build's version in lblVersion, at
    // a fixed size.
    TfrmSplash splash(5602);
    EXPECT_EQ(splash.findChild<QLabel*>(u"lblLatest"_s)->text(),
              u"The latest version of Quorvane is: V5.6.0.2"_s);
    EXPECT_EQ(splash.findChild<QLabel*>(u"lblVersion"_s)->text(), u"V5.5.0.1"_s);
    EXPECT_EQ(splash.size(), QSize(560, 274));
}

TEST(Splash, ReadsTheReportedVersionFromTheSettings) {
    // The organization and application names give the test its own settings store; the key is
    // removed first so an earlier run cannot leave a value behind.
    QSettings settings(u"Quorvane"_s, u"SplashTest"_s);
    settings.remove(u"LatestVer"_s);
    EXPECT_EQ(TfrmSplash::ReadLatestVersion(settings), 0);
    settings.setValue(u"LatestVer"_s, 5602);
    EXPECT_EQ(TfrmSplash::ReadLatestVersion(settings), 5602);
    // A value that is not a number reads as 0, the same as a missing key.
    settings.setValue(u"LatestVer"_s, u"garbage"_s);
    EXPECT_EQ(TfrmSplash::ReadLatestVersion(settings), 0);
}

TEST(Splash, FadesInStaysAndFadesOut) {
    TfrmSplash splash(0);
    splash.ShowFading();
    EXPECT_TRUE(splash.isVisible());
    EXPECT_FALSE(splash.Done());
    // 51 steps of 30 ms to full opacity, then two seconds.
    QTest::qWait(1000);
    EXPECT_FALSE(splash.Done());
    EXPECT_TRUE(QTest::qWaitFor([&] { return splash.Done(); }, 6000));
    EXPECT_DOUBLE_EQ(splash.windowOpacity(), 1.0);
    // Closing is a fade as well, so the test waits for the window to hide instead of checking at
    // once.
    splash.FadeOutAndClose();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !splash.isVisible(); }, 4000));
}

TEST(MessagePanel, ShowsTheProgramFoldersMessagePageWhenThereIsOne) {
    const QString folder = test::MakeTempFolder(u"message"_s) + u'/';
    // With no message.htm in the folder there is no panel.
    EXPECT_EQ(CreateMessagePanel(folder, nullptr), nullptr);
    QFile page(folder + u"message.htm"_s);
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write(
        "\xEF\xBB\xBF<b>Maintenance</b> tonight: <a href=\"https://example.com\">details</a>");
    page.close();
    // The label is created without a parent, so the test owns it and frees it.
    std::unique_ptr<QLabel> panel(CreateMessagePanel(folder, nullptr));
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->text().contains(u"<b>Maintenance</b>"_s));
    EXPECT_EQ(panel->textFormat(), Qt::RichText);
    // The page is shown as rich text, and clicking a link opens it outside the program.
    EXPECT_TRUE(panel->openExternalLinks());
}

} // namespace
} // namespace qv
