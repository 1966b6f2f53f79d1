// The column setup's Browser Control tab reading the focused field of a real page in a windowed
// Chromium on a private X server.
#include "TestHttpServer.h"
#include "XServer.h"
#include "browser/CdpBrowser.h"
#include "browser/ui/BrowserControlPage.h"
#include "grid/SheetModel.h"
#include "platform/x11/X11Desktop.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QTableWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace qv {
namespace {

class BrowserSetupE2E : public ::testing::Test {
protected:
    void SetUp() override {
        QString error;
        server = test::XServer::Start(true, &error);
        ASSERT_TRUE(server) << error.toStdString();
        desktop = X11Desktop::Open(server->display());
        ASSERT_TRUE(desktop);
        qputenv("DISPLAY", server->display());
        browser = std::make_unique<CdpBrowser>(desktop.get(), BrowserSettings{}, profile.path());
        CdpBrowser::LaunchOptions options;
        options.url = http.Url(u"rows.html"_s);
        QString problem;
        ASSERT_TRUE(browser->Launch(options, problem)) << problem.toStdString();
    }
    void TearDown() override {
        page.reset();
        browser.reset();
    }

    static bool Pump(const std::function<bool()>& condition, int ms = 20000) {
        QDeadlineTimer deadline(ms);
        while (!condition()) {
            if (deadline.hasExpired()) {
                return false;
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return true;
    }

    QString Label(const char* name) const {
        return page->findChild<QLabel*>(QString::fromLatin1(name))->text();
    }

    // The field's details once the page has read them (the browser's focus may take a moment).
    bool Reads(const QString& id) {
        return Pump([&] {
            page->Timer1Timer();
            return Label("lblID") == id;
        });
    }

    std::unique_ptr<test::XServer> server;
    std::unique_ptr<X11Desktop> desktop;
    TestHttpServer http{QStringLiteral(QV_BROWSER_PAGES)};
    QTemporaryDir profile;
    std::unique_ptr<CdpBrowser> browser;
    std::unique_ptr<BrowserControlPage> page;
};

TEST_F(BrowserSetupE2E, ReadsTheFocusedFieldAndFillsColumnsAsTheUserTabsThroughThePage) {
    WindowId window = 0;
    ASSERT_TRUE(Pump([&] {
        for (const WindowInfo& w : browser->Windows()) {
            if (w.title == u"Rows - Chromium"_s) {
                window = w.id;
            }
        }
        return window != 0 && desktop->SetForegroundWindow(window);
    }));
    SheetModel sheet;
    sheet.SetColCount(4);
    page = std::make_unique<BrowserControlPage>(browser.get(), desktop.get());
    page->SetBrowserControlAllowed(true);
    page->ShowColumns(sheet, 3);

    const BrowserPage shown = browser->Pages().value(0);
    browser->EvaluateValue(shown, u"document.getElementById('qty2').focus(), 0"_s);
    ASSERT_TRUE(Reads(u"qty2"_s));
    EXPECT_EQ(Label("lblName"), u"line.2.qty"_s);
    EXPECT_EQ(Label("lblTag"), u"INPUT"_s);
    EXPECT_EQ(Label("lblType"), u"text"_s);
    EXPECT_EQ(Label("lblElementNum"), u"1"_s);
    EXPECT_EQ(page->PinnedWindow(), window);

    // With auto-populate every new field goes into the current column, then the next one.
    page->Grid()->setCurrentCell(0, 0);
    page->findChild<QCheckBox*>(u"chkAutoPopulate"_s)->setChecked(true);
    for (const char* id : {"qty3", "go"}) {
        browser->EvaluateValue(
            shown, u"document.getElementById('%1').focus(), 0"_s.arg(QString::fromLatin1(id)));
        ASSERT_TRUE(Reads(QString::fromLatin1(id)));
    }
    const QTableWidget* grid = page->Grid();
    const auto cell = [&](int row, int column) {
        const QTableWidgetItem* item = grid->item(row, column);
        return item != nullptr ? item->text() : QString();
    };
    EXPECT_EQ(cell(BrowserControlPage::IDRow, 0), u"qty3"_s);
    EXPECT_EQ(cell(BrowserControlPage::NameRow, 0), u"line.3.qty"_s);
    EXPECT_EQ(cell(BrowserControlPage::IDRow, 1), u"go"_s);
    EXPECT_EQ(cell(BrowserControlPage::TagRow, 1), u"BUTTON"_s);
    EXPECT_EQ(cell(BrowserControlPage::TypeRow, 1), u"button"_s);
    EXPECT_EQ(cell(BrowserControlPage::NumberRow, 1), u"1"_s);
}

} // namespace
} // namespace qv
