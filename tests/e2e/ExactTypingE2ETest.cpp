// Exact typing on a real X server: characters the layout lacks into a Swing editor that works on
// every key (through `quorvane -AUTO`, with and without Load Control), held keys that must not
// repeat, keys left down by a run that is killed, shortcuts on layouts without Latin letters, and
// two programs binding spare keycodes on one display.
#include "AutomaticRunProcess.h"
#include "DesktopFixture.h"
#include "Eventually.h"
#include "ShippedLoad.h"
#include "TestEnvironment.h"
#include "loadfile/LoadFile.h"
#include "macro/KeySender.h"
#include "macro/WindowControl.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/XcbReply.h"
#include "platform/x11/XcbXkb.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QThread>
#include <QUrl>
#include <array>
#include <csignal>
#include <cstdlib>
#include <gtest/gtest.h>
#include <xcb/xtest.h>

using namespace Qt::StringLiterals;

inline void PrintTo(const QString& text, std::ostream* os) {
    *os << text.toStdString();
}

namespace qv {
namespace {

using x11::Reply;

using test::Eventually;
using test::RunResult;
using test::Target;
using test::XServer;

const QString kQuorvane = QStringLiteral(QV_QUORVANE);
const QString kForm = QStringLiteral(QV_TEST_FORM);

// The server's auto-repeat, global and per key.
struct RepeatState {
    bool global = false;
    std::array<quint8, 32> keys{};
    bool operator==(const RepeatState&) const = default;
};

RepeatState ReadRepeat(x11::Connection& c) {
    RepeatState state;
    const Reply<xcb_get_keyboard_control_reply_t> control(
        xcb_get_keyboard_control_reply(c.get(), xcb_get_keyboard_control(c.get()), nullptr));
    if (control) {
        state.global = control->global_auto_repeat != 0;
        std::copy(std::begin(control->auto_repeats), std::end(control->auto_repeats),
                  state.keys.begin());
    }
    return state;
}

// The keycodes the server holds down.
std::vector<int> KeysDown(x11::Connection& c) {
    std::vector<int> down;
    const Reply<xcb_query_keymap_reply_t> keymap(
        xcb_query_keymap_reply(c.get(), xcb_query_keymap(c.get()), nullptr));
    for (int kc = 0; keymap && kc < 256; ++kc) {
        if ((keymap->keys[kc / 8] & (1u << (kc % 8))) != 0) {
            down.push_back(kc);
        }
    }
    return down;
}

class ExactTypingE2E : public test::DesktopFixture {
protected:
    void SetUp() override {
        DesktopFixture::SetUp();
        x = x11::Connection::Open(server->display());
        ASSERT_TRUE(x);
        folder = test::MakeTempFolder(u"typing"_s);
    }

    std::unique_ptr<Target> StartForm(const QString& title) {
        auto form = std::make_unique<Target>(*server, kForm, QStringList{u"--title"_s, title});
        EXPECT_TRUE(form->started());
        EXPECT_FALSE(form->WaitForLine("ready").isEmpty());
        EXPECT_NE(WaitForWindow(title), 0u);
        return form;
    }

#ifdef QV_JAVA
    std::unique_ptr<Target> StartJava(const QString& mainClass, const QString& title) {
        auto java = std::make_unique<Target>(*server, QStringLiteral(QV_JAVA),
                                             QStringList{u"-cp"_s, QStringLiteral(QV_SWING_CLASSES),
                                                         mainClass, u"--title"_s, title});
        EXPECT_TRUE(java->started());
        EXPECT_FALSE(java->WaitForLine("ready", 30000).isEmpty());
        EXPECT_NE(WaitForWindow(title, 30000), 0u);
        return java;
    }
#endif

    // An XKB LockGroup request, as a layout switch key makes it.
    void LockGroup(quint8 group) {
        xcb_xkb_use_extension_reply_t* xkb =
            xcb_xkb_use_extension_reply(x->get(), xcb_xkb_use_extension(x->get(), 1, 0), nullptr);
        std::free(xkb);
        xcb_xkb_latch_lock_state(x->get(), XCB_XKB_ID_USE_CORE_KBD, 0, 0, 1, group, 0, 0, 0);
        x->Sync();
    }

    QString Save(LoadDocument& load, const QString& name) {
        const QString path = folder + u'/' + name;
        EXPECT_TRUE(SaveLoadFile(load, path, false).saved);
        return path;
    }

    std::unique_ptr<x11::Connection> x;
    QString folder;
};

// A line of every character class: the layout's own letters and symbols, accented letters,
// letters of other scripts, CJK and symbols; the characters outside ASCII are many and
// distinct, so that the spare keycodes are rebound again and again.
QString MixedLine(int row) {
    static const QString others =
        u"ŁódźKrakówŻółćĘąŚńÅÆØåæøßÜüÖöÄäÉéÈèÊêÇçÑñŒœĞğŞşİı"
        u"ΑβγΔεζηΘικλμΞοπρΣτυΦχψΩАбвГдеЖзийКлмНопРстУфхЦчшЩъыЬэюЯ"
        u"日本語中文字漢韓국어한글你好世界東京大阪€£¥©®°±²³µ¶·¼½¾×÷–—‘’“”…‰₹₩"_s;
    QString line = u"row %1 "_s.arg(row, 3, 10, QLatin1Char('0'));
    for (int i = 0; i < 16; ++i) {
        line += others[(row * 16 + i) % others.size()];
        if (i % 4 == 3) {
            line += u' ';
        }
    }
    return line + u"end"_s;
}

qsizetype NonAscii(const QString& text) {
    return std::count_if(text.begin(), text.end(), [](QChar c) { return c.unicode() > 0x7f; });
}

#ifdef QV_JAVA
// The parameter turns Load Control on, and with it the window manager.
class JavaEditorE2E : public ExactTypingE2E {};

// Without Load Control nothing paces the keys: the editor falls behind by hundreds of keys, and a
// spare keycode rebound before it has read the last press of the old binding would type the new
// character in its place, or nothing.
TEST_P(JavaEditorE2E, EveryCharacterTheLayoutLacksArrivesInTheEditorAtZeroDelays) {
    const bool loadControl = GetParam();
    auto editor = StartJava(u"SwingEditor"_s, u"QV Editor"_s);
    auto load = test::NewShippedLoad(u"QV Editor"_s, false);
    load->options.pasteLoad = false;
    load->runLoad.loadControl = loadControl;
    load->delays.dataDelay = 0;
    constexpr int kRows = 50;
    QStringList lines;
    for (int r = 1; r <= kRows; ++r) {
        lines << MixedLine(r);
        load->main().SetCells(1, r, lines.last() + u"{ENTER}"_s);
    }
    const QString expected = lines.join(u'\n') + u'\n';
    ASSERT_GE(NonAscii(expected), 600);

    auto run = test::StartAutomaticRun(*server, kQuorvane, Save(*load, u"editor.qvn"_s));
    const RunResult result = test::FinishAutomaticRun(*run, 240000);
    EXPECT_EQ(result.exitCode, 0) << result.report.toStdString();
    // The editor may still be working through its keys when the run ends.
    QString text;
    EXPECT_TRUE(Eventually(
        [&] {
            editor->Send("dump");
            const QByteArray line = editor->WaitForLine("text");
            text = QUrl::fromPercentEncoding(line.mid(5));
            return text == expected;
        },
        30000));
    EXPECT_EQ(text, expected) << result.report.toStdString();
}

INSTANTIATE_TEST_SUITE_P(X11, JavaEditorE2E, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& param) {
                             return std::string(param.param ? "WithLoadControlAndWindowManager"
                                                            : "WithoutLoadControlOrWindowManager");
                         });
#endif

// A key held longer than the server's repeat delay (660 ms) types one character, and the
// server's repeat settings are what they were.
TEST_P(ExactTypingE2E, AKeyHeldLongerThanTheRepeatDelayTypesOnce) {
    auto form = StartForm(u"QV Hold"_s);
    WindowControl control(*desktop, waiter, nullptr);
    ASSERT_TRUE(control.ActivateTargetWindow(u"QV Hold"_s, true));
    ASSERT_TRUE(WaitUntilActive(*form));
    const RepeatState before = ReadRepeat(*x);
    ASSERT_TRUE(before.global) << "the test server does not repeat keys at all";
    KeySender sender(*desktop, waiter, &counters);
    sender.SetHoldTimes({1000, 0});
    // A layout key, a key the layout lacks, and a shifted letter.
    sender.SendKeys(u"Åse"_s, false);
    EXPECT_EQ(form->FieldsOnceEqual({{u"first"_s, u"Åse"_s}}, 5000).value(u"first"_s), u"Åse"_s);
    QThread::msleep(800); // a repeat would show by now
    EXPECT_EQ(form->Fields().value(u"first"_s), u"Åse"_s);
    EXPECT_EQ(ReadRepeat(*x), before);
    EXPECT_TRUE(KeysDown(*x).empty());
}

// `kill -TERM` of an automatic run while it holds a key: the key goes up, nothing repeats, the run
// reports the stop and exits with the status of a stopped load. Even SIGKILL, which nothing can
// catch, leaves at most the one character of the key it held.
TEST_P(ExactTypingE2E, ARunEndedBySignalsLeavesNoKeyDownAndNoRepeats) {
    for (const int signal : {SIGTERM, SIGINT, SIGHUP, SIGKILL}) {
        SCOPED_TRACE(signal);
        auto form = StartForm(u"QV Killed"_s);
        const RepeatState before = ReadRepeat(*x);
        auto load = test::NewShippedLoad(u"QV Killed"_s, false);
        load->options.pasteLoad = false;
        load->delays.keyHold = 4000;
        load->main().SetCells(1, 1, u"row-01"_s);
        load->main().SetCells(1, 2, u"row-02"_s);
        auto run = test::StartAutomaticRun(*server, kQuorvane, Save(*load, u"killed.qvn"_s));
        // The first key is down (and held for seconds) once the form shows it.
        ASSERT_TRUE(Eventually([&] { return form->Fields().value(u"first"_s) == u"r"_s; }, 30000))
            << form->Fields().value(u"first"_s).toStdString();
        ::kill(static_cast<pid_t>(run->processId()), signal);
        const RunResult result = test::FinishAutomaticRun(*run, 30000);
        if (signal != SIGKILL) {
            EXPECT_EQ(result.exitCode, 1) << result.report.toStdString();
            EXPECT_TRUE(result.report.contains(u"signal asked the program to end"_s))
                << result.report.toStdString();
            EXPECT_TRUE(result.report.contains(u"Load stopped at user request"_s))
                << result.report.toStdString();
            EXPECT_TRUE(KeysDown(*x).empty());
            EXPECT_EQ(ReadRepeat(*x), before);
        }
        QThread::msleep(1500); // longer than the repeat delay and many repeats
        EXPECT_EQ(form->Fields().value(u"first"_s), u"r"_s);
        // What SIGKILL left down, the test releases.
        for (const int keycode : KeysDown(*x)) {
            xcb_test_fake_input(x->get(), XCB_KEY_RELEASE, static_cast<uint8_t>(keycode),
                                XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        }
        x->Sync();
        form->Send("quit");
        form.reset();
        QThread::msleep(200);
    }
}

// Ctrl and Alt shortcuts on layouts without Latin letters, and on a two-group keymap whose
// second group is active: the shortcut reaches the program, and the plain text typed beside it
// arrives exactly.
struct LayoutCase {
    const char* layouts;
    quint8 group;
};

TEST_P(ExactTypingE2E, ShortcutsReachQtAndSwingOnLayoutsWithoutLatinLetters) {
    const LayoutCase cases[] = {{"us", 0}, {"ru", 0}, {"gr", 0}, {"il", 0}, {"us,ru", 1}};
    auto form = StartForm(u"QV Shortcuts"_s);
#ifdef QV_JAVA
    auto swing = StartJava(u"SwingForm"_s, u"QV Swing Shortcuts"_s);
    // A frame shown without a window manager may take the focus itself a moment later: let it
    // settle before the form is given the focus.
    WaitUntilActive(*swing, 3000);
#endif
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.layouts);
        ASSERT_TRUE(server->SetKeyboardLayout(QString::fromLatin1(c.layouts)));
        LockGroup(c.group);
        // A desktop opened under the layout, as a load opens it.
        auto typing = X11Desktop::Open(server->display());
        ASSERT_TRUE(typing);
        WindowControl control(*typing, waiter, nullptr);
        KeySender sender(*typing, waiter, &counters);
        sender.SetHoldTimes({0, 0});

        ASSERT_TRUE(control.ActivateTargetWindow(u"QV Shortcuts"_s, true));
        ASSERT_TRUE(WaitUntilActive(*form));
        form->Send("clear");
        ASSERT_EQ(form->WaitForLine("ok"), "ok");
        sender.SendKeys(u"Привет abc^s"_s, false);
        EXPECT_EQ(form->WaitForLine("shortcut"), "shortcut Ctrl+S")
            << form->Transcript().toStdString();
        sender.SendKeys(u"%f"_s, false);
        EXPECT_EQ(form->WaitForLine("shortcut"), "shortcut Alt+F")
            << form->Transcript().toStdString();
        EXPECT_EQ(form->FieldsOnceEqual({{u"first"_s, u"Привет abc"_s}}).value(u"first"_s),
                  u"Привет abc"_s);

#ifdef QV_JAVA
        ASSERT_TRUE(control.ActivateTargetWindow(u"QV Swing Shortcuts"_s, true));
        ASSERT_TRUE(WaitUntilActive(*swing));
        sender.SendKeys(u"Шалом xyz^s"_s, false);
        const QByteArray saved = swing->WaitForLine("saved", 10000);
        EXPECT_EQ(QUrl::fromPercentEncoding(saved.split(' ').value(1)), u"Шалом xyz"_s)
            << swing->Transcript().toStdString();
#endif
        typing.reset();
        EXPECT_TRUE(KeysDown(*x).empty());
    }
    ASSERT_TRUE(server->SetKeyboardLayout(u"us"_s));
}

// Characters a layout gives with AltGr (a German keyboard's @, € and µ) are typed as themselves,
// in the default mode and in legacy mode alike, and so is the text beside them.
TEST_P(ExactTypingE2E, AltGrCharactersOfTheLayoutAreTypedInEveryMode) {
    ASSERT_TRUE(server->SetKeyboardLayout(u"de"_s));
    auto form = StartForm(u"QV AltGr"_s);
    auto typing = X11Desktop::Open(server->display());
    ASSERT_TRUE(typing);
    WindowControl control(*typing, waiter, nullptr);
    ASSERT_TRUE(control.ActivateTargetWindow(u"QV AltGr"_s, true));
    ASSERT_TRUE(WaitUntilActive(*form));
    KeySender sender(*typing, waiter, &counters);
    sender.SetHoldTimes({0, 0});
    sender.SendKeys(u"a@b€c µ yz "_s, false);
    sender.SetLegacyMode(true);
    sender.SendKeys(u"a@b€c µ yz"_s, false);
    const QString expected = u"a@b€c µ yz a@b€c µ yz"_s;
    EXPECT_EQ(form->FieldsOnceEqual({{u"first"_s, expected}}).value(u"first"_s), expected);
    typing.reset();
    EXPECT_TRUE(KeysDown(*x).empty());
    ASSERT_TRUE(server->SetKeyboardLayout(u"us"_s));
}

// Two programs typing on one display share its keymap: each binds only spare keycodes that are
// free or its own, and gives back only its own, so neither types the other's characters.
TEST_P(ExactTypingE2E, TwoProgramsBindingSpareKeycodesKeepTheirOwn) {
    auto form = StartForm(u"QV Shared"_s);
    WindowControl control(*desktop, waiter, nullptr);
    ASSERT_TRUE(control.ActivateTargetWindow(u"QV Shared"_s, true));
    ASSERT_TRUE(WaitUntilActive(*form));
    // Both opened before either binds anything: both see the same free keycodes.
    auto other = X11Desktop::Open(server->display());
    ASSERT_TRUE(other);
    KeySender first(*desktop, waiter, &counters);
    KeySender second(*other, waiter, &counters);
    first.SetHoldTimes({0, 0});
    second.SetHoldTimes({0, 0});

    first.SendKeys(u"ŁóĘ"_s, false);
    second.SendKeys(u"日本語"_s, false);
    first.SendKeys(u"ŁóĘ"_s, false); // the bindings the first made are still there
    EXPECT_EQ(form->FieldsOnceEqual({{u"first"_s, u"ŁóĘ日本語ŁóĘ"_s}}).value(u"first"_s),
              u"ŁóĘ日本語ŁóĘ"_s);
    // The second gives back its own keycodes, not the first's.
    other.reset();
    first.SendKeys(u"ĘóŁ"_s, false);
    EXPECT_EQ(form->FieldsOnceEqual({{u"first"_s, u"ŁóĘ日本語ŁóĘĘóŁ"_s}}).value(u"first"_s),
              u"ŁóĘ日本語ŁóĘĘóŁ"_s);
}

INSTANTIATE_TEST_SUITE_P(X11, ExactTypingE2E, ::testing::Values(false, true),
                         test::WindowManagerName);

} // namespace
} // namespace qv
