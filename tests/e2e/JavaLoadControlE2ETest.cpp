// A load with Load Control into a real Swing form on a real X server, without and with a window
// manager: the Java monitor counts what the desktop sends, so every cell ends on its count, and
// every value arrives in its field in order.
#include "DesktopFixture.h"
#include "Eventually.h"
#include "QuietLoad.h"
#include "loadfile/LoadDocument.h"
#include "macro/LoadRun.h"
#include "platform/memory/MemoryClipboard.h"
#include "platform/x11/X11Hooks.h"

#include <QUrl>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

inline void PrintTo(const QString& text, std::ostream* os) {
    *os << text.toStdString();
}
inline void PrintTo(const QStringList& list, std::ostream* os) {
    *os << '{' << list.join(u" | ").toStdString() << '}';
}

namespace qv {
namespace {

using test::Eventually;
using test::Target;

class JavaLoadControlE2E : public test::DesktopFixture {};

#ifdef QV_SWING_CLASSES
TEST_P(JavaLoadControlE2E, EveryTypedValueReachesItsFieldAndEachCellEndsOnItsCount) {
    const QString title = u"QV Swing Load"_s;
    Target swing(*server, QStringLiteral(QV_JAVA),
                 {u"-cp"_s, QStringLiteral(QV_SWING_CLASSES), u"SwingForm"_s, u"--title"_s, title});
    ASSERT_TRUE(swing.started());
    ASSERT_FALSE(swing.WaitForLine("ready", 30000).isEmpty());
    const WindowId java = WaitForWindow(title);
    ASSERT_NE(java, 0u);
    // The desktop can tell when the program has handled its input (else the load would fall
    // back on a fixed settling time).
    EXPECT_TRUE(Eventually([&] { return desktop->JavaInputHandled(java) == true; }));

    LoadDocument load(test::QuietLoadDefaults(u"^s"_s));
    test::PrepareQuietLoad(load, title);
    // Typed, each value followed by Tab: the key a Java form moves its focus on.
    load.options.pasteLoad = false;
    constexpr int kRows = 12;
    QStringList expected;
    for (int r = 1; r <= kRows; ++r) {
        // Upper case (Shift added by the desktop), a character the keymap lacks, a blank.
        const QStringList values{u"Row %1 Müller"_s.arg(r), u"Qty %1"_s.arg(r * 3),
                                 u"Ref-%1 €"_s.arg(r * 7)};
        for (int c = 0; c < values.size(); ++c) {
            load.main().SetCells(c + 1, r, values[c] + u"{TAB}"_s);
        }
        load.main().SetCells(4, r, u"*SAVE"_s);
        expected << values.join(u'|');
    }

    X11Hooks hooks(server->display());
    counters.Attach(hooks);
    MemoryClipboard clipboard;
    LoadRunner runner(load, LoadEnvironment{*desktop, clipboard, counters, clock, &hooks});
    runner.Prepare();
    runner.SetLoadControl(true);
    ASSERT_TRUE(runner.windowControl().ActivateTargetWindow(title, true));
    ASSERT_TRUE(WaitUntilActive(swing));
    ASSERT_TRUE(runner.windowControl().IsJavaForeground());
    ASSERT_TRUE(hooks.Start(InputHooks::Hook::JavaMonitor).ok);
    ASSERT_TRUE(hooks.Start(InputHooks::Hook::KeyMonitor).ok);
    QString error;
    EXPECT_EQ(runner.RunLoad(LoadDocument::Main, 1, kRows, 1, 4, error), LoadResult::Completed)
        << error.toStdString();

    QStringList saved;
    for (int r = 0; r < kRows; ++r) {
        const QByteArray line = swing.WaitForLine("saved", 10000);
        if (line.isEmpty()) {
            break;
        }
        QStringList values;
        for (const QByteArray& part : line.split(' ').mid(1)) {
            values << QUrl::fromPercentEncoding(part);
        }
        saved << values.join(u'|');
    }
    EXPECT_EQ(saved, expected) << swing.Transcript().toStdString();
    // The monitor saw exactly what the desktop sent: no cell fell back on the quiet rule.
    EXPECT_EQ(runner.javaCellWaits().onCount, kRows * 4);
    EXPECT_EQ(runner.javaCellWaits().onQuiet, 0);
    swing.Send("quit");
}
#endif

INSTANTIATE_TEST_SUITE_P(X11, JavaLoadControlE2E, ::testing::Values(false, true),
                         test::WindowManagerName);

} // namespace
} // namespace qv
