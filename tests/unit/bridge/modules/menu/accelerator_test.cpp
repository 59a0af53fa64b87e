#include "bridge/modules/menu/accelerator.h"

#include <gtest/gtest.h>

#include <string>

using namespace casement;
using platform::MenuAccelerator;

namespace {

struct GoodCase {
    char const* text;
    uint8_t modifiers;
    char const* key;
};

class GoodAccelerators : public ::testing::TestWithParam<GoodCase> { };

TEST_P(GoodAccelerators, Parse)
{
    auto parsed = parse_accelerator(GetParam().text);
    ASSERT_FALSE(parsed.is_error()) << parsed.error().message();
    EXPECT_EQ(parsed.value().modifiers, GetParam().modifiers) << GetParam().text;
    EXPECT_EQ(parsed.value().key.name(), GetParam().key) << GetParam().text;
}

constexpr uint8_t kCtrl = MenuAccelerator::Ctrl;
constexpr uint8_t kShift = MenuAccelerator::Shift;
constexpr uint8_t kAlt = MenuAccelerator::Alt;
constexpr uint8_t kSuper = MenuAccelerator::Super;

INSTANTIATE_TEST_SUITE_P(Accelerator, GoodAccelerators,
    ::testing::Values(GoodCase { "CmdOrCtrl+Shift+S", kCtrl | kShift, "S" }, GoodCase { "ctrl+q", kCtrl, "Q" },
        GoodCase { "CommandOrControl+KeyN", kCtrl, "N" }, GoodCase { "Alt+F4", kAlt, "F4" }, GoodCase { "F24", 0, "F24" },
        GoodCase { "Super+Digit5", kSuper, "5" }, GoodCase { "Cmd+0", kSuper, "0" }, GoodCase { "Ctrl++", kCtrl, "Plus" },
        GoodCase { "+", 0, "Plus" }, GoodCase { "Ctrl + Shift + Up", kCtrl | kShift, "ArrowUp" }, GoodCase { "Option+Esc", kAlt, "Escape" },
        GoodCase { "Ctrl+=", kCtrl, "Equal" }, GoodCase { "Ctrl+-", kCtrl, "Minus" }, GoodCase { "Shift+Return", kShift, "Enter" },
        GoodCase { "Ctrl+Ctrl+A", kCtrl, "A" }, GoodCase { "Meta+Space", kSuper, "Space" }));

struct BadCase {
    char const* text;
    char const* message;
};

class BadAccelerators : public ::testing::TestWithParam<BadCase> { };

TEST_P(BadAccelerators, AreRefusedWithTheirReason)
{
    auto parsed = parse_accelerator(GetParam().text);
    ASSERT_TRUE(parsed.is_error()) << GetParam().text;
    EXPECT_EQ(parsed.error().message(), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(Accelerator, BadAccelerators,
    ::testing::Values(BadCase { "", "invalid accelerator ``: it is empty" },
        BadCase { "Ctrl+Shift", "invalid accelerator `Ctrl+Shift`: it has no key after its modifiers" },
        BadCase { "Ctrl+A+B", "invalid accelerator `Ctrl+A+B`: the key `A` must come last" },
        BadCase { "Ctrl+Banana", "invalid accelerator `Ctrl+Banana`: unknown key `Banana`" },
        BadCase { "Ctrl++A", "invalid accelerator `Ctrl++A`: it has an empty part" },
        BadCase { "F0", "invalid accelerator `F0`: unknown key `F0`" }, BadCase { "F25", "invalid accelerator `F25`: unknown key `F25`" },
        BadCase { "F05", "invalid accelerator `F05`: unknown key `F05`" },
        BadCase { "DigitA", "invalid accelerator `DigitA`: unknown key `DigitA`" },
        BadCase { "Key1", "invalid accelerator `Key1`: unknown key `Key1`" }));

} // namespace
