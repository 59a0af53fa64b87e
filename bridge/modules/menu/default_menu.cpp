#include "bridge/modules/menu/default_menu.h"

#include "bridge/modules/menu/predefined_item.h"

#include <initializer_list>

namespace casement {

namespace {

using platform::PredefinedMenuItem;

} // namespace

platform::AboutMetadata about_app_metadata(AppContext const& context)
{
    platform::AboutMetadata about;
    about.name = context.config.display_name.value_or(context.package.name);
    about.version = context.config.version_text.value_or(context.package.version.to_string());
    if (!context.package.authors.empty())
        about.authors.push_back(context.package.authors);
    if (!context.package.description.empty())
        about.comments = context.package.description;
    if (context.default_window_icon.width && context.default_window_icon.height) {
        auto const& icon = context.default_window_icon;
        about.icon = platform::MenuIcon { icon.width, icon.height,
            std::make_shared<std::vector<uint8_t> const>(icon.rgba.begin(), icon.rgba.end()), {} };
    }
    return about;
}

std::shared_ptr<MenuNode> build_default_menu(MenuNodeMaker const& make_node, platform::AboutMetadata const& app_about)
{
    auto predefined = [&](PredefinedMenuItem item) {
        auto node = make_node(MenuItemKind::Predefined, std::nullopt);
        node->predefined = item;
        if (item == PredefinedMenuItem::About)
            node->about = app_about;
        node->state.text = default_predefined_text(item, node->about ? &*node->about : nullptr);
        node->state.accelerator = default_predefined_accelerator(item);
        return node;
    };
    auto submenu = [&](char const* text, std::initializer_list<PredefinedMenuItem> items) {
        auto node = make_node(MenuItemKind::Submenu, std::nullopt);
        node->state.text = text;
        for (auto item : items)
            node->insert_child(node->children().size(), predefined(item));
        return node;
    };

    auto menu = make_node(MenuItemKind::Menu, std::nullopt);
    auto add = [&](std::shared_ptr<MenuNode> child) { menu->insert_child(menu->children().size(), std::move(child)); };
    add(submenu("File", { PredefinedMenuItem::Quit }));
    add(submenu("Edit",
        { PredefinedMenuItem::Undo, PredefinedMenuItem::Redo, PredefinedMenuItem::Separator, PredefinedMenuItem::Cut,
            PredefinedMenuItem::Copy, PredefinedMenuItem::Paste, PredefinedMenuItem::Separator, PredefinedMenuItem::SelectAll }));
    add(submenu("View", { PredefinedMenuItem::Fullscreen }));
    add(submenu("Window",
        { PredefinedMenuItem::Minimize, PredefinedMenuItem::Maximize, PredefinedMenuItem::Separator, PredefinedMenuItem::CloseWindow }));
    add(submenu("Help", { PredefinedMenuItem::About }));
    return menu;
}

} // namespace casement
