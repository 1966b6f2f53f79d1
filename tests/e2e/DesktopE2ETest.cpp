// The X11 desktop against real programs on a real X server, without and with a window manager.
#include "DesktopFixture.h"
#include "Eventually.h"
#include "macro/KeySender.h"
#include "macro/WindowControl.h"
#include "platform/HookCounters.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11Desktop.h"
#include "platform/x11/X11Hooks.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <QUrl>
#include <algorithm>
#include <gtest/gtest.h>
#include <xcb/xtest.h>

using namespace Qt::StringLiterals;

inline void PrintTo(const QString& text, std::ostream* os) {
    *os << text.toStdString();
}

namespace qv {
namespace {

using test::Eventually;

using test::Target;
using test::XServer;

const QString kForm = QStringLiteral(QV_TEST_FORM);

class DesktopE2E : public test::DesktopFixture {
protected:
    std::unique_ptr<Target> StartForm(const QString& title,
                                      const QProcessEnvironment& env = QProcessEnvironment()) {
        auto form = std::make_unique<Target>(*server, kForm, QStringList{u"--title"_s, title}, env);
        EXPECT_TRUE(form->started());
        EXPECT_FALSE(form->WaitForLine("ready").isEmpty());
        EXPECT_NE(WaitForWindow(title), 0u) << title.toStdString();
        // A window manager usually gives a new window the focus: let it finish before the test
        // moves the focus itself. It may also keep the focus where it is (a busy Java frame),
        // which is as good for the test.
        if (server->hasWindowManager()) {
            WaitUntilActive(*form, 3000);
        }
        return form;
    }

    // Whether `upper` is stacked above `lower`, both listed among the top-level windows.
    bool IsAbove(WindowId upper, WindowId lower) {
        qsizetype upperAt = -1;
        qsizetype lowerAt = -1;
        const QList<WindowInfo> windows = desktop->TopLevelWindows(); // top first
        for (qsizetype i = 0; i < windows.size(); ++i) {
            if (windows[i].id == upper) {
                upperAt = i;
            } else if (windows[i].id == lower) {
                lowerAt = i;
            }
        }
        return upperAt >= 0 && lowerAt >= 0 && upperAt < lowerAt;
    }
};

TEST_P(DesktopE2E, TypesIntoTheNamedWindowOnlyWithCharactersTheKeymapLacks) {
    auto a = StartForm(u"QV Form A"_s);
    auto b = StartForm(u"QV Form B"_s); // on top, with the focus
    WindowControl control(*desktop, waiter, nullptr);
    ASSERT_TRUE(control.ActivateTargetWindow(u"qv form a"_s, true));
    // A window manager may pass the focus around once more before it settles (see below).
    const WindowId formA = WaitForWindow(u"QV Form A"_s);
    EXPECT_TRUE(Eventually([&] { return desktop->ForegroundWindow() == formA; }));
    ASSERT_TRUE(WaitUntilActive(*a));

    KeySender sender(*desktop, waiter, &counters);
    sender.SetHoldTimes({0, 0});
    const SendKeysResult r = sender.SendKeys(
        u"Hello{TAB}Déjà vu: €5 ßü 日本語{TAB}+{TAB}+{END}{%}!{TAB 2}Line one"_s, false);
    EXPECT_FALSE(r.stopped);
    const QMap<QString, QString> expected{{u"first"_s, u"Hello"_s},
                                          {u"second"_s, u"Déjà vu: €5 ßü 日本語%!"_s},
                                          {u"third"_s, u""_s},
                                          {u"notes"_s, u"Line one"_s}};
    const auto fields = a->FieldsOnceEqual(expected);
    SCOPED_TRACE(a->Transcript().toStdString());
    EXPECT_EQ(fields, expected);
    const auto other = b->Fields();
    EXPECT_TRUE(other.value(u"second"_s).isEmpty());
    EXPECT_TRUE(other.value(u"first"_s).isEmpty());
}

TEST_P(DesktopE2E, TheInputFocusIsFollowedByItsEventsAndNamesItsTopLevelWindow) {
    auto a = StartForm(u"QV Focus A"_s);
    auto b = StartForm(u"QV Focus B"_s);
    const WindowId formA = WaitForWindow(u"QV Focus A"_s);
    const WindowId formB = WaitForWindow(u"QV Focus B"_s);
    ASSERT_TRUE(desktop->SetForegroundWindow(formA));
    ASSERT_TRUE(WaitUntilActive(*a));
    const quint64 onA = desktop->InputFocusToken();
    EXPECT_EQ(desktop->WindowOfInputFocus(onA), formA);
    desktop->FollowFocusOf(formA);
    const quint64 before = desktop->FocusChangesSeen();
    QThread::msleep(200);
    EXPECT_EQ(desktop->FocusChangesSeen(), before); // nothing moved, nothing counted

    // Another program takes the focus itself (as xdotool does), past any window manager.
    QProcess tool;
    tool.setProcessEnvironment(server->Environment());
    tool.start(u"xdotool"_s, {u"windowfocus"_s, QString::number(formB)});
    ASSERT_TRUE(tool.waitForFinished(10000));
    EXPECT_TRUE(Eventually([&] { return desktop->FocusChangesSeen() > before; }));
    EXPECT_TRUE(Eventually(
        [&] { return desktop->WindowOfInputFocus(desktop->InputFocusToken()) == formB; }));
    EXPECT_EQ(desktop->WindowOfInputFocus(0), 0u);
}

TEST_P(DesktopE2E, ModifiersAndLegacyModeGoThroughTheKeymap) {
    auto form = StartForm(u"QV Form"_s);
    WindowControl control(*desktop, waiter, nullptr);
    ASSERT_TRUE(control.ActivateTargetWindow(u"QV Form"_s, true));
    ASSERT_TRUE(WaitUntilActive(*form));
    KeySender sender(*desktop, waiter, &counters);
    sender.SetHoldTimes({0, 0});
    // Ctrl+A selects the field's text, which the next characters replace.
    sender.SendKeys(u"old^a^new{TAB}"_s, false);
    sender.SetLegacyMode(true);
    sender.SendKeys(u"+abc+{TAB}a B;:"_s, false);
    sender.SetLegacyMode(false);
    sender.SendKeys(u"+abc"_s, false); // Shift does not change characters sent as themselves
    const QMap<QString, QString> expected{
        {u"first"_s, u"new"_s}, {u"second"_s, u"ABC"_s}, {u"third"_s, u"a B;:abc"_s}};
    const auto fields = form->FieldsOnceEqual(expected);
    SCOPED_TRACE(form->Transcript().toStdString());
    EXPECT_EQ(fields.value(u"first"_s), u"new"_s);
    EXPECT_EQ(fields.value(u"second"_s), u"ABC"_s);
    EXPECT_EQ(fields.value(u"third"_s), u"a B;:abc"_s);
}

TEST_P(DesktopE2E, ManyDistinctCharactersOutsideTheKeymapArriveExactlyAndInOrder) {
    auto form = StartForm(u"QV Form"_s);
    WindowControl control(*desktop, waiter, nullptr);
    ASSERT_TRUE(control.ActivateTargetWindow(u"QV Form"_s, true));
    ASSERT_TRUE(WaitUntilActive(*form));
    ASSERT_GT(desktop->spareKeycodes(), 8);
    // More distinct characters than spare keycodes, mixed with keymap characters and repeats.
    QString text;
    for (int i = 0; text.size() < 400; ++i) {
        text += QChar(0x4e00 + (i * 37) % 2000);
        if (i % 5 == 0) {
            text += u"a€"_s;
        }
    }
    KeySender sender(*desktop, waiter, &counters);
    sender.SetHoldTimes({0, 0});
    sender.SendKeys(text, false);
    EXPECT_EQ(form->FieldsOnceEqual({{u"first"_s, text}}).value(u"first"_s), text);
}

TEST_P(DesktopE2E, HourglassIsThePlainWaitCursorOnlyWithStaticAndAnimatedThemes) {
    for (const QString& theme : {u"whiteglass"_s, u"Adwaita"_s}) {
        SCOPED_TRACE(theme.toStdString());
        QProcessEnvironment env;
        env.insert(u"XCURSOR_THEME"_s, theme);
        env.insert(u"XCURSOR_SIZE"_s, u"24"_s);
        qputenv("XCURSOR_THEME", theme.toUtf8());
        auto shapes = X11Desktop::Open(server->display()); // reads the theme afresh
        auto form = StartForm(u"QV Busy "_s + theme, env);
        form->Send("where");
        const QList<QByteArray> where = form->WaitForLine("where").split(' ');
        ASSERT_GE(where.size(), 5);
        shapes->MovePointer({where[1].toInt() + 20, where[2].toInt() + 5});
        const std::pair<QByteArray, CursorShape> steps[] = {
            {"busy", CursorShape::Wait},
            {"progress", CursorShape::Busy},
            {"normal", CursorShape::Other},
            {"busy", CursorShape::Wait},
        };
        for (const auto& [command, shape] : steps) {
            form->Send(command);
            form->WaitForLine("ok");
            EXPECT_TRUE(Eventually([&] { return shapes->CurrentCursorShape() == shape; }))
                << command.constData();
        }
        form->Send("quit");
    }
}

TEST_P(DesktopE2E, MinimisesRestoresAndListsWindows) {
    auto form = StartForm(u"QV Orders - Production"_s);
    auto other = StartForm(u"QV Other"_s);
    WindowControl control(*desktop, waiter, nullptr);
    const QStringList titles = control.ListTopLevelWindows(u"Quorvane"_s);
    EXPECT_TRUE(titles.contains(u"QV Orders - Production"_s));
    EXPECT_TRUE(titles.contains(u"QV Other"_s));

    const WindowId id = WaitForWindow(u"QV Orders - Production"_s);
    ASSERT_TRUE(control.ActivateTargetWindow(u"QV Orders,MIN"_s, false));
    EXPECT_TRUE(Eventually([&] { return desktop->IsMinimized(id); }));
    ASSERT_TRUE(control.ActivateTargetWindow(u"QV Orders"_s, false));
    EXPECT_FALSE(desktop->IsMinimized(id));
    // A window manager that activates a window may pass the focus around once more before it
    // settles on it (seen on a loaded machine): the window must end up in front.
    EXPECT_TRUE(Eventually([&] { return desktop->ForegroundWindow() == id; }));
    ASSERT_TRUE(WaitUntilActive(*form));
    KeySender sender(*desktop, waiter, &counters);
    sender.SetHoldTimes({0, 0});
    sender.SendKeys(u"back"_s, false);
    EXPECT_EQ(form->FieldsOnceEqual({{u"first"_s, u"back"_s}}).value(u"first"_s), u"back"_s);
}

TEST_P(DesktopE2E, HooksCountEveryKeyAndClickAndSeeEsc) {
    auto form = StartForm(u"QV Form"_s);
    X11Hooks hooks(server->display());
    counters.Attach(hooks);
    for (const auto h :
         {InputHooks::Hook::Esc, InputHooks::Hook::KeyMonitor, InputHooks::Hook::Mouse}) {
        ASSERT_TRUE(hooks.Start(h).ok);
    }
    WindowControl control(*desktop, waiter, nullptr);
    ASSERT_TRUE(control.ActivateTargetWindow(u"QV Form"_s, true));
    ASSERT_TRUE(WaitUntilActive(*form));
    KeySender sender(*desktop, waiter, &counters);
    sender.SetHoldTimes({0, 0});
    sender.SetAcknowledgeTimeout(2000);
    // Acknowledged keys wait for the monitor: with a lost event this would take seconds.
    QString text;
    for (int i = 0; i < 150; ++i) {
        text += QChar(i % 3 == 0 ? u'é' : u'a' + i % 26);
    }
    QElapsedTimer timer;
    timer.start();
    sender.SendKeys(text, true);
    EXPECT_LT(timer.elapsed(), 1500);
    EXPECT_TRUE(Eventually([&] { return counters.keyReleases() >= 150; }));
    EXPECT_EQ(counters.keyPresses(), 150u);
    EXPECT_EQ(counters.keyReleases(), 150u);
    EXPECT_EQ(form->FieldsOnceEqual({{u"first"_s, text}}).value(u"first"_s), text);

    QList<MouseMessage> clicks;
    QObject::connect(&hooks, &InputHooks::mouseEvent, [&](MouseMessage m) { clicks.append(m); });
    form->Send("where");
    const QList<QByteArray> where = form->WaitForLine("where").split(' ');
    ASSERT_GE(where.size(), 5);
    desktop->MovePointer({where[1].toInt() + 10, where[2].toInt() + 5});
    for (int i = 0; i < 2; ++i) {
        desktop->PointerButton(MouseButton::Left, true);
        desktop->PointerButton(MouseButton::Left, false);
    }
    desktop->PointerButton(MouseButton::Right, true);
    desktop->PointerButton(MouseButton::Right, false);
    EXPECT_TRUE(Eventually([&] { return clicks.size() >= 6; }));
    EXPECT_EQ(clicks, QList<MouseMessage>({MouseMessage::LeftDown, MouseMessage::LeftUp,
                                           MouseMessage::LeftDoubleClick, MouseMessage::LeftUp,
                                           MouseMessage::RightDown, MouseMessage::RightUp}));

    EXPECT_FALSE(counters.stopRequested());
    sender.SendKeys(u"{ESC}"_s, false);
    EXPECT_TRUE(Eventually([&] { return counters.stopRequested(); }));
}

TEST_P(DesktopE2E, RecorderKeyHookReportsKeysTextAndRepeats) {
    auto form = StartForm(u"QV Recorder"_s);
    X11Hooks hooks(server->display());
    QList<RecordedKey> keys;
    QObject::connect(&hooks, &InputHooks::recorderKey,
                     [&](const RecordedKey& key) { keys.append(key); });
    ASSERT_TRUE(hooks.Start(InputHooks::Hook::RecorderKeys).ok);
    // The user's keyboard, which repeats a key held down (the desktop's own keys never do): a
    // second press without a release is what the server sends for a repeat.
    auto user = x11::Connection::Open(server->display());
    ASSERT_TRUE(user);
    const auto press = [&](quint32 keycode, bool down) {
        xcb_test_fake_input(user->get(), down ? XCB_KEY_PRESS : XCB_KEY_RELEASE,
                            static_cast<uint8_t>(keycode), XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        user->Sync();
    };
    const quint32 b = desktop->KeyForCharacter(U'b')->layoutCode;
    // Two connections: the server takes the requests of each in order, not of both. Each key
    // waits until the one before it has been seen.
    desktop->KeyDown({Key::LeftShift, 0}, {});
    ASSERT_TRUE(Eventually([&] { return keys.size() >= 1; }));
    press(b, true);
    press(b, true);
    press(b, false);
    ASSERT_TRUE(Eventually([&] { return keys.size() >= 4; }));
    desktop->KeyUp({Key::LeftShift, 0}, {});
    desktop->KeyDown({FunctionKey(5), 0}, {});
    desktop->KeyUp({FunctionKey(5), 0}, {});
    ASSERT_TRUE(Eventually([&] { return keys.size() >= 7; }));
    QStringList seen;
    for (const RecordedKey& k : keys) {
        seen.append(QStringLiteral("%1 %2 %3%4")
                        .arg(k.press ? u"down"_s : u"up"_s, KeyName(k.key), k.text,
                             k.autoRepeat ? u" repeat"_s : QString()));
    }
    EXPECT_EQ(seen, QStringList({u"down Shift "_s, u"down Layout B"_s, u"down Layout B repeat"_s,
                                 u"up Layout B"_s, u"up Shift "_s, u"down F5 "_s, u"up F5 "_s}));
}

TEST_P(DesktopE2E, WindowProcessIsTheProgramThatOwnsTheWindow) {
    auto a = StartForm(u"QV Owner A"_s);
    auto b = StartForm(u"QV Owner B"_s);
    Target term(*server, u"xterm"_s,
                {u"-T"_s, u"QV Owner Term"_s, u"-e"_s, u"sh"_s, u"-c"_s, u"read line"_s});
    ASSERT_TRUE(term.started()) << "xterm is missing";
    const std::pair<QString, const Target*> cases[] = {
        {u"QV Owner A"_s, a.get()}, {u"QV Owner B"_s, b.get()}, {u"QV Owner Term"_s, &term}};
    for (const auto& [title, form] : cases) {
        SCOPED_TRACE(title.toStdString());
        ASSERT_GT(form->pid(), 0);
        EXPECT_EQ(desktop->WindowProcess(WaitForWindow(title)), form->pid());
    }
    // The root window names no process.
    const auto x = x11::Connection::Open(server->display());
    ASSERT_TRUE(x);
    EXPECT_EQ(desktop->WindowProcess(x->root()), 0);
}

TEST_P(DesktopE2E, KeptAboveWindowStaysOverWindowsActivatedLaterUntilReleased) {
    auto pinnedForm = StartForm(u"QV Pinned"_s);
    auto dialogForm = StartForm(u"QV Dialog"_s);
    const WindowId pinned = WaitForWindow(u"QV Pinned"_s);
    const WindowId dialog = WaitForWindow(u"QV Dialog"_s);
    // Activating one and then the other. A busy window manager may refuse an activation that
    // comes too soon after the last one: asked again until both have taken the focus.
    const auto activate = [&](WindowId first, WindowId second) {
        return Eventually(
            [&] {
                return desktop->SetForegroundWindow(first) && desktop->SetForegroundWindow(second);
            },
            20000);
    };
    ASSERT_TRUE(activate(pinned, dialog));
    ASSERT_TRUE(Eventually([&] { return IsAbove(dialog, pinned); }));

    desktop->SetKeepAbove(pinned, true);
    EXPECT_TRUE(Eventually([&] { return IsAbove(pinned, dialog); }));
    EXPECT_EQ(desktop->ForegroundWindow(), dialog); // not activated

    if (!server->hasWindowManager()) {
        // Nobody keeps the window up, and releasing it leaves the stacking as it is.
        desktop->SetKeepAbove(pinned, false);
        EXPECT_TRUE(IsAbove(pinned, dialog));
        return;
    }
    const auto x = x11::Connection::Open(server->display());
    ASSERT_TRUE(x);
    const auto keptAbove = [&] {
        const auto states = x->Property32(static_cast<xcb_window_t>(pinned),
                                          x->Atom("_NET_WM_STATE"), XCB_ATOM_ATOM);
        return std::ranges::find(states, x->Atom("_NET_WM_STATE_ABOVE")) != states.end();
    };
    EXPECT_TRUE(Eventually(keptAbove));
    ASSERT_TRUE(activate(pinned, dialog));
    // On a busy machine the manager restacks a moment after it moves the focus: the pinned
    // window must still be on top once the manager has announced the activation and a restack
    // would have had time to show.
    EXPECT_TRUE(Eventually([&] { return desktop->ForegroundWindow() == dialog; }));
    x->Sync();
    QThread::msleep(200);
    EXPECT_TRUE(IsAbove(pinned, dialog));

    desktop->SetKeepAbove(pinned, false);
    EXPECT_TRUE(Eventually([&] { return !keptAbove(); }));
    ASSERT_TRUE(activate(pinned, dialog));
    EXPECT_TRUE(Eventually([&] { return IsAbove(dialog, pinned); }));
}

TEST_P(DesktopE2E, LoweredWindowGoesUnderEveryOtherWindow) {
    auto bottom = StartForm(u"QV Bottom"_s);
    auto top = StartForm(u"QV Top"_s);
    const WindowId lowered = WaitForWindow(u"QV Top"_s);
    const WindowId other = WaitForWindow(u"QV Bottom"_s);
    ASSERT_TRUE(Eventually([&] { return IsAbove(lowered, other); }));

    desktop->LowerWindow(lowered);
    EXPECT_TRUE(Eventually([&] { return IsAbove(other, lowered); }));
    EXPECT_EQ(desktop->TopLevelWindows().last().id, lowered);
}

TEST(X11Hooks, StartFailsHonestlyWithoutADisplay) {
    X11Hooks hooks(QByteArray(":9999"));
    const HookStartResult result = hooks.Start(InputHooks::Hook::Esc);
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.errorCode, 0);
    EXPECT_FALSE(result.errorText.isEmpty());
    EXPECT_FALSE(hooks.IsRunning(InputHooks::Hook::Esc));
    EXPECT_TRUE(EscHookFailureMessage(result).startsWith(
        u"Failed to start hook to monitor Esc key.\nError code: "_s));
    EXPECT_FALSE(X11Desktop::Open(QByteArray(":9999")));
}

TEST_P(DesktopE2E, CapsLockDoesNotChangeCharactersSentAsThemselves) {
    auto form = StartForm(u"QV Caps"_s);
    WindowControl control(*desktop, waiter, nullptr);
    ASSERT_TRUE(control.ActivateTargetWindow(u"QV Caps"_s, false));
    ASSERT_TRUE(WaitUntilActive(*form));
    KeySender sender(*desktop, waiter, &counters);
    sender.SetHoldTimes({0, 0});
    ASSERT_FALSE(desktop->IsCapsLockOn());
    sender.SendKeys(u"{CAPSLOCK}"_s, false);
    EXPECT_TRUE(Eventually([&] { return desktop->IsCapsLockOn(); }));
    sender.SendKeys(u"aBcüÜ{TAB}"_s, false);
    sender.SetLegacyMode(true);
    sender.SendKeys(u"ab"_s, false); // through the keymap, where Caps Lock applies
    sender.SetLegacyMode(false);
    sender.SendKeys(u"{CAPSLOCK}"_s, false);
    const QMap<QString, QString> expected{{u"first"_s, u"aBcüÜ"_s}, {u"second"_s, u"AB"_s}};
    EXPECT_EQ(form->FieldsOnceEqual(expected).value(u"first"_s), u"aBcüÜ"_s);
    EXPECT_EQ(form->FieldsOnceEqual(expected).value(u"second"_s), u"AB"_s);
    EXPECT_TRUE(Eventually([&] { return !desktop->IsCapsLockOn(); }));
}

// A load asks where the focus is before each cell and reads the Caps Lock state on the same
// round trip, for the characters of the cell. That state must not outlive a Caps Lock change
// made since: by the program's own key (sent on another connection, which may be answered
// first), by the user before the program sends its next key, or by the user during a pause.
TEST_P(DesktopE2E, TheCapsLockStateReadWithTheFocusIsNotUsedOnceItCanBeStale) {
    auto form = StartForm(u"QV Caps Focus"_s);
    WindowControl control(*desktop, waiter, nullptr);
    ASSERT_TRUE(control.ActivateTargetWindow(u"QV Caps Focus"_s, false));
    ASSERT_TRUE(WaitUntilActive(*form));
    KeySender sender(*desktop, waiter, &counters);
    sender.SetHoldTimes({0, 0});
    auto user = X11Desktop::Open(server->display());
    ASSERT_TRUE(user);
    const auto userTogglesCapsLock = [&](bool on) {
        // After the keys sent so far: a round trip on their connection has them handled.
        desktop->PointerPosition();
        user->KeyDown({Key::CapsLock, 0}, {});
        user->KeyUp({Key::CapsLock, 0}, {});
        // Asked on the user's connection: the server has handled the key, and no time passes.
        return user->IsCapsLockOn() == on;
    };
    ASSERT_FALSE(desktop->IsCapsLockOn());
    QString typed;

    // Read with the focus and used at once, Caps Lock on and off.
    ASSERT_TRUE(userTogglesCapsLock(true));
    desktop->InputFocusToken();
    sender.SendKeys(u"aB"_s, false);
    ASSERT_TRUE(userTogglesCapsLock(false));
    desktop->InputFocusToken();
    sender.SendKeys(u"cD"_s, false);
    typed += u"aBcD"_s;

    // The program's own Caps Lock key, then the question at once: repeated, as the two
    // connections race.
    for (int i = 0; i < 10; ++i) {
        desktop->InputFocusToken();
        sender.SendKeys(u"{CAPSLOCK}"_s, false);
        desktop->InputFocusToken();
        sender.SendKeys(u"eF"_s, false);
        typed += u"eF"_s;
    }
    EXPECT_TRUE(Eventually([&] { return !desktop->IsCapsLockOn(); }));

    // The user switches Caps Lock on after the question, before a key of the program.
    desktop->InputFocusToken();
    ASSERT_TRUE(userTogglesCapsLock(true));
    sender.SendKeys(u"{END}gH"_s, false);
    typed += u"gH"_s;

    // The user switches it off during a pause between the question and the characters.
    desktop->InputFocusToken();
    ASSERT_TRUE(userTogglesCapsLock(false));
    QThread::msleep(120);
    sender.SendKeys(u"iJ"_s, false);
    typed += u"iJ"_s;

    const QMap<QString, QString> expected{{u"first"_s, typed}, {u"second"_s, QString()}};
    EXPECT_EQ(form->FieldsOnceEqual(expected).value(u"first"_s), typed);
}

TEST_P(DesktopE2E, LockedPointerStaysOnItsPointUntilUnlocked) {
    ASSERT_TRUE(desktop->LockPointer({300, 200}));
    EXPECT_EQ(desktop->PointerPosition(), QPoint(300, 200));
    desktop->MovePointer({700, 600});
    EXPECT_EQ(desktop->PointerPosition(), QPoint(300, 200));
    desktop->UnlockPointer();
    desktop->MovePointer({700, 600});
    EXPECT_TRUE(Eventually([&] { return desktop->PointerPosition() == QPoint(700, 600); }));
}

TEST_P(DesktopE2E, TypesIntoAThirdPartyTerminal) {
    const QString out = QDir::tempPath() + u"/qv-e2e-xterm-"_s +
                        QString::number(QCoreApplication::applicationPid()) + u".txt"_s;
    QFile::remove(out);
    QProcessEnvironment env;
    env.insert(u"LC_ALL"_s, u"C.UTF-8"_s);
    Target term(*server, u"xterm"_s,
                {u"-u8"_s, u"-T"_s, u"QV Term"_s, u"-e"_s, u"sh"_s, u"-c"_s,
                 u"IFS= read -r line; printf '%s' \"$line\" > \"$0\""_s, out},
                env);
    ASSERT_TRUE(term.started()) << "xterm is missing";
    ASSERT_NE(WaitForWindow(u"QV Term"_s), 0u);
    WindowControl control(*desktop, waiter, nullptr);
    ASSERT_TRUE(control.ActivateTargetWindow(u"QV Term"_s, true));
    // The terminal shows no sign of having handled its focus; give it the time a load's
    // window delay would.
    QThread::msleep(300);
    KeySender sender(*desktop, waiter, &counters);
    sender.SetHoldTimes({0, 0});
    sender.SendKeys(u"Grüße, 100 € {&} {+}1{ENTER}"_s, false);
    EXPECT_TRUE(Eventually([&] { return QFile::exists(out) && QFileInfo(out).size() > 0; }));
    QFile file(out);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()), u"Grüße, 100 € & +1"_s);
    file.close();
    QFile::remove(out);
}

TEST_P(DesktopE2E, PastesAnnouncedTextRenderedOnlyWhenTheTargetAsks) {
    auto form = StartForm(u"QV Paste"_s);
    Target owner(*server, QStringLiteral(QV_TEST_CLIPBOARD_OWNER), {});
    ASSERT_TRUE(owner.started());
    ASSERT_FALSE(owner.WaitForLine("ready").isEmpty());
    WindowControl control(*desktop, waiter, nullptr);
    KeySender sender(*desktop, waiter, &counters);
    sender.SetHoldTimes({0, 0});

    const QString announced = u"Announced: Grüße € 日本 and a tab\there"_s;
    owner.Send("announce " + QUrl::toPercentEncoding(announced));
    EXPECT_EQ(owner.WaitForLine("announced"), "announced 1");
    owner.Send("state");
    EXPECT_EQ(owner.WaitForLine("pending"), "pending 1 failed 0"); // nothing asked for it yet
    ASSERT_TRUE(control.ActivateTargetWindow(u"QV Paste"_s, false));
    ASSERT_TRUE(WaitUntilActive(*form));
    sender.SendKeys(u"^v^{TAB}"_s, false);
    EXPECT_EQ(form->FieldsOnceEqual({{u"first"_s, announced}}).value(u"first"_s), announced);
    owner.Send("state");
    EXPECT_EQ(owner.WaitForLine("pending"), "pending 0 failed 0");

    // Plain text, and a new announcement that another program's copy replaces before anyone
    // pasted: the load is released from its wait all the same.
    owner.Send("set " + QUrl::toPercentEncoding(u"plain €"_s));
    EXPECT_EQ(owner.WaitForLine("set"), "set 1");
    sender.SendKeys(u"+{INSERT}"_s, false);
    EXPECT_EQ(form->FieldsOnceEqual({{u"second"_s, u"plain €"_s}}).value(u"second"_s), u"plain €"_s)
        << form->Transcript().toStdString();
    // The desktop also works on the connection of a GUI application.
    owner.Send("windows");
    EXPECT_GE(owner.WaitForLine("windows").mid(8).toInt(), 1);

    owner.Send("announce never%20pasted");
    EXPECT_EQ(owner.WaitForLine("announced"), "announced 1");
    sender.SendKeys(u"{TAB}other{HOME}+{END}+^c"_s,
                    false); // the form copies: it owns the clipboard
    EXPECT_TRUE(Eventually([&] {
        owner.Send("state");
        return owner.WaitForLine("pending") == "pending 0 failed 0";
    }));
}

#ifdef QV_SWING_CLASSES
TEST_P(DesktopE2E, TypesIntoAJavaFrameAndTellsItIsJava) {
    Target swing(
        *server, QStringLiteral(QV_JAVA),
        {u"-cp"_s, QStringLiteral(QV_SWING_CLASSES), u"SwingForm"_s, u"--title"_s, u"QV Swing"_s});
    ASSERT_TRUE(swing.started());
    ASSERT_FALSE(swing.WaitForLine("ready", 30000).isEmpty());
    const WindowId java = WaitForWindow(u"QV Swing"_s, 20000);
    ASSERT_NE(java, 0u);
    auto form = StartForm(u"QV Not Java"_s);
    EXPECT_TRUE(desktop->IsJavaWindow(java));
    EXPECT_FALSE(desktop->IsJavaWindow(WaitForWindow(u"QV Not Java"_s)));

    X11Hooks hooks(server->display());
    counters.Attach(hooks);
    ASSERT_TRUE(hooks.Start(InputHooks::Hook::JavaMonitor).ok);
    WindowControl control(*desktop, waiter, nullptr);
    ASSERT_TRUE(control.ActivateTargetWindow(u"QV Swing"_s, true));
    // A loaded machine may keep Java from taking the focus for a while.
    EXPECT_TRUE(Eventually([&] { return control.IsJavaForeground(); }, 15000));
    ASSERT_TRUE(WaitUntilActive(swing));
    KeySender sender(*desktop, waiter, &counters);
    sender.SetHoldTimes({0, 0});
    const QString text = u"Java: Grüße € 5%"_s;
    // Java moves the focus on Tab asynchronously, and keys typed meanwhile still reach the old
    // field: a load paces Java targets through the Java monitor, the test waits for the focus.
    sender.SendKeys(u"Java: Grüße € 5{%}{TAB}"_s, false);
    EXPECT_TRUE(Eventually([&] {
        swing.Send("focus");
        return swing.WaitForLine("focus") == "focus second";
    }));
    sender.SendKeys(u"second"_s, false);
    const auto fields =
        swing.FieldsOnceEqual({{u"first"_s, text}, {u"second"_s, u"second"_s}}, 10000);
    EXPECT_EQ(fields.value(u"first"_s), text) << swing.Transcript().toStdString();
    EXPECT_EQ(fields.value(u"second"_s), u"second"_s);
    // Every key press and release reached the Java window.
    EXPECT_TRUE(Eventually([&] { return counters.javaEvents() >= 2u * 23u; }));

    // Keys for another window are not Java events.
    ASSERT_TRUE(control.ActivateTargetWindow(u"QV Not Java"_s, false));
    EXPECT_TRUE(Eventually([&] { return !control.IsJavaForeground(); }, 15000));
    ASSERT_TRUE(WaitUntilActive(*form));
    const quint32 before = counters.javaEvents();
    sender.SendKeys(u"abc"_s, false);
    EXPECT_EQ(form->FieldsOnceEqual({{u"first"_s, u"abc"_s}}).value(u"first"_s), u"abc"_s);
    QCoreApplication::processEvents();
    EXPECT_EQ(counters.javaEvents(), before);
    swing.Send("quit");
}
#endif

INSTANTIATE_TEST_SUITE_P(X11, DesktopE2E, ::testing::Values(false, true), test::WindowManagerName);

} // namespace
} // namespace qv
