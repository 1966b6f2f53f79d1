#pragma once

#include "TestHttpServer.h"
#include "browser/CdpBrowser.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

// A real Chromium, headless, started for the test suite over the pipe, and the pages of the
// test's loopback HTTP server.
class BrowserTestBase : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        server_ = std::make_unique<TestHttpServer>(QStringLiteral(QUORVANE_TEST_DATA));
        profile_ = std::make_unique<QTemporaryDir>();
        log_ = std::make_unique<QStringList>();
        browser_ =
            std::make_unique<qv::CdpBrowser>(nullptr, qv::BrowserSettings{}, profile_->path(),
                                             [](const QString& line) { log_->append(line); });
        qv::CdpBrowser::LaunchOptions options;
        options.headless = true;
        QString problem;
        ASSERT_TRUE(browser_->Launch(options, problem)) << problem.toStdString();
    }
    static void TearDownTestSuite() {
        browser_.reset();
        server_.reset();
        profile_.reset();
    }
    void SetUp() override {
        ASSERT_TRUE(browser_ && browser_->IsAvailable()) << "no browser";
        log_->clear();
    }

    static bool WaitFor(const std::function<bool()>& condition, int ms = 10000) {
        QDeadlineTimer deadline(ms);
        while (!condition()) {
            if (deadline.hasExpired()) {
                return false;
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return true;
    }

    // The first page, showing `path` of the test server, loaded.
    static qv::BrowserPage Open(const QString& url) {
        qv::BrowserPage page = browser_->Pages().value(0);
        browser_->Navigate(page, url);
        EXPECT_TRUE(WaitFor([&] { return browser_->State(page) == qv::PageState::Complete; }));
        // The frames of other origins attach as they load.
        WaitFor([&] { return Eval(page, "document.title").toString().size() > 0; });
        return browser_->Pages().value(0);
    }
    static qv::BrowserPage OpenPath(const QString& path) { return Open(server_->Url(path)); }

    static QJsonValue Eval(const qv::BrowserPage& page, const char* expression) {
        return browser_->EvaluateValue(page, QString::fromUtf8(expression)).value_or(QJsonValue());
    }

public:
    static inline std::unique_ptr<TestHttpServer> server_;
    static inline std::unique_ptr<QTemporaryDir> profile_;
    static inline std::unique_ptr<QStringList> log_;
    static inline std::unique_ptr<qv::CdpBrowser> browser_;
};
