#pragma once

#include "XServer.h"
#include "platform/HookCounters.h"
#include "platform/Waiter.h"
#include "platform/x11/X11Desktop.h"

#include <QDeadlineTimer>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>

namespace qv::test {

// A private X server, without or with a window manager (the test's parameter), and the desktop
// on it, with the waits the end-to-end tests share.
class DesktopFixture : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        QString error;
        server = XServer::Start(GetParam(), &error);
        ASSERT_TRUE(server) << error.toStdString();
        desktop = X11Desktop::Open(server->display());
        ASSERT_TRUE(desktop);
    }

    // The visible top-level window with this title; 0 when none shows up in time.
    WindowId WaitForWindow(const QString& title, int timeoutMs = 20000) {
        QDeadlineTimer deadline(timeoutMs);
        do {
            for (const WindowInfo& w : desktop->TopLevelWindows()) {
                if (w.title == title && w.visible) {
                    return w.id;
                }
            }
            QThread::msleep(10);
        } while (!deadline.hasExpired());
        return 0;
    }

    // Whether the program says it has the keyboard focus.
    static bool IsActive(Target& form) {
        form.Send("active");
        return form.WaitForLine("active") == "active 1";
    }

    // A program takes keys only once it has handled the focus it was given.
    static bool WaitUntilActive(Target& form, int timeoutMs = 15000) {
        QDeadlineTimer deadline(timeoutMs);
        while (!IsActive(form)) {
            if (deadline.hasExpired()) {
                return false;
            }
            QThread::msleep(10);
        }
        return true;
    }

    std::unique_ptr<XServer> server;
    std::unique_ptr<X11Desktop> desktop;
    SystemClock clock;
    HookCounters counters;
    Waiter waiter{clock, [this] {
                      return counters.stopRequested();
                  }};
};

// The name of a test's parameter: with or without a window manager.
inline std::string WindowManagerName(const ::testing::TestParamInfo<bool>& param) {
    return param.param ? "WithWindowManager" : "WithoutWindowManager";
}

} // namespace qv::test
