#include "DesktopFixture.h"
#include "TestHttpServer.h"
#include "browser/CdpBrowser.h"

#include <QCoreApplication>
#include <QJsonValue>
#include <QTemporaryDir>
#include <csignal>

using namespace qv;

namespace {

// A windowed Chromium on the private X server: the foreground window decides the page.
class BrowserE2E : public test::DesktopFixture {
protected:
    void SetUp() override {
        DesktopFixture::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        // The browser is our child and finds its display in our environment.
        qputenv("DISPLAY", server->display());
        browser = std::make_unique<CdpBrowser>(desktop.get(), BrowserSettings{}, profile.path());
        CdpBrowser::LaunchOptions options;
        options.url = http.Url(QStringLiteral("rows.html"));
        QString problem;
        ASSERT_TRUE(browser->Launch(options, problem)) << problem.toStdString();
    }
    void TearDown() override { browser.reset(); }

    bool Pump(const std::function<bool()>& condition, int ms = 20000) {
        QDeadlineTimer deadline(ms);
        while (!condition()) {
            if (deadline.hasExpired()) {
                return false;
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return true;
    }

    WindowId WaitForBrowserWindow(const QString& title) {
        WindowId found = 0;
        Pump([&] {
            for (const WindowInfo& w : browser->Windows()) {
                if (w.title == title) {
                    found = w.id;
                }
            }
            return found != 0;
        });
        return found;
    }

    TestHttpServer http{QStringLiteral(QV_BROWSER_PAGES)};
    QTemporaryDir profile;
    std::unique_ptr<CdpBrowser> browser;
};

TEST_P(BrowserE2E, TheForegroundWindowDecidesThePage) {
    const WindowId rows = WaitForBrowserWindow(QStringLiteral("Rows - Chromium"));
    ASSERT_NE(rows, 0u);
    // A second window of the same browser with another page.
    QString problem;
    browser->SetSettings({{}, {}, http.Url(QStringLiteral("lov.html")), false});
    ASSERT_TRUE(browser->OpenBrowser(problem)) << problem.toStdString();
    const WindowId lov = WaitForBrowserWindow(QStringLiteral("List of Values - Chromium"));
    ASSERT_NE(lov, 0u);

    struct Case {
        WindowId window;
        const char* title;
    };
    for (const Case& c : {Case{rows, "Rows"}, Case{lov, "List of Values"}, Case{rows, "Rows"}}) {
        std::optional<BrowserPage> page;
        // Asked again while waiting: a window manager may pass the focus around once more, and
        // the browser learns of the new focus a moment after the X server.
        EXPECT_TRUE(Pump([&] {
            desktop->SetForegroundWindow(c.window);
            page = browser->ActivePage();
            return page && page->title == QLatin1String(c.title) && page->window == c.window;
        })) << c.title;
    }

    // Another program in front: no page is the active one.
    test::Target terminal(*server, QStringLiteral("xterm"),
                          {QStringLiteral("-title"), QStringLiteral("Other Program")});
    const WindowId other = WaitForWindow(QStringLiteral("Other Program"));
    ASSERT_NE(other, 0u);
    EXPECT_TRUE(Pump([&] {
        desktop->SetForegroundWindow(other);
        return !browser->ActivePage();
    }));

    // The window's full title names a page too, in any case; the page's own title alone also.
    const std::optional<BrowserPage> named =
        browser->NamedPage(QStringLiteral("list of values - CHROMIUM"));
    ASSERT_TRUE(named);
    EXPECT_EQ(named->title, QStringLiteral("List of Values"));
    EXPECT_EQ(named->window, lov);
    EXPECT_FALSE(browser->NamedPage(QStringLiteral("Values - Chromium")));
}

TEST_P(BrowserE2E, APageOpenedFromHereIsFoundWhileTheAddressBarHasTheKeys) {
    // A fresh window keeps the keyboard in its address bar when the page comes through the
    // protocol; the page it shows is still the foreground page.
    CdpBrowser::LaunchOptions options;
    options.url = QStringLiteral("about:blank");
    QString problem;
    ASSERT_TRUE(browser->Launch(options, problem)) << problem.toStdString();
    ASSERT_TRUE(Pump([&] { return !browser->Pages().isEmpty(); }));
    browser->Navigate(browser->Pages().value(0), http.Url(QStringLiteral("lov.html")));
    const WindowId window = WaitForBrowserWindow(QStringLiteral("List of Values - Chromium"));
    ASSERT_NE(window, 0u);
    std::optional<BrowserPage> page;
    EXPECT_TRUE(Pump([&] {
        desktop->SetForegroundWindow(window);
        page = browser->ActivePage();
        return page.has_value();
    }));
    if (page) {
        EXPECT_EQ(page->title, QStringLiteral("List of Values"));
    }
}

TEST_P(BrowserE2E, QuitClosesThePagesWindowAndLeavesTheOthers) {
    const WindowId rows = WaitForBrowserWindow(QStringLiteral("Rows - Chromium"));
    ASSERT_NE(rows, 0u);
    browser->SetSettings({{}, {}, http.Url(QStringLiteral("lov.html")), false});
    QString problem;
    ASSERT_TRUE(browser->OpenBrowser(problem));
    ASSERT_NE(WaitForBrowserWindow(QStringLiteral("List of Values - Chromium")), 0u);
    const std::optional<BrowserPage> lov = browser->NamedPage(QStringLiteral("List of Values"));
    ASSERT_TRUE(lov);
    browser->Quit(*lov);
    EXPECT_TRUE(Pump([&] { return browser->Windows().size() == 1; }));
    EXPECT_TRUE(browser->IsAvailable()); // the browser itself stays
}

TEST_P(BrowserE2E, ABrowserThatDiesEndsEveryCallAtOnce) {
    ASSERT_NE(WaitForBrowserWindow(QStringLiteral("Rows - Chromium")), 0u);
    const BrowserPage page = browser->Pages().value(0);
    ::kill(static_cast<pid_t>(browser->BrowserProcessId()), SIGKILL);
    EXPECT_TRUE(Pump([&] { return !browser->IsAvailable(); }, 5000));
    QDeadlineTimer quick(2000);
    ElementQuery query;
    query.tag = QStringLiteral("INPUT");
    query.id = QStringLiteral("qty1");
    EXPECT_FALSE(browser->ActOnField(page, query, {FieldAction::Kind::ReadId, {}, false}).found);
    EXPECT_EQ(browser->State(page), PageState::Failed);
    EXPECT_FALSE(browser->ActivePage());
    EXPECT_FALSE(quick.hasExpired());
}

INSTANTIATE_TEST_SUITE_P(X11, BrowserE2E, ::testing::Values(false, true), test::WindowManagerName);

} // namespace
