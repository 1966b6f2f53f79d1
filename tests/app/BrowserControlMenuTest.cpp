#include "FakeBrowserDriver.h"
#include "MenuItems.h"
#include "ScriptedPrompts.h"
#include "WhenShown.h"
#include "app/TfrmQuorvane.h"
#include "browser/ui/BrowserControlPage.h"
#include "grid/ui/TfrmTitle.h"
#include "macro/ui/TfrmSelection.h"
#include "platform/SystemDesktop.h"
#include "platform/memory/FakeClock.h"
#include "platform/memory/MemoryClipboard.h"
#include "platform/memory/MemoryDesktop.h"
#include "platform/memory/MemoryHooks.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace qv {
namespace {

using test::WhenShown;

class BrowserControlMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        state = std::make_shared<test::ScriptedPrompts::State>();
        window = std::make_unique<TfrmQuorvane>(LoadDefaults{},
                                                std::make_unique<test::ScriptedPrompts>(state));
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        window->StartUp(QString());

        LoadDesktopRec rec;
        auto clock = std::make_unique<FakeClock>();
        auto memory = std::make_unique<MemoryDesktop>(clock.get());
        desktop = memory.get();
        browserWindow = desktop->AddWindow(u"Orders - Chromium"_s, u"chromium"_s);
        desktop->SetForeground(browserWindow);
        rec.desktop = std::move(memory);
        rec.hooks = std::make_unique<MemoryHooks>();
        rec.clipboard = std::make_unique<MemoryClipboard>();
        rec.clock = std::move(clock);
        window->SetLoadDesktop(std::move(rec));

        auto fake = std::make_unique<test::FakeBrowserDriver>();
        browser = fake.get();
        browser->windows = {WindowInfo{browserWindow, u"Orders - Chromium"_s, u"chromium"_s}};
        browser->active = BrowserPage{u"T1"_s, u"Orders"_s, u"http://127.0.0.1/"_s, browserWindow};
        browser->focused = test::Element(u"INPUT"_s, {}, u"qty"_s, u"text"_s);
        browser->elements = {browser->focused};
        window->SetBrowserDriver(std::move(fake));
    }
    void TearDown() override { window->Load().modified = false; }

    // A menu item by its path of captions from the menu bar.
    QAction* MenuItem(const QStringList& path) const {
        return test::MenuItem(window->menuBar(), path);
    }
    QAction* BrowserMenu() const { return MenuItem({u"&Tools"_s, u"&Browser Control"_s}); }
    void UseBrowserControl() {
        window->Load().runLoad.useBC = true;
        window->ApplyProtection();
    }

    std::shared_ptr<test::ScriptedPrompts::State> state;
    std::unique_ptr<TfrmQuorvane> window;
    MemoryDesktop* desktop = nullptr;
    WindowId browserWindow = 0;
    test::FakeBrowserDriver* browser = nullptr;
};

TEST_F(BrowserControlMenuTest, MenuNeedsMacroLoadsAndUseBrowserControl) {
    EXPECT_FALSE(BrowserMenu()->isEnabled()) << "a new load does not use browser control";

    // Ticking "Use Browser Control" in the Run Load dialog opens the menu at once.
    window->Load().targetWindow = u"Orders - Chromium"_s;
    window->Load().commandGroup = u"Browser"_s;
    auto* selection = window->findChild<TfrmSelection*>();
    ASSERT_NE(selection, nullptr);
    selection->show();
    // Near the left edge: a check box takes clicks on its box and caption only.
    auto* useBC = selection->findChild<QCheckBox*>(u"chkUseBC"_s);
    QTest::mouseClick(useBC, Qt::LeftButton, {}, QPoint(8, useBC->height() / 2));
    QTest::mouseClick(selection->findChild<QPushButton*>(u"btnOK"_s), Qt::LeftButton);
    ASSERT_TRUE(window->Load().runLoad.useBC) << state->told.join(u'\n').toStdString();
    EXPECT_TRUE(BrowserMenu()->isEnabled());

    window->Load().options.enableMacro = false;
    window->ApplyProtection();
    EXPECT_FALSE(BrowserMenu()->isEnabled());
}

TEST_F(BrowserControlMenuTest, ColumnSetupCarriesTheBrowserTab) {
    const struct {
        const char* name;
        bool enableMacro;
        QStringList menu;
        bool tabEnabled;
    } cases[] = {
        {"Setup Columns", true, {u"&Tools"_s, u"&Browser Control"_s, u"&Setup Columns"_s}, true},
        {"Validation, macro loads off", false, {u"&Tools"_s, u"&Data"_s, u"&Validation"_s}, false},
    };
    UseBrowserControl();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        window->Load().options.enableMacro = c.enableMacro;
        window->ApplyProtection();
        bool shown = false;
        bool enabled = false;
        QString name;
        bool keptAbove = false;
        WhenShown(u"frmTitle"_s, [&](QWidget* w) {
            auto* dialog = static_cast<TfrmTitle*>(w);
            auto* page = dialog->findChild<BrowserControlPage*>();
            shown = page != nullptr;
            if (page) {
                enabled = page->isEnabled();
                page->findChild<QTimer*>(u"Timer1"_s)->stop();
                page->Timer1Timer();
                name = page->findChild<QLabel*>(u"lblName"_s)->text();
                keptAbove = desktop->IsKeptAbove(browserWindow);
            }
            dialog->reject();
        });
        MenuItem(c.menu)->trigger();
        ASSERT_TRUE(shown);
        EXPECT_EQ(enabled, c.tabEnabled);
        // The tab reads the window's browser and keeps its window above while it is open.
        EXPECT_EQ(name, c.tabEnabled ? u"qty"_s : QString());
        EXPECT_EQ(keptAbove, c.tabEnabled);
        EXPECT_FALSE(desktop->IsKeptAbove(browserWindow));
    }
}

TEST_F(BrowserControlMenuTest, OpenBrowserTellsWhyItFailed) {
    UseBrowserControl();
    const struct {
        const char* name;
        bool withDriver;
        std::optional<QString> problem;
        QStringList told;
    } cases[] = {
        {"opened", true, std::nullopt, {}},
        {"the driver's problem",
         true,
         u"No Chromium-family browser was found."_s,
         {u"Quorvane Error: No Chromium-family browser was found."_s}},
        {"no driver",
         false,
         std::nullopt,
         {u"Quorvane Error: Browser control is not available."_s}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        state->told.clear();
        browser->openProblem = c.problem;
        const int calls = browser->openCalls;
        if (!c.withDriver) {
            window->SetBrowserDriver(nullptr);
            browser = nullptr;
        }
        MenuItem({u"&Tools"_s, u"&Browser Control"_s, u"&Open Browser"_s})->trigger();
        EXPECT_EQ(state->told, c.told);
        if (browser) {
            EXPECT_EQ(browser->openCalls, calls + 1);
        }
    }
}

} // namespace
} // namespace qv
