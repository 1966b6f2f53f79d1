#include "browser/BrowserLoadSteps.h"

#include "BrowserTestSupport.h"
#include "FakeLoadUi.h"
#include "browser/model/HTMLInfo.h"
#include "loadfile/LoadDocument.h"
#include "platform/memory/MemoryDesktop.h"

#include <QTemporaryDir>

using namespace qv;

namespace {

// The load's browser steps in named-window mode against real pages.
class BrowserLoadStepsTest : public BrowserTestBase {
protected:
    void SetUp() override {
        BrowserTestBase::SetUp();
        load_.runLoad.useBC = true;
        load_.runLoad.ieOnly = true;
        load_.delays.fieldTimeout = 1;
        load_.delays.browserTimeout = 1;
        load_.delays.cwTimeout = 1;
        load_.main().SetColCount(4);
    }

    BrowserLoadSteps& Steps() {
        steps_ = std::make_unique<BrowserLoadSteps>(*browser_, state_, load_, desktop_,
                                                    Waiter(clock_, [] { return false; }), &ui_);
        return *steps_;
    }

    void Tie(int column, HTMLInfo info) {
        load_.main().SetTitleObject(column, std::make_unique<HTMLInfo>(std::move(info)));
    }

    SystemClock clock_;
    MemoryDesktop desktop_;
    test::FakeLoadUi ui_;
    BrowserState state_;
    LoadDocument load_{LoadDefaults{}};
    std::unique_ptr<BrowserLoadSteps> steps_;
};

HTMLInfo Field(const char* tag, const char* id, const char* name, int number = 1) {
    HTMLInfo info;
    info.Tag = QString::fromUtf8(tag);
    info.ID = QString::fromUtf8(id);
    info.Name = QString::fromUtf8(name);
    info.Type = QStringLiteral("*");
    info.Number = number;
    return info;
}

TEST(BrowserLoadStepsReach, ABrowserThatCannotBeReachedStopsTheLoadWithTheReason) {
    // Nothing listens there, a host that is not this machine is refused, and a profile whose
    // browser never ran has no DevToolsActivePort: whatever "Stop if target window not IE" says,
    // the load stops rather than typing into the window in front.
    const QTemporaryDir profile;
    const std::pair<const char*, QString> cases[] = {
        {"a port nobody listens on", QStringLiteral("127.0.0.1:9")},
        {"another host", QStringLiteral("192.0.2.1:9222")},
        {"no browser of ours", QString()},
    };
    for (const auto& [name, port] : cases) {
        SCOPED_TRACE(name);
        BrowserSettings settings;
        settings.debuggingPort = port;
        CdpBrowser browser(nullptr, settings, profile.path(), [](const QString&) {});
        LoadDocument load{LoadDefaults{}};
        load.runLoad.useBC = true;
        for (const bool stopIfNotIE : {false, true}) {
            load.runLoad.stopIfNotIE = stopIfNotIE;
            SystemClock clock;
            MemoryDesktop desktop;
            BrowserState state;
            BrowserLoadSteps steps(browser, state, load, desktop,
                                   Waiter(clock, [] { return false; }), nullptr);
            steps.BeginLoad(QString());
            bool usable = true;
            QString error;
            EXPECT_EQ(steps.CheckTarget(usable, error), BrowserStepResult::Failed);
            EXPECT_FALSE(usable);
            EXPECT_TRUE(error.startsWith(u"Load stopped - the browser cannot be reached: "))
                << error.toStdString();
            EXPECT_GT(error.size(), 48) << "the reason is missing";
        }
    }
}

TEST_F(BrowserLoadStepsTest, ColumnFieldsTakeTheRowPlaceholdersAndKeepTheOrdinalFound) {
    const BrowserPage page = OpenPath(QStringLiteral("rows.html"));
    Tie(1, Field("INPUT", "qty{$rownum}", "*"));
    Tie(2, Field("INPUT", "*", "line.{$LoadRowNum}.*", -1));
    BrowserLoadSteps& steps = Steps();
    steps.BeginLoad(QStringLiteral("Rows"));
    QString error;
    EXPECT_EQ(steps.SetValue({LoadDocument::Main, 3, 1, 1}, QStringLiteral("30"), error),
              BrowserStepResult::Ok);
    EXPECT_EQ(steps.SetValue({LoadDocument::Main, 3, 2, 2}, QStringLiteral("20"), error),
              BrowserStepResult::Ok);
    EXPECT_EQ(Eval(page, "document.getElementById('qty3').value").toString(), "30");
    EXPECT_EQ(Eval(page, "document.getElementById('qty2').value").toString(), "20");
    // The stored record keeps its placeholders, and the first match's ordinal.
    const auto* second = dynamic_cast<HTMLInfo*>(load_.main().GetTitleObject(2));
    EXPECT_EQ(second->Name, "line.{$LoadRowNum}.*");
    EXPECT_EQ(second->Number, 1);
    EXPECT_EQ(ui_.caption, "Quorvane: Esc to stop load");
}

TEST_F(BrowserLoadStepsTest, AFieldThatIsNotThereStopsTheLoadWithItsSixLines) {
    OpenPath(QStringLiteral("rows.html"));
    Tie(1, Field("INPUT", "missing{$RowNum}", "qty", 2));
    BrowserLoadSteps& steps = Steps();
    steps.BeginLoad(QStringLiteral("Rows"));
    QString error;
    EXPECT_EQ(steps.SetValue({LoadDocument::Main, 1, 1, 1}, QStringLiteral("x"), error),
              BrowserStepResult::Failed);
    EXPECT_EQ(error, "Failed to find specified HTML tag: \n\nTag: INPUT\nID: missing{$RowNum}\n"
                     "Name: qty\nType: *\nLink: \nNumber: 2");
}

TEST_F(BrowserLoadStepsTest, ClicksTheColumnFieldOrTheFocusedOne) {
    const BrowserPage page = OpenPath(QStringLiteral("rows.html"));
    Tie(1, Field("BUTTON", "go", ""));
    BrowserLoadSteps& steps = Steps();
    steps.BeginLoad(QStringLiteral("Rows"));
    QString error;
    EXPECT_EQ(steps.Click({LoadDocument::Main, 1, 1, 1}, error), BrowserStepResult::Ok);
    Eval(page, "document.getElementById('go').focus(), 0");
    EXPECT_EQ(steps.Click({LoadDocument::Main, 1, 3, 1}, error), BrowserStepResult::Ok);
    EXPECT_EQ(Eval(page, "window.clicked").toInt(), 2);
}

TEST_F(BrowserLoadStepsTest, ADropListWithoutTheValueShowsWhichValueAndStops) {
    OpenPath(QStringLiteral("fields.html"));
    Tie(1, Field("SELECT", "answer", "*"));
    BrowserLoadSteps& steps = Steps();
    steps.BeginLoad(QStringLiteral("Fields"));
    QString error;
    EXPECT_EQ(steps.SetValue({LoadDocument::Main, 1, 1, 1}, QStringLiteral("Perhaps"), error),
              BrowserStepResult::Failed);
    EXPECT_EQ(error, "Failed to set the data value in Internet Explorer.");
    EXPECT_TRUE(ui_.events.contains("notice Unable to find a match for Perhaps in the drop list"));
    EXPECT_TRUE(ui_.events.contains("front"));
}

TEST_F(BrowserLoadStepsTest, ListOfValuesPicksTheQuickSelectLinkOfTheSpansRow) {
    const BrowserPage page = OpenPath(QStringLiteral("lov.html"));
    BrowserLoadSteps& steps = Steps();
    steps.BeginLoad(QStringLiteral("List of Values"));
    QString error;
    EXPECT_EQ(steps.PickListValue(QStringLiteral("BETA"), error), BrowserStepResult::Ok);
    EXPECT_EQ(Eval(page, "window.picked").toString(), "Beta");
    EXPECT_EQ(steps.PickListValue(QStringLiteral("Zeta"), error), BrowserStepResult::Failed);
    EXPECT_EQ(error, "Failed to find value 'Zeta' in the List of Values");
}

TEST_F(BrowserLoadStepsTest, NamedModeWithoutTheWindowStopsTheLoad) {
    OpenPath(QStringLiteral("rows.html"));
    BrowserLoadSteps& steps = Steps();
    steps.BeginLoad(QStringLiteral("Rows - Some Other Browser"));
    bool usable = true;
    QString error;
    EXPECT_EQ(steps.CheckTarget(usable, error), BrowserStepResult::Failed);
    EXPECT_EQ(error,
              "Load stopped - Internet Explorer is not the active window\n(no window is active)");
    EXPECT_EQ(steps.ChangeWindow(QStringLiteral("Nowhere,extra"), error),
              BrowserStepResult::Failed);
    EXPECT_EQ(error, "Load is restricted to Internet Explorer windows and 'Nowhere' cannot be "
                     "found or is not valid");
    EXPECT_EQ(steps.ChangeWindow(QStringLiteral("rows"), error), BrowserStepResult::Ok);
    EXPECT_EQ(steps.CheckTarget(usable, error), BrowserStepResult::Ok);
    EXPECT_TRUE(usable);
}

TEST_F(BrowserLoadStepsTest, APageThatNeverFinishesIsWaitedForUpToTheTimeOutThenUsed) {
    const BrowserPage page = browser_->Pages().value(0);
    browser_->Navigate(page, server_->Url(QStringLiteral("never-ends")));
    ASSERT_TRUE(WaitFor([&] { return Eval(page, "document.title").toString() == "Never Ends"; }));
    ui_.visible = true;
    BrowserLoadSteps& steps = Steps();
    steps.BeginLoad(QStringLiteral("Never Ends"));
    const qint64 start = clock_.NowMs();
    bool usable = false;
    QString error;
    EXPECT_EQ(steps.CheckTarget(usable, error), BrowserStepResult::Ok);
    EXPECT_TRUE(usable);
    EXPECT_GE(clock_.NowMs() - start, 1000);
    EXPECT_EQ(ui_.caption, "Quorvane: Esc to stop load"); // put back after the wait
    // With waiting switched off the check does not wait at all.
    steps.SwitchWaiting(QStringLiteral("WAITONBUSY(0)"));
    EXPECT_FALSE(state_.waitOnBusy);
    const qint64 again = clock_.NowMs();
    EXPECT_EQ(steps.CheckTarget(usable, error), BrowserStepResult::Ok);
    EXPECT_LT(clock_.NowMs() - again, 1000);
    steps.SwitchWaiting(QStringLiteral("WAITONBUSY(1)"));
    EXPECT_TRUE(state_.waitOnBusy);
    steps.SwitchWaiting(QStringLiteral("WAITONBUSY("));
    EXPECT_TRUE(state_.waitOnBusy);
}

TEST_F(BrowserLoadStepsTest, EscEndsTheWaitForABusyPage) {
    const BrowserPage page = browser_->Pages().value(0);
    browser_->Navigate(page, server_->Url(QStringLiteral("never-ends")));
    ASSERT_TRUE(WaitFor([&] { return Eval(page, "document.title").toString() == "Never Ends"; }));
    load_.delays.browserTimeout = 60;
    const qint64 start = clock_.NowMs();
    steps_ = std::make_unique<BrowserLoadSteps>(
        *browser_, state_, load_, desktop_,
        Waiter(clock_, [&] { return clock_.NowMs() - start > 300; }), &ui_);
    steps_->BeginLoad(QStringLiteral("Never Ends"));
    bool usable = false;
    QString error;
    EXPECT_EQ(steps_->CheckTarget(usable, error), BrowserStepResult::Stopped);
    EXPECT_FALSE(usable);
}

} // namespace
