// The predefined menu items that act on windows become the window changes
// both backends carry out: toggles follow the window's state, Hide keeps a
// window visible, Quit asks every window to close, and the other items are
// left to the backend.

#include "platform/core/window_menu_items.h"

#include "support/fake_backend.h"

#include <gtest/gtest.h>

using namespace casement;
using namespace casement::platform;
using namespace casement::testing;

namespace {

std::vector<size_t> kinds(FakeWindow const& window)
{
    std::vector<size_t> indexes;
    for (auto const& change : window.applied)
        indexes.push_back(change.index());
    return indexes;
}

} // namespace

TEST(WindowMenuItems, EachWindowItemIsTheChangeItAsksFor)
{
    struct Case {
        PredefinedMenuItem item;
        std::map<WindowFlag, bool> flags;
        size_t change;
    };
    std::vector<Case> const cases = {
        { PredefinedMenuItem::Minimize, {}, change_index<change::Minimize>() },
        { PredefinedMenuItem::Maximize, {}, change_index<change::Maximize>() },
        { PredefinedMenuItem::Maximize, { { WindowFlag::Maximized, true } }, change_index<change::Unmaximize>() },
        { PredefinedMenuItem::Fullscreen, {}, change_index<change::Fullscreen>() },
        { PredefinedMenuItem::CloseWindow, {}, change_index<change::Close>() },
        // The only window: hiding it would leave the program unreachable.
        { PredefinedMenuItem::Hide, { { WindowFlag::Visible, true } }, change_index<change::Minimize>() },
    };
    for (auto const& each : cases) {
        FakeBackend backend;
        backend.window("main").flags.insert(each.flags.begin(), each.flags.end());
        EXPECT_TRUE(perform_window_item(backend, "main", each.item)) << static_cast<int>(each.item);
        EXPECT_EQ(kinds(backend.window("main")), std::vector { each.change }) << static_cast<int>(each.item);
    }

    FakeBackend backend;
    backend.window("main").flags[WindowFlag::Fullscreen] = true;
    ASSERT_TRUE(perform_window_item(backend, "main", PredefinedMenuItem::Fullscreen));
    EXPECT_FALSE(std::get<change::Fullscreen>(backend.window("main").applied.at(0)).on);

    for (auto item : { PredefinedMenuItem::Copy, PredefinedMenuItem::Paste, PredefinedMenuItem::About, PredefinedMenuItem::Separator }) {
        EXPECT_FALSE(perform_window_item(backend, "main", item));
        EXPECT_EQ(backend.window("main").applied.size(), 1u);
    }
}

TEST(WindowMenuItems, HideHidesOnlyWhileAnotherWindowIsVisibleAndQuitAsksEveryWindow)
{
    FakeBackend backend;
    auto& main = backend.window("main");
    auto& second = backend.add_window("second");
    main.flags[WindowFlag::Visible] = true;
    second.flags[WindowFlag::Visible] = true;

    ASSERT_TRUE(perform_window_item(backend, "second", PredefinedMenuItem::Hide));
    EXPECT_EQ(kinds(second), std::vector { change_index<change::Hide>() });
    second.flags[WindowFlag::Visible] = false;
    ASSERT_TRUE(perform_window_item(backend, "main", PredefinedMenuItem::Hide));
    EXPECT_EQ(kinds(main), std::vector { change_index<change::Minimize>() });

    // Quit needs no window of its own: a menu may outlive the one it was on.
    ASSERT_TRUE(perform_window_item(backend, "gone", PredefinedMenuItem::Quit));
    EXPECT_EQ(kinds(main), (std::vector { change_index<change::Minimize>(), change_index<change::Close>() }));
    EXPECT_EQ(kinds(second), (std::vector { change_index<change::Hide>(), change_index<change::Close>() }));
}
