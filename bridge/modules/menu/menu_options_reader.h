#pragma once

// Builds menu nodes from what the page passes: item options objects, nested
// through their "items" to any depth the payload allows, and item
// references [rid, kind] to nodes made earlier. A member of the wrong shape
// fails as an invalid argument named after the command argument the value
// came from; an unknown reference fails with the invalid-id message.
//
// Options members: "id", "text", "enabled", "checked" (check items),
// "accelerator", "icon" (an image argument or a native icon name; icon items
// and submenus), "item" (predefined items), "items" (menus and submenus) and
// "handler" (a page channel that receives the item's id on activation).
// Members that do not apply to the item's kind are ignored.

#include "base/error.h"
#include "bridge/channel/page_channel.h"
#include "bridge/dispatch/command_call.h"
#include "bridge/modules/menu/menu_node.h"
#include "bridge/resources/resource_table.h"
#include "platform/native_menu.h"

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace casement {

// Makes an empty node of a kind with the page's id, or a fresh one when the
// page gives none.
using MenuNodeMaker = std::function<std::shared_ptr<MenuNode>(MenuItemKind, std::optional<std::string> id)>;

class MenuOptionsReader {
public:
    struct Sources {
        ResourceTable const& resources;
        // The calling page's channel with that id. One id must always give
        // the same channel, so that its messages stay numbered in order.
        std::function<std::shared_ptr<PageChannel>(CallbackId)> channel;
        MenuNodeMaker make_node;
        // What an About item shows when the page gives no metadata.
        platform::AboutMetadata const& app_about;
    };

    // Reads values of the argument `argument` of `call`.
    MenuOptionsReader(CommandCall const& call, std::string_view argument, Sources sources);

    // A new node of `kind` from an options object; null gives the defaults.
    ErrorOr<std::shared_ptr<MenuNode>> build(MenuItemKind kind, nlohmann::json const& options) const;

    // The nodes of an "items" list: references and options objects, whose
    // kind follows from their members ("item": predefined, "items": submenu,
    // "checked": check item, "icon": icon item, otherwise a plain item).
    ErrorOr<std::vector<std::shared_ptr<MenuNode>>> items(nlohmann::json const& list) const;

    // The node a reference [rid, kind] names.
    ErrorOr<std::shared_ptr<MenuNode>> reference(nlohmann::json const& value) const;

    // An icon: an image argument, or a native icon name; null for none.
    ErrorOr<std::optional<platform::MenuIcon>> icon(nlohmann::json const& value) const;

    // An accelerator text; null for none.
    ErrorOr<std::optional<platform::MenuAccelerator>> accelerator(nlohmann::json const& value) const;

    // A page channel reference.
    ErrorOr<std::shared_ptr<PageChannel>> handler(nlohmann::json const& value) const;

private:
    ErrorOr<std::shared_ptr<MenuNode>> item(nlohmann::json const& value) const;
    ErrorOr<void> read_predefined(MenuNode&, nlohmann::json const& value) const;
    ErrorOr<platform::AboutMetadata> about_metadata(nlohmann::json const& value) const;
    Error invalid(std::string const& inner) const;

    template<typename T> ErrorOr<std::optional<T>> member(nlohmann::json const& object, std::string_view name) const;

    CommandCall const& m_call;
    std::string m_argument;
    Sources m_sources;
};

} // namespace casement
