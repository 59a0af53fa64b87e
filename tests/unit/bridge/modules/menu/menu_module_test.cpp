#include "bridge/modules/image/image_module.h"
#include "bridge/modules/menu/menu_node.h"
#include "bridge/modules/menu/menu_module.h"
#include "bridge/modules/resources/resources_module.h"

#include "support/fake_native_menus.h"
#include "support/module_call_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>

using namespace casement;
using namespace casement::testing;
using nlohmann::json;

namespace {

platform::AboutMetadata test_about()
{
    platform::AboutMetadata about;
    about.name = "Quillet Dev";
    about.version = "1.0.0";
    return about;
}

class MenuModuleTest : public ::testing::Test {
protected:
    MenuModuleTest()
    {
        bridge->register_module(std::make_shared<ResourcesModule>(resources));
        bridge->register_module(std::make_shared<ImageModule>(resources));
        bridge->register_module(std::make_shared<MenuModule>(resources, bridge->parked_payloads(), native, test_about()));
    }

    Answer menu(std::string_view command, json const& payload) { return invoke(*bridge, caller, "menu", command, payload); }

    // A successful answer's value.
    json ok(std::string_view command, json const& payload)
    {
        auto answer = menu(command, payload);
        EXPECT_TRUE(answer.ok) << command << ": " << answer.body;
        return answer.ok ? answer.json() : json();
    }

    // [rid, id] of a new object.
    json create(std::string_view kind, json options, std::optional<std::string> handler = std::nullopt)
    {
        json payload = { { "kind", kind }, { "options", std::move(options) } };
        if (handler)
            payload["handler"] = *handler;
        return ok("new", payload);
    }

    json items(json const& rid, std::string_view kind) { return ok("items", { { "rid", rid }, { "kind", kind } }); }

    // The ids of a container's items, in order.
    std::vector<std::string> item_ids(json const& rid, std::string_view kind)
    {
        std::vector<std::string> ids;
        for (auto const& item : items(rid, kind))
            ids.push_back(item[1].get<std::string>());
        return ids;
    }

    // The key under which the shown window menu carries the entry with `text`.
    std::optional<platform::MenuItemKey> shown_key(std::vector<platform::MenuEntry> const& entries, std::string_view text)
    {
        for (auto const& entry : entries) {
            if (entry.state.text == text)
                return entry.key;
            if (auto key = shown_key(entry.children, text))
                return key;
        }
        return std::nullopt;
    }

    std::vector<std::string> scripts() const { return caller.page->scripts(); }

    // Declared before the bridge: the module it registers points at it.
    FakeNativeMenus native;
    std::shared_ptr<ResourceTable> resources = std::make_shared<ResourceTable>();
    std::unique_ptr<PageBridge> bridge = make_bridge(compiled_in_grants());
    Caller caller;
};

TEST_F(MenuModuleTest, NestedOptionsBuildTheWholeTree)
{
    auto menu_ref = create("Menu",
        { { "id", "main-menu" },
            { "items",
                { { { "text", "File" },
                      { "items",
                          { { { "id", "open" }, { "text", "Open" }, { "accelerator", "CmdOrCtrl+O" } }, { { "item", "Separator" } },
                              { { "text", "Recent" },
                                  { "items", { { { "id", "pinned" }, { "text", "Pinned" }, { "checked", true } } } } } } } },
                    { { "id", "quit" }, { "item", "Quit" } } } } });
    ASSERT_EQ(menu_ref.size(), 2u);
    EXPECT_EQ(menu_ref[1], "main-menu");

    auto top = items(menu_ref[0], "Menu");
    ASSERT_EQ(top.size(), 2u);
    EXPECT_EQ(top[0][2], "Submenu");
    EXPECT_EQ(top[1][1], "quit");
    EXPECT_EQ(top[1][2], "Predefined");
    EXPECT_EQ(ok("text", { { "rid", top[1][0] }, { "kind", "Predefined" } }), "Quit");

    auto file = items(top[0][0], "Submenu");
    ASSERT_EQ(file.size(), 3u);
    EXPECT_EQ(file[0][1], "open");
    EXPECT_EQ(file[0][2], "MenuItem");
    EXPECT_EQ(file[1][2], "Predefined");
    EXPECT_EQ(file[2][2], "Submenu");

    auto recent = items(file[2][0], "Submenu");
    ASSERT_EQ(recent.size(), 1u);
    EXPECT_EQ(recent[0][1], "pinned");
    EXPECT_EQ(recent[0][2], "Check");
    EXPECT_EQ(ok("is_checked", { { "rid", recent[0][0] } }), true);
    EXPECT_EQ(ok("text", { { "rid", recent[0][0] }, { "kind", "Check" } }), "Pinned");

    // The same items keep their ids while open.
    EXPECT_EQ(items(menu_ref[0], "Menu"), top);

    // What the platform receives.
    ASSERT_TRUE(menu("set_as_window_menu", { { "rid", menu_ref[0] } }).ok);
    auto const& shown = native.window_menus.at("main");
    ASSERT_TRUE(shown.has_value());
    ASSERT_EQ(shown->items.size(), 2u);
    auto const& open = shown->items[0].children[0];
    EXPECT_EQ(open.state.text, "Open");
    ASSERT_TRUE(open.state.accelerator.has_value());
    EXPECT_EQ(*open.state.accelerator, (platform::MenuAccelerator { platform::MenuAccelerator::Ctrl, platform::MenuKey::letter('O') }));
    EXPECT_EQ(shown->items[0].children[1].kind, platform::MenuEntryKind::Predefined);
    EXPECT_EQ(shown->items[0].children[1].predefined, platform::PredefinedMenuItem::Separator);
    EXPECT_TRUE(shown->items[0].children[2].children[0].state.checked);
    EXPECT_EQ(shown->items[1].predefined, platform::PredefinedMenuItem::Quit);
}

TEST_F(MenuModuleTest, GetFindsDirectItemsById)
{
    auto menu_ref
        = create("Menu", { { "items", { { { "id", "a" }, { "text", "A" } }, { { "id", "b" }, { "text", "B" }, { "checked", false } } } } });
    auto found = ok("get", { { "rid", menu_ref[0] }, { "kind", "Menu" }, { "id", "b" } });
    ASSERT_TRUE(found.is_array());
    EXPECT_EQ(found[1], "b");
    EXPECT_EQ(found[2], "Check");
    EXPECT_EQ(found, items(menu_ref[0], "Menu")[1]);
    EXPECT_TRUE(ok("get", { { "rid", menu_ref[0] }, { "kind", "Menu" }, { "id", "zzz" } }).is_null());
}

TEST_F(MenuModuleTest, PropertiesChangeAndReachTheShownMenu)
{
    auto item = create("Check", { { "text", "Wrap" }, { "checked", false }, { "enabled", true } });
    auto menu_ref = create("Menu", { { "items", { { item[0], "Check" } } } });
    ASSERT_TRUE(menu("set_as_window_menu", { { "rid", menu_ref[0] } }).ok);
    auto key = shown_key(native.window_menus.at("main")->items, "Wrap");
    ASSERT_TRUE(key);

    ASSERT_TRUE(menu("set_text", { { "rid", item[0] }, { "kind", "Check" }, { "text", "Word wrap" } }).ok);
    ASSERT_TRUE(menu("set_enabled", { { "rid", item[0] }, { "kind", "Check" }, { "enabled", false } }).ok);
    ASSERT_TRUE(menu("set_checked", { { "rid", item[0] }, { "checked", true } }).ok);
    ASSERT_TRUE(menu("set_accelerator", { { "rid", item[0] }, { "kind", "Check" }, { "accelerator", "Alt+Shift+W" } }).ok);

    EXPECT_EQ(ok("text", { { "rid", item[0] }, { "kind", "Check" } }), "Word wrap");
    EXPECT_EQ(ok("is_enabled", { { "rid", item[0] }, { "kind", "Check" } }), false);
    EXPECT_EQ(ok("is_checked", { { "rid", item[0] } }), true);

    ASSERT_EQ(native.updates.size(), 4u);
    auto const& [updated_key, last] = native.updates.back();
    EXPECT_EQ(updated_key, *key);
    EXPECT_EQ(last.text, "Word wrap");
    EXPECT_FALSE(last.enabled);
    EXPECT_TRUE(last.checked);
    EXPECT_EQ(last.accelerator,
        (platform::MenuAccelerator { platform::MenuAccelerator::Alt | platform::MenuAccelerator::Shift, platform::MenuKey::letter('W') }));

    ASSERT_TRUE(menu("set_accelerator", { { "rid", item[0] }, { "kind", "Check" }, { "accelerator", nullptr } }).ok);
    EXPECT_FALSE(native.updates.back().second.accelerator.has_value());
}

TEST_F(MenuModuleTest, InsertRemoveAndRemoveAtReshapeTheMenu)
{
    auto menu_ref = create("Menu", { { "items", { { { "id", "a" }, { "text", "A" } }, { { "id", "b" }, { "text", "B" } } } } });
    auto rid = menu_ref[0];
    ASSERT_TRUE(
        menu("insert", { { "rid", rid }, { "kind", "Menu" }, { "items", { { { "id", "c" }, { "text", "C" } } } }, { "position", 1 } }).ok);
    EXPECT_EQ(item_ids(rid, "Menu"), (std::vector<std::string> { "a", "c", "b" }));

    ASSERT_TRUE(menu("prepend", { { "rid", rid }, { "kind", "Menu" }, { "items", { { { "id", "p" }, { "text", "P" } } } } }).ok);
    ASSERT_TRUE(menu("append", { { "rid", rid }, { "kind", "Menu" }, { "items", { { { "id", "z" }, { "item", "Separator" } } } } }).ok);
    // A position past the end appends.
    ASSERT_TRUE(menu("insert", { { "rid", rid }, { "kind", "Menu" }, { "items", { { { "id", "end" } } } }, { "position", 99 } }).ok);
    EXPECT_EQ(item_ids(rid, "Menu"), (std::vector<std::string> { "p", "a", "c", "b", "z", "end" }));

    auto b = ok("get", { { "rid", rid }, { "kind", "Menu" }, { "id", "b" } });
    ASSERT_TRUE(menu("remove", { { "rid", rid }, { "kind", "Menu" }, { "item", { b[0], "MenuItem" } } }).ok);
    EXPECT_EQ(item_ids(rid, "Menu"), (std::vector<std::string> { "p", "a", "c", "z", "end" }));
    EXPECT_EQ(
        menu("remove", { { "rid", rid }, { "kind", "Menu" }, { "item", { b[0], "MenuItem" } } }).error(), "the item is not in this menu");

    auto removed = ok("remove_at", { { "rid", rid }, { "kind", "Menu" }, { "position", 1 } });
    ASSERT_TRUE(removed.is_array());
    EXPECT_EQ(removed[1], "a");
    EXPECT_EQ(removed[2], "MenuItem");
    // The removed item lives on under its id and can go back in.
    EXPECT_EQ(ok("text", { { "rid", removed[0] }, { "kind", "MenuItem" } }), "A");
    ASSERT_TRUE(menu("append", { { "rid", rid }, { "kind", "Menu" }, { "items", { { removed[0], "MenuItem" } } } }).ok);
    EXPECT_EQ(item_ids(rid, "Menu"), (std::vector<std::string> { "p", "c", "z", "end", "a" }));

    EXPECT_TRUE(ok("remove_at", { { "rid", rid }, { "kind", "Menu" }, { "position", 5 } }).is_null());
    EXPECT_EQ(menu("remove_at", { { "rid", rid }, { "kind", "Menu" }, { "position", -1 } }).error(),
        "invalid args `position` for command `remove_at`: integer -1 is out of range");
}

TEST_F(MenuModuleTest, ChangesToAShownMenuReachTheWindow)
{
    auto submenu = create("Submenu", { { "text", "Tools" } });
    auto menu_ref = create("Menu", { { "items", { { submenu[0], "Submenu" } } } });
    ASSERT_TRUE(menu("set_as_window_menu", { { "rid", menu_ref[0] } }).ok);
    EXPECT_TRUE(native.window_menus.at("main")->items[0].children.empty());

    // A change deep inside the menu shows without setting it again.
    ASSERT_TRUE(menu("append", { { "rid", submenu[0] }, { "kind", "Submenu" }, { "items", { { { "text", "Lint" } } } } }).ok);
    auto const& shown = native.window_menus.at("main");
    ASSERT_EQ(shown->items[0].children.size(), 1u);
    EXPECT_EQ(shown->items[0].children[0].state.text, "Lint");
}

TEST_F(MenuModuleTest, ActivationSendsTheItemIdThroughItsHandlerChannel)
{
    auto save = create("MenuItem", { { "id", "save" }, { "text", "Save" } }, "__CHANNEL__:77");
    auto menu_ref = create("Menu",
        { { "items", { { save[0], "MenuItem" }, { { "id", "nested" }, { "text", "Nested" }, { "handler", "__CHANNEL__:78" } } } } });
    ASSERT_TRUE(menu("set_as_window_menu", { { "rid", menu_ref[0] } }).ok);
    auto const& shown = native.window_menus.at("main")->items;

    native.activate(*shown_key(shown, "Save"));
    native.activate(*shown_key(shown, "Save"));
    native.activate(*shown_key(shown, "Nested"));

    auto sent = scripts();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0], R"(window.__CASEMENT_INTERNALS__.runCallback(77, {message: "save", index: 0}))");
    EXPECT_EQ(sent[1], R"(window.__CASEMENT_INTERNALS__.runCallback(77, {message: "save", index: 1}))");
    EXPECT_EQ(sent[2], R"(window.__CASEMENT_INTERNALS__.runCallback(78, {message: "nested", index: 0}))");
}

TEST_F(MenuModuleTest, ItemsSharingAChannelNumberItsMessagesInOneSequence)
{
    // The same channel named by the call and by its options, and by a second item.
    auto first = create("MenuItem", { { "id", "one" }, { "text", "One" }, { "handler", "__CHANNEL__:40" } }, "__CHANNEL__:40");
    auto second = create("MenuItem", { { "id", "two" }, { "text", "Two" } }, "__CHANNEL__:40");
    auto root = create("Menu", { { "items", { { first[0], "MenuItem" }, { second[0], "MenuItem" } } } });
    ASSERT_TRUE(menu("popup", { { "rid", root[0] }, { "kind", "Menu" } }).ok);
    auto const& shown = native.popups.at(0).menu.items;
    native.activate(shown.at(1).key);
    native.activate(shown.at(0).key);
    auto sent = scripts();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0], R"(window.__CASEMENT_INTERNALS__.runCallback(40, {message: "two", index: 0}))");
    EXPECT_EQ(sent[1], R"(window.__CASEMENT_INTERNALS__.runCallback(40, {message: "one", index: 1}))");

    // The channel ends once, when the last item naming it is gone.
    native.popups.clear();
    for (auto const& rid : { first[0], second[0], root[0] })
        ASSERT_TRUE(invoke(*bridge, caller, "resources", "close", { { "rid", rid } }).ok);
    sent = scripts();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[2], R"(window.__CASEMENT_INTERNALS__.runCallback(40, {end: true, index: 2}))");
}

TEST_F(MenuModuleTest, ActivatingACheckItemFlipsItAndTellsThePage)
{
    auto item = create("Check", { { "id", "bold" }, { "text", "Bold" }, { "checked", false } }, "__CHANNEL__:5");
    auto menu_ref = create("Menu", { { "items", { { item[0], "Check" } } } });
    ASSERT_TRUE(menu("popup", { { "rid", menu_ref[0] }, { "kind", "Menu" } }).ok);
    ASSERT_EQ(native.popups.size(), 1u);
    auto key = native.popups[0].menu.items.at(0).key;

    native.activate(key);
    EXPECT_EQ(ok("is_checked", { { "rid", item[0] } }), true);
    ASSERT_FALSE(native.updates.empty());
    EXPECT_EQ(native.updates.back().first, key);
    EXPECT_TRUE(native.updates.back().second.checked);
    native.activate(key);
    EXPECT_EQ(ok("is_checked", { { "rid", item[0] } }), false);
    EXPECT_EQ(scripts().size(), 2u);
}

TEST_F(MenuModuleTest, ItemsKeepWorkingAfterThePageClosesTheirIds)
{
    auto item = create("MenuItem", { { "id", "x" }, { "text", "X" } }, "__CHANNEL__:9");
    auto menu_ref = create("Menu", { { "items", { { item[0], "MenuItem" } } } });
    ASSERT_TRUE(menu("set_as_window_menu", { { "rid", menu_ref[0] } }).ok);
    ASSERT_TRUE(invoke(*bridge, caller, "resources", "close", { { "rid", item[0] } }).ok);
    ASSERT_TRUE(invoke(*bridge, caller, "resources", "close", { { "rid", menu_ref[0] } }).ok);
    EXPECT_EQ(menu("text", { { "rid", item[0] }, { "kind", "MenuItem" } }).error(), "The resource id " + item[0].dump() + " is invalid.");

    native.activate(*shown_key(native.window_menus.at("main")->items, "X"));
    ASSERT_EQ(scripts().size(), 1u);
    EXPECT_EQ(scripts()[0], R"(window.__CASEMENT_INTERNALS__.runCallback(9, {message: "x", index: 0}))");
}

TEST_F(MenuModuleTest, ADroppedItemEndsItsHandlerChannel)
{
    auto item = create("MenuItem", { { "text", "Gone" } }, "__CHANNEL__:31");
    ASSERT_TRUE(invoke(*bridge, caller, "resources", "close", { { "rid", item[0] } }).ok);
    ASSERT_EQ(scripts().size(), 1u);
    EXPECT_EQ(scripts()[0], R"(window.__CASEMENT_INTERNALS__.runCallback(31, {end: true, index: 0}))");
}

TEST_F(MenuModuleTest, WindowAndAppMenusAnswerTheMenuTheyReplace)
{
    auto first = create("Menu", { { "id", "first" } });
    auto second = create("Menu", { { "id", "second" } });
    EXPECT_TRUE(ok("set_as_window_menu", { { "rid", first[0] }, { "window", nullptr } }).is_null());
    EXPECT_EQ(ok("set_as_window_menu", { { "rid", second[0] }, { "window", "main" } }), first);
    EXPECT_EQ(menu("set_as_window_menu", { { "rid", first[0] }, { "window", "settings" } }).error(), "window not found");

    EXPECT_TRUE(ok("set_as_app_menu", { { "rid", first[0] } }).is_null());
    ASSERT_TRUE(native.app_menu.has_value());
    EXPECT_EQ(ok("set_as_app_menu", { { "rid", second[0] } }), first);

    // A replaced menu whose id the page closed is named anew.
    ASSERT_TRUE(invoke(*bridge, caller, "resources", "close", { { "rid", second[0] } }).ok);
    auto previous = ok("set_as_app_menu", { { "rid", first[0] } });
    ASSERT_TRUE(previous.is_array());
    EXPECT_NE(previous[0], second[0]);
    EXPECT_EQ(previous[1], "second");
}

TEST_F(MenuModuleTest, PopupOpensAtTheGivenPosition)
{
    auto menu_ref = create("Submenu", { { "text", "Context" }, { "items", { { { "text", "Cut" } } } } });
    ASSERT_TRUE(menu("popup",
        { { "rid", menu_ref[0] }, { "kind", "Submenu" }, { "window", "main" },
            { "at", { { "Logical", { { "x", 10 }, { "y", 20.5 } } } } } })
                    .ok);
    ASSERT_EQ(native.popups.size(), 1u);
    ASSERT_TRUE(native.popups[0].at.has_value());
    EXPECT_TRUE(native.popups[0].at->logical);
    EXPECT_EQ(native.popups[0].at->x, 10);
    EXPECT_EQ(native.popups[0].at->y, 20.5);
    EXPECT_EQ(native.popups[0].menu.items.at(0).state.text, "Cut");

    EXPECT_EQ(
        menu("popup", { { "rid", menu_ref[0] }, { "kind", "Submenu" }, { "at", { { "Sideways", { { "x", 1 }, { "y", 2 } } } } } }).error(),
        R"(invalid args `at` for command `popup`: expected {"Physical": {"x", "y"}} or {"Logical": {"x", "y"}})");
    EXPECT_EQ(menu("popup", { { "rid", menu_ref[0] }, { "kind", "Submenu" }, { "window", "nowhere" } }).error(), "window not found");
}

TEST_F(MenuModuleTest, MenusCannotHoldThemselvesOrNestTooDeep)
{
    auto outer = create("Submenu", { { "text", "Outer" } });
    auto inner = create("Submenu", { { "text", "Inner" } });
    auto append = [&](json const& container, json const& item) {
        return menu("append", { { "rid", container[0] }, { "kind", "Submenu" }, { "items", { { item[0], "Submenu" } } } });
    };
    EXPECT_EQ(
        append(outer, outer).error(), "invalid args `items` for command `append`: a submenu cannot hold itself or a menu that contains it");
    ASSERT_TRUE(append(outer, inner).ok);
    EXPECT_EQ(
        append(inner, outer).error(), "invalid args `items` for command `append`: a submenu cannot hold itself or a menu that contains it");

    auto root = create("Menu", json::object());
    EXPECT_EQ(menu("append", { { "rid", root[0] }, { "kind", "Menu" }, { "items", { { root[0], "Menu" } } } }).error(),
        "invalid args `items` for command `append`: a menu cannot be an item of another menu");

    // A chain of submenus, each appended to the last, stops at the nesting bound.
    auto chain_top = create("Submenu", { { "text", "0" } });
    auto last = chain_top;
    Answer refused;
    for (int level = 1; level <= 101; ++level) {
        auto next = create("Submenu", { { "text", std::to_string(level) } });
        auto answer = append(last, next);
        if (!answer.ok) {
            refused = answer;
            EXPECT_EQ(level, 101);
            break;
        }
        last = next;
    }
    EXPECT_EQ(refused.error(), "invalid args `items` for command `append`: menus cannot nest more than 100 levels deep");
    // Hanging the chain below another submenu would make it too deep, too.
    auto holder = create("Submenu", { { "text", "holder" } });
    EXPECT_FALSE(append(holder, chain_top).ok);
}

TEST_F(MenuModuleTest, SharedItemsMayNotMultiplyTheShownMenuWithoutBound)
{
    // Each level holds the next twice: 2^30 paths through 30 nodes.
    auto level = create("Submenu", { { "text", "leaf" } });
    for (int depth = 0; depth < 30; ++depth) {
        auto up = create("Submenu", { { "text", "level" } });
        ASSERT_TRUE(
            menu("append", { { "rid", up[0] }, { "kind", "Submenu" }, { "items", { { level[0], "Submenu" }, { level[0], "Submenu" } } } })
                .ok);
        level = up;
    }
    auto root = create("Menu", { { "items", { { level[0], "Submenu" } } } });
    ASSERT_TRUE(menu("set_as_window_menu", { { "rid", root[0] } }).ok);
    std::function<size_t(std::vector<platform::MenuEntry> const&)> count = [&](auto const& entries) {
        size_t total = entries.size();
        for (auto const& entry : entries)
            total += count(entry.children);
        return total;
    };
    EXPECT_EQ(count(native.window_menus.at("main")->items), kMaxShownMenuEntries);
}

TEST_F(MenuModuleTest, IconsComeFromImagesOrNativeNames)
{
    auto image = invoke(*bridge, caller, "image", "new", { { "rgba", { 1, 2, 3, 4 } }, { "width", 1 }, { "height", 1 } }).json();
    auto with_image = create("Icon", { { "text", "Pic" }, { "icon", image } });
    auto with_name = create("Icon", { { "text", "Plus" }, { "icon", "Add" } });
    // Closing the image leaves the item's icon intact.
    ASSERT_TRUE(invoke(*bridge, caller, "resources", "close", { { "rid", image } }).ok);
    auto root = create("Menu", { { "items", { { with_image[0], "Icon" }, { with_name[0], "Icon" } } } });
    ASSERT_TRUE(menu("popup", { { "rid", root[0] }, { "kind", "Menu" } }).ok);
    auto const& shown = native.popups.at(0).menu.items;
    ASSERT_TRUE(shown.at(0).state.icon.has_value());
    EXPECT_EQ(shown[0].state.icon->width, 1u);
    EXPECT_EQ(*shown[0].state.icon->rgba, (std::vector<uint8_t> { 1, 2, 3, 4 }));
    EXPECT_EQ(shown.at(1).state.icon->native_name, "Add");

    EXPECT_EQ(menu("set_icon", { { "rid", with_name[0] }, { "kind", "Icon" }, { "icon", "/usr/share/icons/x.png" } }).error(),
        "creating an image from a file path is only supported when image decoding support is enabled in the build");
    EXPECT_EQ(menu("set_icon", { { "rid", with_name[0] }, { "kind", "Icon" }, { "icon", { 137, 80 } } }).error(),
        "creating an image from encoded bytes is only supported when image decoding support is enabled in the build");
    EXPECT_EQ(menu("set_icon", { { "rid", with_name[0] }, { "kind", "Icon" }, { "icon", image } }).error(),
        "The resource id " + image.dump() + " is invalid.");
    ASSERT_TRUE(menu("set_icon", { { "rid", with_name[0] }, { "kind", "Icon" }, { "icon", nullptr } }).ok);
    EXPECT_FALSE(native.updates.back().second.icon.has_value());
}

TEST_F(MenuModuleTest, DefaultMenuHoldsTheUsualSubmenus)
{
    auto menu_ref = ok("create_default", json::object());
    ASSERT_EQ(menu_ref.size(), 2u);
    std::vector<std::string> titles;
    for (auto const& item : items(menu_ref[0], "Menu"))
        titles.push_back(ok("text", { { "rid", item[0] }, { "kind", item[2] } }).get<std::string>());
    EXPECT_EQ(titles, (std::vector<std::string> { "File", "Edit", "View", "Window", "Help" }));

    ASSERT_TRUE(menu("set_as_window_menu", { { "rid", menu_ref[0] } }).ok);
    auto const& help = native.window_menus.at("main")->items.at(4).children;
    ASSERT_EQ(help.size(), 1u);
    EXPECT_EQ(help[0].predefined, platform::PredefinedMenuItem::About);
    EXPECT_EQ(help[0].state.text, "About Quillet Dev");
    ASSERT_TRUE(help[0].about.has_value());
    EXPECT_EQ(help[0].about->version, "1.0.0");
}

TEST_F(MenuModuleTest, AboutItemsCarryTheirMetadata)
{
    auto about = create("Predefined",
        { { "item", { { "About", { { "name", "Quillet" }, { "authors", { "A", "B" } }, { "website", "https://example.com" } } } } } });
    auto root = create("Menu", { { "items", { { about[0], "Predefined" } } } });
    ASSERT_TRUE(menu("popup", { { "rid", root[0] }, { "kind", "Menu" } }).ok);
    auto const& entry = native.popups.at(0).menu.items.at(0);
    EXPECT_EQ(entry.state.text, "About Quillet");
    ASSERT_TRUE(entry.about.has_value());
    EXPECT_EQ(entry.about->authors, (std::vector<std::string> { "A", "B" }));
    EXPECT_EQ(entry.about->website, "https://example.com");
}

TEST_F(MenuModuleTest, NativeRolesOfAnotherSystemDoNothing)
{
    auto submenu = create("Submenu", { { "text", "Window" } });
    EXPECT_TRUE(ok("set_as_windows_menu_for_nsapp", { { "rid", submenu[0] } }).is_null());
    EXPECT_TRUE(ok("set_as_help_menu_for_nsapp", { { "rid", submenu[0] } }).is_null());
    auto root = create("Menu", json::object());
    EXPECT_EQ(menu("set_as_help_menu_for_nsapp", { { "rid", root[0] } }).error(), "The resource id " + root[0].dump() + " is invalid.");
}

struct RefusedCase {
    char const* name;
    char const* command;
    json payload; // "$item" stands for the rid of a plain item, "$menu" for a menu's
    std::string message;
};

class MenuRefusals : public MenuModuleTest, public ::testing::WithParamInterface<RefusedCase> { };

json substitute(json value, json const& item, json const& menu)
{
    if (value == "$item")
        return item;
    if (value == "$menu")
        return menu;
    if (value.is_structured()) {
        for (auto& member : value)
            member = substitute(member, item, menu);
    }
    return value;
}

TEST_P(MenuRefusals, AnswerTheirMessage)
{
    auto item = create("MenuItem", { { "text", "Plain" } });
    auto root = create("Menu", json::object());
    auto payload = substitute(GetParam().payload, item[0], root[0]);
    auto message = GetParam().message;
    for (auto [marker, value] : { std::pair { "$item", item[0] }, std::pair { "$menu", root[0] } }) {
        if (auto at = message.find(marker); at != std::string::npos)
            message.replace(at, std::string_view(marker).size(), value.dump());
    }
    EXPECT_EQ(menu(GetParam().command, payload).error(), message);
}

INSTANTIATE_TEST_SUITE_P(MenuModule, MenuRefusals,
    ::testing::Values(
        RefusedCase { "UnknownKind", "new", { { "kind", "Tray" } },
            R"(invalid args `kind` for command `new`: unknown menu item kind "Tray", expected one of Menu, MenuItem, Predefined, Submenu, Check, Icon)" },
        RefusedCase { "OptionsNotAnObject", "new", { { "kind", "MenuItem" }, { "options", 5 } },
            "invalid args `options` for command `new`: menu item options must be an object, but got number" },
        RefusedCase { "TextNotAString", "new", { { "kind", "MenuItem" }, { "options", { { "text", 5 } } } },
            "invalid args `options` for command `new`: menu item option `text`: type must be string, but is number" },
        RefusedCase { "BadHandler", "new", { { "kind", "MenuItem" }, { "options", json::object() }, { "handler", "nope" } },
            "invalid args `handler` for command `new`: invalid channel value `nope`, expected a string in the `__CHANNEL__:ID` format" },
        RefusedCase { "BadNestedHandler", "new", { { "kind", "Menu" }, { "options", { { "items", { { { "handler", 12 } } } } } } },
            "invalid args `options` for command `new`: invalid channel value `12`, expected a string in the `__CHANNEL__:ID` format" },
        RefusedCase { "BadAccelerator", "new", { { "kind", "MenuItem" }, { "options", { { "accelerator", "Ctrl+Banana" } } } },
            "invalid args `options` for command `new`: invalid accelerator `Ctrl+Banana`: unknown key `Banana`" },
        RefusedCase { "PredefinedWithoutItem", "new", { { "kind", "Predefined" }, { "options", json::object() } },
            "invalid args `options` for command `new`: menu item option `item` is missing for a predefined item" },
        RefusedCase { "UnknownPredefined", "new", { { "kind", "Predefined" }, { "options", { { "item", "Explode" } } } },
            R"(invalid args `options` for command `new`: unknown predefined menu item "Explode")" },
        RefusedCase { "ReferenceOfWrongKind", "append",
            { { "rid", "$menu" }, { "kind", "Menu" }, { "items", json::array({ json::array({ "$item", "Check" }) }) } },
            "The resource id $item is invalid." },
        RefusedCase { "ReferenceNotAPair", "append",
            { { "rid", "$menu" }, { "kind", "Menu" }, { "items", json::array({ json::array({ "$item" }) }) } },
            "invalid args `items` for command `append`: an item reference must be a list [rid, kind], but got [$item]" },
        RefusedCase { "UnknownReference", "append", { { "rid", "$menu" }, { "kind", "Menu" }, { "items", { { 4000000, "MenuItem" } } } },
            "The resource id 4000000 is invalid." },
        RefusedCase { "ItemsNotAList", "append", { { "rid", "$menu" }, { "kind", "Menu" }, { "items", "x" } },
            "invalid args `items` for command `append`: menu items must be a list, but got string" },
        RefusedCase { "AppendToAPlainItem", "append", { { "rid", "$item" }, { "kind", "MenuItem" }, { "items", json::array() } },
            "`append` does not apply to a MenuItem" },
        RefusedCase { "KindDoesNotMatchRid", "text", { { "rid", "$item" }, { "kind", "Submenu" } }, "The resource id $item is invalid." },
        RefusedCase { "TextOfAMenu", "text", { { "rid", "$menu" }, { "kind", "Menu" } }, "`text` does not apply to a Menu" },
        RefusedCase { "CheckedOfAPlainItem", "is_checked", { { "rid", "$item" } }, "The resource id $item is invalid." },
        RefusedCase { "IconOfAPlainItem", "set_icon", { { "rid", "$item" }, { "kind", "MenuItem" }, { "icon", nullptr } },
            "`set_icon` does not apply to a MenuItem" },
        RefusedCase { "WindowMenuOfAnItem", "set_as_window_menu", { { "rid", "$item" } }, "The resource id $item is invalid." },
        RefusedCase { "MissingRid", "items", { { "kind", "Menu" } },
            "invalid args `rid` for command `items`: command items missing required key rid" }),
    [](auto const& test_case) { return std::string(test_case.param.name); });

} // namespace
