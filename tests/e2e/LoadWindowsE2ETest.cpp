// The progress window of a load on a real X server: it shows and counts while the target
// application keeps the keyboard, without and with a window manager.
#include "DesktopFixture.h"
#include "macro/KeySender.h"
#include "macro/WindowControl.h"
#include "platform/HookCounters.h"
#include "platform/x11/X11Desktop.h"

#include <QDeadlineTimer>
#include <QThread>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace qv {
namespace {

using test::Target;
using test::XServer;

class LoadWindowsE2E : public test::DesktopFixture {};

TEST_P(LoadWindowsE2E, ProgressWindowLeavesTheKeyboardWithTheTarget) {
    Target form(*server, QStringLiteral(QV_TEST_FORM), {u"--title"_s, u"QV Target"_s});
    ASSERT_TRUE(form.started());
    ASSERT_FALSE(form.WaitForLine("ready").isEmpty());
    const WindowId target = WaitForWindow(u"QV Target"_s);
    ASSERT_NE(target, 0u);
    WindowControl control(*desktop, waiter, nullptr);
    ASSERT_TRUE(control.ActivateTargetWindow(u"QV Target"_s, true));
    ASSERT_TRUE(WaitUntilActive(form));

    Target probe(*server, QStringLiteral(QV_LOAD_WINDOWS_PROBE), {});
    ASSERT_TRUE(probe.started());
    ASSERT_FALSE(probe.WaitForLine("ready").isEmpty());
    probe.Send("show");
    ASSERT_FALSE(probe.WaitForLine("shown").isEmpty());
    ASSERT_NE(WaitForWindow(u"Quorvane: Esc to stop load"_s), 0u);
    probe.Send("rows 3");
    EXPECT_EQ(probe.WaitForLine("rows"), "rows 3/10");
    // Give a window manager the time it would take to move the focus.
    QThread::msleep(300);

    EXPECT_EQ(desktop->ForegroundWindow(), target);
    EXPECT_TRUE(IsActive(form));
    KeySender sender(*desktop, waiter, &counters);
    sender.SetHoldTimes({0, 0});
    EXPECT_FALSE(sender.SendKeys(u"typed while shown"_s, false).stopped);
    const QMap<QString, QString> fields =
        form.FieldsOnceEqual({{u"first"_s, u"typed while shown"_s}});
    SCOPED_TRACE(form.Transcript().toStdString());
    EXPECT_EQ(fields.value(u"first"_s), u"typed while shown"_s);

    probe.Send("hide");
    EXPECT_FALSE(probe.WaitForLine("hidden").isEmpty());
    EXPECT_TRUE(IsActive(form));
}

std::string WindowManagerName(const ::testing::TestParamInfo<bool>& info) {
    return info.param ? "WithWindowManager" : "WithoutWindowManager";
}

INSTANTIATE_TEST_SUITE_P(X11, LoadWindowsE2E, ::testing::Values(false, true), WindowManagerName);

} // namespace
} // namespace qv
