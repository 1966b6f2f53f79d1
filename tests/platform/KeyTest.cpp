#include "platform/Key.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace qv {
namespace {

TEST(Key, ExtendedKeysAreTheNavigationBlockRightModifiersNumLockAndTwoKeypadKeys) {
    const Key extended[] = {Key::PageUp,   Key::PageDown,     Key::End,        Key::Home,
                            Key::Left,     Key::Up,           Key::Right,      Key::Down,
                            Key::Insert,   Key::Delete,       Key::NumLock,    Key::RightCtrl,
                            Key::RightAlt, Key::KeypadDivide, Key::KeypadEnter};
    for (const Key k : extended) {
        EXPECT_TRUE(IsExtendedKey(k)) << KeyName(k).toStdString();
    }
    const Key plain[] = {Key::Tab,      Key::Enter,     Key::Escape,      Key::LeftCtrl,
                         Key::LeftAlt,  Key::F1,        KeypadDigit(5),   Key::KeypadMultiply,
                         Key::CapsLock, Key::LeftShift, Key::PrintScreen, Key::Backspace};
    for (const Key k : plain) {
        EXPECT_FALSE(IsExtendedKey(k)) << KeyName(k).toStdString();
    }
}

TEST(Key, SystemKeysAreShiftCtrlAltAndCapsLock) {
    for (const Key k : {Key::LeftShift, Key::RightShift, Key::LeftCtrl, Key::RightCtrl,
                        Key::LeftAlt, Key::RightAlt, Key::CapsLock}) {
        EXPECT_TRUE(IsSystemKey(k)) << KeyName(k).toStdString();
    }
    for (const Key k : {Key::Tab, Key::NumLock, Key::LayoutKey, FunctionKey(4), Key::Escape}) {
        EXPECT_FALSE(IsSystemKey(k)) << KeyName(k).toStdString();
    }
}

TEST(Key, FunctionAndKeypadKeysByNumber) {
    EXPECT_EQ(FunctionKey(1), Key::F1);
    EXPECT_EQ(KeyName(FunctionKey(24)), u"F24"_s);
    EXPECT_EQ(FunctionKey(0), Key::None);
    EXPECT_EQ(FunctionKey(25), Key::None);
    EXPECT_EQ(KeyName(KeypadDigit(7)), u"Num7"_s);
    EXPECT_EQ(KeypadDigit(10), Key::None);
    EXPECT_EQ(KeyName(Key::KeypadDivide), u"Num/"_s);
}

} // namespace
} // namespace qv
