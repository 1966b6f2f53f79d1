// The recorder's key hook on a real X server: the text of each key as the server's layouts,
// groups and modifiers make it, with keys pressed through XTest.
#include "Eventually.h"
#include "XServer.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11Hooks.h"
#include "platform/x11/XcbXkb.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QThread>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <vector>
#include <xcb/xtest.h>

using namespace Qt::StringLiterals;

inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"';
    for (const char32_t c : text.toUcs4()) {
        if (c < 0x20) {
            *os << "\\x" << std::hex << static_cast<unsigned>(c) << std::dec;
        } else {
            *os << QString::fromUcs4(&c, 1).toStdString();
        }
    }
    *os << '"';
}

namespace qv {
namespace {

using test::Eventually;

using test::XServer;

// Keycodes of the evdev rules, which every layout below is loaded with.
constexpr xcb_keycode_t kTilde = 49; // dead_circumflex under de
constexpr xcb_keycode_t kTwo = 11;
constexpr xcb_keycode_t kQ = 24;
constexpr xcb_keycode_t kE = 26;
constexpr xcb_keycode_t kA = 38;
constexpr xcb_keycode_t kC = 54;
constexpr xcb_keycode_t kSpace = 65;
constexpr xcb_keycode_t kReturn = 36;
constexpr xcb_keycode_t kLeftShift = 50;
constexpr xcb_keycode_t kLeftCtrl = 37;
constexpr xcb_keycode_t kCapsLock = 66;
constexpr xcb_keycode_t kRightAlt = 108; // AltGr (ISO_Level3_Shift) under de
constexpr xcb_keycode_t kF5 = 71;

// Keys pressed in order and released in reverse: {kLeftShift, kA} is Shift+a.
using Chord = std::vector<xcb_keycode_t>;

// Whether recorded text is what a key may give: printable characters, or the one control
// character Ctrl makes.
bool IsCleanText(const QString& text) {
    const QList<uint> characters = text.toUcs4();
    if (characters.size() == 1 && characters[0] >= 1 && characters[0] < 0x20) {
        return true;
    }
    for (const char32_t c : characters) {
        if (c == 0 || c < 0x20 || (c >= 0x7f && c < 0xa0) || (c >= 0xd800 && c < 0xe000) ||
            QChar::isNonCharacter(c)) {
            return false;
        }
    }
    // A decoding error anywhere shows as the replacement character.
    return !text.contains(QChar::ReplacementCharacter);
}

class RecorderKeyTextE2E : public ::testing::Test {
protected:
    void SetUp() override {
        QString error;
        server = XServer::Start(false, &error);
        ASSERT_TRUE(server) << error.toStdString();
        x = x11::Connection::Open(server->display());
        ASSERT_TRUE(x);
        xcb_xkb_use_extension_reply_t* xkb =
            xcb_xkb_use_extension_reply(x->get(), xcb_xkb_use_extension(x->get(), 1, 0), nullptr);
        const bool xkbSupported = xkb != nullptr && xkb->supported != 0;
        std::free(xkb);
        ASSERT_TRUE(xkbSupported);
        ASSERT_TRUE(SetLayout({u"us"_s}));
        hooks = std::make_unique<X11Hooks>(server->display());
        QObject::connect(hooks.get(), &InputHooks::recorderKey,
                         [this](const RecordedKey& key) { keys.append(key); });
        ASSERT_TRUE(hooks->Start(InputHooks::Hook::RecorderKeys).ok);
    }

    // setxkbmap on the test's server, with the rules whose keycodes the constants above name.
    bool SetLayout(const QStringList& arguments) {
        return QProcess::execute(u"setxkbmap"_s,
                                 QStringList{u"-display"_s, QString::fromLatin1(server->display()),
                                             u"-rules"_s, u"evdev"_s, u"-model"_s, u"pc105"_s,
                                             u"-option"_s, QString(), u"-layout"_s} +
                                     arguments) == 0;
    }

    // An XKB LockGroup request, as a layout switch key makes it.
    void LockGroup(quint8 group) {
        xcb_xkb_latch_lock_state(x->get(), XCB_XKB_ID_USE_CORE_KBD, 0, 0, 1, group, 0, 0, 0);
        x->Flush();
    }

    void Fake(xcb_keycode_t keycode, bool down) {
        xcb_test_fake_input(x->get(), down ? XCB_KEY_PRESS : XCB_KEY_RELEASE, keycode,
                            XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    }

    // Presses the chords one after the other and answers the texts of the presses the hook
    // reported (one per key press, in order).
    QStringList PressedTexts(const std::vector<Chord>& chords) {
        keys.clear();
        qsizetype events = 0;
        for (const Chord& chord : chords) {
            for (const xcb_keycode_t keycode : chord) {
                Fake(keycode, true);
            }
            for (auto it = chord.rbegin(); it != chord.rend(); ++it) {
                Fake(*it, false);
            }
            events += 2 * static_cast<qsizetype>(chord.size());
        }
        x->Flush();
        EXPECT_TRUE(Eventually([&] { return keys.size() >= events; }));
        QStringList texts;
        for (const RecordedKey& key : keys) {
            EXPECT_TRUE(IsCleanText(key.text)) << ::testing::PrintToString(key.text);
            if (key.press) {
                texts.append(key.text);
            }
        }
        return texts;
    }

    // A keycode the server's keymap leaves without symbols.
    xcb_keycode_t SpareKeycode() {
        const xcb_setup_t* setup = xcb_get_setup(x->get());
        const int count = setup->max_keycode - setup->min_keycode + 1;
        xcb_get_keyboard_mapping_reply_t* reply = xcb_get_keyboard_mapping_reply(
            x->get(),
            xcb_get_keyboard_mapping(x->get(), setup->min_keycode, static_cast<uint8_t>(count)),
            nullptr);
        if (reply == nullptr) {
            return 0;
        }
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(reply);
        const int perKeycode = reply->keysyms_per_keycode;
        xcb_keycode_t spare = 0;
        for (int i = count - 1; i >= 0 && spare == 0; --i) {
            bool empty = true;
            for (int column = 0; column < perKeycode; ++column) {
                empty = empty && syms[i * perKeycode + column] == 0;
            }
            if (empty) {
                spare = static_cast<xcb_keycode_t>(setup->min_keycode + i);
            }
        }
        std::free(reply);
        return spare;
    }

    // Binds the keycode to one symbol through the core protocol, as another client may.
    void Bind(xcb_keycode_t keycode, xcb_keysym_t keysym) {
        xcb_change_keyboard_mapping(x->get(), 1, keycode, 1, &keysym);
        x->Sync();
    }

    std::unique_ptr<XServer> server;
    std::unique_ptr<x11::Connection> x;
    std::unique_ptr<X11Hooks> hooks;
    QList<RecordedKey> keys;
};

TEST_F(RecorderKeyTextE2E, TextIsWhatTheKeyGivesWithTheLayoutGroupAndEveryModifier) {
    struct Case {
        const char* name;
        QStringList layout;
        quint8 lockedGroup;
        std::vector<Chord> chords;
        QStringList texts; // of every key press, modifiers included
    } const cases[] = {
        {"plain letter", {u"us"_s}, 0, {{kA}}, {u"a"_s}},
        {"Shift letter", {u"us"_s}, 0, {{kLeftShift, kA}}, {QString(), u"A"_s}},
        {"Caps Lock on and off again",
         {u"us"_s},
         0,
         {{kCapsLock}, {kA}, {kLeftShift, kA}, {kCapsLock}, {kA}},
         {QString(), u"A"_s, QString(), u"a"_s, QString(), u"a"_s}},
        {"Ctrl letter", {u"us"_s}, 0, {{kLeftCtrl, kC}}, {QString(), u"\x03"_s}},
        {"Ctrl Shift letter",
         {u"us"_s},
         0,
         {{kLeftCtrl, kLeftShift, kC}},
         {QString(), QString(), u"\x03"_s}},
        {"Ctrl space and Ctrl 2 type no NUL",
         {u"us"_s},
         0,
         {{kLeftCtrl, kSpace}, {kLeftCtrl, kTwo}},
         {QString(), u" "_s, QString(), u"2"_s}},
        {"Return is a key, not text", {u"us"_s}, 0, {{kReturn}}, {QString()}},
        {"F5", {u"us"_s}, 0, {{kF5}}, {QString()}},
        {"AltGr q under de", {u"de"_s}, 0, {{kRightAlt, kQ}}, {QString(), u"@"_s}},
        {"AltGr e under de", {u"de"_s}, 0, {{kRightAlt, kE}}, {QString(), u"€"_s}},
        {"de without AltGr", {u"de"_s}, 0, {{kQ}, {kE}}, {u"q"_s, u"e"_s}},
        {"dead key under de", {u"de"_s}, 0, {{kTilde}, {kA}}, {QString(), u"a"_s}},
        {"dead key of the international us",
         {u"us"_s, u"-variant"_s, u"intl"_s},
         0,
         {{kLeftShift, kTilde}},
         {QString(), QString()}},
        {"first group of us,ru", {u"us,ru"_s}, 0, {{kQ}}, {u"q"_s}},
        {"second group of us,ru locked",
         {u"us,ru"_s},
         1,
         {{kQ}, {kLeftShift, kA}},
         {u"й"_s, QString(), u"Ф"_s}},
        {"Greek", {u"gr"_s}, 0, {{kA}, {kLeftShift, kA}}, {u"α"_s, QString(), u"Α"_s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(SetLayout(c.layout));
        LockGroup(c.lockedGroup);
        EXPECT_EQ(PressedTexts(c.chords), c.texts);
    }
}

TEST_F(RecorderKeyTextE2E, LayoutChangedWhileTheHookRunsIsFollowed) {
    const struct {
        QString layout;
        QString text; // of the key left of W on a US keyboard
    } layouts[] = {{u"us"_s, u"q"_s}, {u"fr"_s, u"a"_s}, {u"ru"_s, u"й"_s}, {u"us"_s, u"q"_s}};
    for (const auto& [layout, text] : layouts) {
        SCOPED_TRACE(layout.toStdString());
        ASSERT_TRUE(SetLayout({layout}));
        EXPECT_EQ(PressedTexts({{kQ}}), QStringList{text});
    }
}

TEST_F(RecorderKeyTextE2E, SymbolsBoundByAnotherClientAreFollowedAndNeverGarbage) {
    const xcb_keycode_t spare = SpareKeycode();
    ASSERT_NE(spare, 0);
    const struct {
        const char* name;
        xcb_keysym_t keysym;
        QString text;
    } cases[] = {
        {"a character outside the layout", 0x0100263a, u"☺"_s},
        {"a character beyond the basic plane", 0x0101f600, u"😀"_s},
        {"a lone surrogate", 0x0100d800, QString()},
        {"a noncharacter", 0x0100fffe, QString()},
        {"a control character", 0x01000007, QString()},
        {"no symbol", 0, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bind(spare, c.keysym);
        EXPECT_EQ(PressedTexts({{spare}}), QStringList{c.text});
    }
}

} // namespace
} // namespace qv
