#pragma once

// The six kinds of menu objects the page names in menu commands.

#include "base/error.h"
#include "bridge/dispatch/json_conversion.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

namespace casement {

enum class MenuItemKind { Menu, MenuItem, Predefined, Submenu, Check, Icon };

std::string_view menu_item_kind_name(MenuItemKind);
std::optional<MenuItemKind> parse_menu_item_kind(std::string_view);

// Menus and submenus hold items.
inline bool is_container(MenuItemKind kind)
{
    return kind == MenuItemKind::Menu || kind == MenuItemKind::Submenu;
}

template<> struct JsonConversion<MenuItemKind> {
    static ErrorOr<MenuItemKind> read(nlohmann::json const& value);
};

} // namespace casement
