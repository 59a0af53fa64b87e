#include "bridge/modules/menu/menu_item_kind.h"

#include <array>
#include <string>
#include <utility>

namespace casement {

namespace {

constexpr std::array<std::pair<MenuItemKind, std::string_view>, 6> kMenuItemKindNames { {
    { MenuItemKind::Menu, "Menu" },
    { MenuItemKind::MenuItem, "MenuItem" },
    { MenuItemKind::Predefined, "Predefined" },
    { MenuItemKind::Submenu, "Submenu" },
    { MenuItemKind::Check, "Check" },
    { MenuItemKind::Icon, "Icon" },
} };

} // namespace

std::string_view menu_item_kind_name(MenuItemKind kind)
{
    for (auto const& [candidate, name] : kMenuItemKindNames) {
        if (candidate == kind)
            return name;
    }
    return "MenuItem";
}

std::optional<MenuItemKind> parse_menu_item_kind(std::string_view text)
{
    for (auto const& [kind, name] : kMenuItemKindNames) {
        if (name == text)
            return kind;
    }
    return std::nullopt;
}

ErrorOr<MenuItemKind> JsonConversion<MenuItemKind>::read(nlohmann::json const& value)
{
    auto const* text = value.get_ptr<nlohmann::json::string_t const*>();
    if (!text)
        return Error::invalid_input("expected a menu item kind text, but got " + std::string(value.type_name()));
    if (auto kind = parse_menu_item_kind(*text))
        return *kind;
    return Error::invalid_input(
        "unknown menu item kind " + write_json(*text) + ", expected one of Menu, MenuItem, Predefined, Submenu, Check, Icon");
}

} // namespace casement
