#pragma once

#include "FakeLoadHost.h"
#include "ScriptHostFixture.h"
#include "ScriptedScope.h"
#include "macro/LoadRun.h"
#include "macro/LoadSetup.h"
#include "platform/memory/FakeClock.h"
#include "platform/memory/MemoryClipboard.h"
#include "platform/memory/MemoryDesktop.h"
#include "platform/memory/MemoryHooks.h"

#include <QTimer>

namespace qv::test {

// A real script beside a load into the in-memory window "Orders" with a fake clock: every delay
// 0, cells pasted; what the load pastes is kept in `pasted`.
class ScriptLoadFixture : public ScriptHostTest {
protected:
    void SetUp() override {
        ScriptHostTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        load.targetWindow = QStringLiteral("Orders");
        load.commandGroup = QStringLiteral("Generic Window");
        load.delays.cellDelay = 0;
        load.delays.formDelay = 0;
        load.delays.keyHold = 0;
        load.delays.systemHold = 0;
        load.delays.hourGlass = 0;
        load.options.enableMacro = true;
        load.options.autoTab = false;
        load.options.pasteLoad = true;
        desktop.SetForeground(desktop.AddWindow(QStringLiteral("Orders")));
        counters.Attach(hooks);
        desktop.SetInputListener([this](const QString& action) {
            if (action == u"down key:V") {
                pasted << clipboard.text();
            }
        });
    }

    // Start Load with the script as the load's script host; a load that does not end within
    // half a minute stops the script and fails the test.
    LoadReport StartLoad() {
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, &host, [this] {
            ADD_FAILURE() << "the load did not end";
            host.Stop();
        });
        guard.start(30000);
        LoadRunner runner(load, LoadEnvironment{desktop, clipboard, counters, clock, &hooks,
                                                nullptr, &host, nullptr});
        runner.Prepare();
        return qv::StartLoad(runner, loadHost, scope);
    }

    FakeClock clock;
    MemoryDesktop desktop{&clock};
    MemoryClipboard clipboard;
    MemoryHooks hooks;
    HookCounters counters;
    FakeLoadHost loadHost;
    ScriptedScope scope;
    QStringList pasted;
};

} // namespace qv::test
