/*
 * Tests ParseWindowSpec, which splits a window text into title, actions and time-out, and
 * WindowControl running against a MemoryDesktop on a FakeClock. A Waiter ties the waits to that
 * clock and to a stop flag, so retries and time-outs are measured in simulated milliseconds.
 * RecordingUi stands in for the progress window and logs every caption and notice. The desktop
 * logs each window action as text, and the tests compare that log to fix the order of steps.
 */
#include "macro/WindowControl.h"

#include "macro/WindowSpec.h"
#include "platform/memory/FakeClock.h"
#include "platform/memory/MemoryDesktop.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// Readable failure output.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << text.toStdString();
}
inline void PrintTo(const QStringList& list, std::ostream* os) {
    *os << list.join(u" | ").toStdString();
}

namespace qv {
namespace {

using Action = WindowSpec::Action;

// One parse case: the raw UTF-16 text and the WindowSpec it must give.
struct SpecCase {
    const char16_t* text;
    WindowSpec expected;
};

TEST(WindowSpec, SplitsTitleActionsAndTimeOut) {
    // Per the cases, a spec with no action words gets Activate by default, and a trailing number
    // becomes the time-out. Action words ignore case and inner spaces, so " m a x " is Maximize,
    // and quotes let the title hold a comma. An unknown or empty item empties the action list
    // without the default. A lone number is a title, a title keeps its spaces, "x5" is no
    // time-out, a negative time-out becomes 0, and empty text gives an empty title with no
    // actions.
    const SpecCase cases[] = {
        {u"Orders", {u"Orders"_s, {Action::Activate}, std::nullopt}},
        {u"Orders,5", {u"Orders"_s, {Action::Activate}, 5}},
        {u"Orders,MIN", {u"Orders"_s, {Action::Minimize}, std::nullopt}},
        {u"Orders, m a x ,min,Close,activate,10",
         {u"Orders"_s, {Action::Maximize, Action::Minimize, Action::Close, Action::Activate}, 10}},
        {u"\"Orders, Production\",MAX",
         {u"Orders, Production"_s, {Action::Maximize}, std::nullopt}},
        {u"\"Orders, Production\"", {u"Orders, Production"_s, {Action::Activate}, std::nullopt}},
        {u"Orders,foo", {u"Orders"_s, {}, std::nullopt}},
        {u"Orders,,5", {u"Orders"_s, {}, 5}},
        {u"5", {u"5"_s, {Action::Activate}, std::nullopt}},
        {u" Orders ,x5", {u" Orders "_s, {}, std::nullopt}},
        {u"Orders,-3", {u"Orders"_s, {Action::Activate}, 0}},
        {u"", {u""_s, {}, std::nullopt}},
    };
    for (const auto& c : cases) {
        const WindowSpec spec = ParseWindowSpec(QString::fromUtf16(c.text));
        EXPECT_EQ(spec.title, c.expected.title) << QString::fromUtf16(c.text).toStdString();
        EXPECT_EQ(spec.actions, c.expected.actions) << QString::fromUtf16(c.text).toStdString();
        EXPECT_EQ(spec.timeoutSeconds, c.expected.timeoutSeconds)
            << QString::fromUtf16(c.text).toStdString();
    }
}

// The caption starts as "Loading", the value the tests expect to see restored after each wait. A
// bring-to-front is logged as "(front)" and a notice as "caption: text", so the order of steps can
// be checked.
class RecordingUi final : public WindowControlUi {
public:
    bool visible = true;
    QString caption = u"Loading"_s;
    QStringList shown; // every caption set, and the notices
    bool ProgressVisible() const override { return visible; }
    QString ProgressCaption() const override { return caption; }
    void SetProgressCaption(const QString& c) override {
        caption = c;
        shown.append(c);
    }
    QPoint ProgressLockPoint() const override { return {320, 110}; }
    void BringProgramToFront() override { shown.append(u"(front)"_s); }
    void ShowNotice(const QString& c, const QString& text) override {
        shown.append(c + u": "_s + text);
    }
};

// Members are built in declaration order, so the clock exists before the desktop and waiter that
// use it, and the ui exists before the control that takes its address.
struct WindowControlFixture : ::testing::Test {
    FakeClock clock;
    MemoryDesktop desktop{&clock};
    bool stop = false;
    // The waiter gives up as soon as the test sets stop.
    Waiter waiter{clock, [this] {
                      return stop;
                  }};
    RecordingUi ui;
    WindowControl control{desktop, waiter, &ui};

    QString Actions() const { return desktop.actions().join(u" | "_s); }
};

// An exact title match, ignoring case, is chosen over a prefix match that lies above it.
// Activation is logged as foreground followed by raise.
TEST_F(WindowControlFixture, AnExactTitleWinsOverAPrefixAboveIt) {
    const WindowId exact = desktop.AddWindow(u"Orders"_s);
    desktop.AddWindow(u"Orders - Production"_s); // on top
    ASSERT_TRUE(control.ActivateTargetWindow(u"orders"_s, false));
    EXPECT_EQ(desktop.ForegroundWindow(), exact);
    EXPECT_EQ(Actions(), u"foreground %1 | raise %1"_s.arg(exact));
}

// A prefix match is found on the first look, so the clock never moves.
TEST_F(WindowControlFixture, APrefixFindsTheWindowWhenNoTitleIsExact) {
    desktop.AddWindow(u"Invoices"_s);
    const WindowId prod = desktop.AddWindow(u"Orders - Production"_s);
    ASSERT_TRUE(control.ActivateTargetWindow(u"ORDERS"_s, false));
    EXPECT_EQ(desktop.ForegroundWindow(), prod);
    EXPECT_EQ(clock.NowMs(), 0);
}

// The hidden "Orders" cannot match, and ",0" has an empty title; the zero time-outs end both
// searches without a retry.
TEST_F(WindowControlFixture, HiddenWindowsAndEmptyTitlesAreNeverTargets) {
    desktop.AddWindow(u"Orders"_s, {}, false);
    desktop.AddWindow(u"Anything"_s);
    EXPECT_FALSE(control.ActivateTargetWindow(u"Orders,0"_s, false));
    EXPECT_FALSE(control.ActivateTargetWindow(u",0"_s, false));
    EXPECT_TRUE(desktop.actions().isEmpty());
}

// The spec's 5 seconds override the 10 set beforehand. Without one in the spec, the latest
// change-window time-out, 2 seconds, is used. The 100 ms slack allows for the last retry step.
TEST_F(WindowControlFixture, TheSpecificationsTimeOutReplacesTheChangeWindowTimeOut) {
    control.SetChangeWindowTimeout(10);
    EXPECT_FALSE(control.ActivateTargetWindow(u"Missing,5"_s, false));
    EXPECT_GE(clock.NowMs(), 5000);
    EXPECT_LT(clock.NowMs(), 5100);

    const qint64 start = clock.NowMs();
    control.SetChangeWindowTimeout(2);
    EXPECT_FALSE(control.ActivateTargetWindow(u"Missing"_s, false));
    EXPECT_GE(clock.NowMs() - start, 2000);
    EXPECT_LT(clock.NowMs() - start, 2100);
}

// The window appears at 350 ms and is found at 400 ms, on the next retry.
TEST_F(WindowControlFixture, AWindowThatAppearsLaterIsFoundAtTheNextRetry) {
    WindowId late = 0;
    clock.At(350, [&] { late = desktop.AddWindow(u"Orders"_s); });
    ASSERT_TRUE(control.ActivateTargetWindow(u"Orders"_s, false));
    EXPECT_EQ(desktop.ForegroundWindow(), late);
    EXPECT_EQ(clock.NowMs(), 400);
}

// A stop at 250 ms ends a 60-second search by 300 ms and reports the window as not found.
TEST_F(WindowControlFixture, AStopEndsTheSearchAsNotFound) {
    clock.At(250, [&] { stop = true; });
    EXPECT_FALSE(control.ActivateTargetWindow(u"Missing,60"_s, false));
    EXPECT_LE(clock.NowMs(), 300);
}

// MIN alone minimises without activating. The listed actions run in the order given, and activate
// logs as foreground plus raise.
TEST_F(WindowControlFixture, ActionsRunInTheirOrderAndMinDoesNotActivate) {
    const WindowId w = desktop.AddWindow(u"Orders"_s);
    ASSERT_TRUE(control.ActivateTargetWindow(u"Orders,MIN"_s, false));
    EXPECT_EQ(Actions(), u"minimize %1"_s.arg(w));
    desktop.ClearActions();
    ASSERT_TRUE(control.ActivateTargetWindow(u"Orders,max,activate,close"_s, false));
    EXPECT_EQ(Actions(), u"maximize %1 | foreground %1 | raise %1 | close %1"_s.arg(w));
}

// Restore comes before foreground. The window is not Java, so nothing is brought to the front.
TEST_F(WindowControlFixture, AMinimisedWindowIsRestoredFirst) {
    const WindowId w = desktop.AddWindow(u"Orders"_s);
    desktop.SetMinimized(w, true);
    ASSERT_TRUE(control.ActivateTargetWindow(u"Orders"_s, true));
    EXPECT_EQ(Actions(), u"restore %1 | foreground %1 | raise %1"_s.arg(w));
    EXPECT_FALSE(ui.shown.contains(u"(front)"_s)); // not Java: no notice
}

// With the second argument true and a minimised Java window, the caption changes to the waiting
// text, the program comes to the front, a notice is shown, and the caption goes back to "Loading".
TEST_F(WindowControlFixture, ARestoredJavaWindowAtLoadStartAsksTheUserToCheckTheField) {
    const WindowId w = desktop.AddWindow(u"Oracle Applications"_s);
    desktop.SetJava(w, true);
    desktop.SetMinimized(w, true);
    ASSERT_TRUE(control.ActivateTargetWindow(u"Oracle"_s, true));
    EXPECT_EQ(ui.shown,
              QStringList({u"Waiting for window..."_s, u"(front)"_s,
                           u"Quorvane: "_s + WindowControl::JavaRestoredMessage(), u"Loading"_s}));
    EXPECT_TRUE(WindowControl::JavaRestoredMessage().startsWith(
        u"The target window was minimised. Quorvane has restored it but now:\n\n1) Switch"_s));
    EXPECT_EQ(ui.caption, u"Loading"_s);

    // At a later *CW, or when the window was not minimised, nothing is asked.
    ui.shown.clear();
    // The false call restores the window without a notice, so the following true call finds it no
    // longer minimised and asks nothing.
    desktop.SetMinimized(w, true);
    ASSERT_TRUE(control.ActivateTargetWindow(u"Oracle"_s, false));
    ASSERT_TRUE(control.ActivateTargetWindow(u"Oracle"_s, true));
    EXPECT_FALSE(ui.shown.contains(u"(front)"_s));
}

// When the window refuses the focus, the raise step is skipped, but the call still succeeds.
TEST_F(WindowControlFixture, AWindowThatRefusesTheFocusIsNotRaised) {
    const WindowId w = desktop.AddWindow(u"Orders"_s);
    desktop.RefuseFocus(w);
    EXPECT_TRUE(control.ActivateTargetWindow(u"Orders"_s, false));
    EXPECT_EQ(Actions(), u"foreground %1"_s.arg(w));
}

// An empty spec fails before any wait, and the caption it may have changed is back to "Loading".
TEST_F(WindowControlFixture, AnEmptySpecificationFailsAtOnceAndRestoresTheCaption) {
    desktop.AddWindow(u"Orders"_s);
    EXPECT_FALSE(control.ActivateTargetWindow(QString(), false));
    EXPECT_EQ(clock.NowMs(), 0);
    EXPECT_EQ(ui.caption, u"Loading"_s);
}

// With the progress window hidden, no caption is set, so the log stays empty.
TEST_F(WindowControlFixture, TheCaptionIsLeftAloneWhenTheProgressWindowIsHidden) {
    ui.visible = false;
    desktop.AddWindow(u"Orders"_s);
    EXPECT_TRUE(control.ActivateTargetWindow(u"Orders"_s, false));
    EXPECT_TRUE(ui.shown.isEmpty());
}

// The plain wait cursor lasts until 30 ms, and the 250 ms delay that follows ends the wait at 280
// ms. The caption shows the hourglass text during the wait and is then restored.
TEST_F(WindowControlFixture, TheHourglassWaitLastsWhileThePlainWaitCursorShowsThenTheDelay) {
    control.SetHourglassDelay(250);
    desktop.SetCursorShape(CursorShape::Wait);
    clock.At(30, [&] { desktop.SetCursorShape(CursorShape::Other); });
    EXPECT_TRUE(control.WaitWhileHourglass());
    EXPECT_EQ(clock.NowMs(), 280);
    EXPECT_EQ(ui.shown, QStringList({u"Waiting on hourglass"_s, u"Loading"_s}));
}

// The Busy shape, the arrow with hourglass, is not waited on at all.
TEST_F(WindowControlFixture, TheArrowWithHourglassDoesNotWait) {
    desktop.SetCursorShape(CursorShape::Busy);
    EXPECT_TRUE(control.WaitWhileHourglass());
    EXPECT_EQ(clock.NowMs(), 0);
    EXPECT_TRUE(ui.shown.isEmpty());
}

// A stop at 40 ms returns false straight away, skips the delay and still restores the caption.
TEST_F(WindowControlFixture, AStopEndsTheHourglassWaitWithoutTheDelay) {
    desktop.SetCursorShape(CursorShape::Wait);
    clock.At(40, [&] { stop = true; });
    EXPECT_FALSE(control.WaitWhileHourglass());
    EXPECT_EQ(clock.NowMs(), 40);
    EXPECT_EQ(ui.caption, u"Loading"_s);
}

// Untitled windows, hidden windows, windows of the program's own process, the title passed in and
// the bare lowercase program name are all dropped. The rest come back as Invoices then Orders,
// although Orders was added first.
TEST_F(WindowControlFixture, TheWindowListLeavesOutTheProgramsOwnAndUntitledWindows) {
    desktop.AddWindow(u"Orders"_s);
    desktop.AddWindow(u""_s);
    desktop.AddWindow(u"Hidden"_s, {}, false);
    desktop.AddWindow(u"Quorvane C:/loads/a.qvn"_s);
    desktop.AddWindow(u"quorvane"_s);
    const WindowId progress = desktop.AddWindow(u"Loading"_s);
    desktop.SetOwnProcess(progress, true);
    desktop.AddWindow(u"Invoices"_s);
    EXPECT_EQ(control.ListTopLevelWindows(u"Quorvane C:/loads/a.qvn"_s),
              QStringList({u"Invoices"_s, u"Orders"_s}));
}

// Only a Java window in the foreground counts. LockMouse locks at the ui's ProgressLockPoint,
// 320,110, and unlocking takes no point.
TEST_F(WindowControlFixture, JavaForegroundAndMouseLock) {
    const WindowId java = desktop.AddWindow(u"Forms"_s);
    desktop.SetJava(java, true);
    desktop.AddWindow(u"Editor"_s);
    EXPECT_FALSE(control.IsJavaForeground());
    desktop.SetForeground(java);
    EXPECT_TRUE(control.IsJavaForeground());

    control.LockMouse(true);
    control.LockMouse(false);
    EXPECT_EQ(Actions(), u"lock 320,110 | unlock"_s);
}

} // namespace
} // namespace qv
