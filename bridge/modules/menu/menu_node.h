#pragma once

// One object of the portable menu model: a menu, a submenu or an item, with
// its state and, for menus and submenus, its children. Nodes are shared: the
// resource table, each menu that holds a node, and a window showing a menu
// all keep it alive, and one node may sit in several menus at once.
//
// The shapes a page can build are bounded so that every walk over a tree
// ends and stays shallow: a node never holds itself, directly or through
// its children, and no chain of nested nodes is longer than
// kMaxMenuNesting. A snapshot shows at most kMaxShownMenuEntries entries.
//
// Not thread-safe: the menu module guards every node with one lock.

#include "base/error.h"
#include "bridge/channel/page_channel.h"
#include "bridge/modules/menu/menu_item_kind.h"
#include "bridge/resources/resource_table.h"
#include "platform/native_menu.h"

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace casement {

// Levels of nesting below a menu (a submenu in a submenu in a menu is 2).
inline constexpr size_t kMaxMenuNesting = 100;
inline constexpr size_t kMaxShownMenuEntries = 10000;

class MenuNode final : public Resource, public std::enable_shared_from_this<MenuNode> {
public:
    MenuNode(MenuItemKind kind, std::string id, platform::MenuItemKey key)
        : m_kind(kind)
        , m_id(std::move(id))
        , m_key(key)
    {
    }

    MenuItemKind kind() const { return m_kind; }
    std::string const& id() const { return m_id; }
    platform::MenuItemKey key() const { return m_key; }

    platform::MenuEntryState state;
    platform::PredefinedMenuItem predefined { platform::PredefinedMenuItem::Separator };
    std::optional<platform::AboutMetadata> about;
    // Receives the node's id each time the user activates it.
    std::shared_ptr<PageChannel> handler;
    // The resource id the page last received for the node; it may have been
    // closed since.
    std::optional<ResourceId> rid;

    std::vector<std::shared_ptr<MenuNode>> const& children() const { return m_children; }

    // Whether `item` may become a child of this node: this node holds items,
    // `item` is not a menu, the child would not contain this node, and no
    // chain would become too deep.
    ErrorOr<void> check_can_hold(MenuNode const& item) const;

    // Inserts `item` (which passed check_can_hold) at `position`, or at the
    // end when `position` is past it.
    void insert_child(size_t position, std::shared_ptr<MenuNode> item);
    // Removes the first occurrence of `item`; false when it is no child.
    bool remove_child(MenuNode const& item);
    // The removed child, or null when `position` is past the end.
    std::shared_ptr<MenuNode> remove_child_at(size_t position);

    // Whether `node` is this node or one of its descendants.
    bool contains(MenuNode const& node) const;

    // The node's entries as the platform shows them.
    platform::MenuSnapshot snapshot() const;

private:
    // Longest chain of parents above this node, through every menu it sits in.
    size_t depth_above(std::unordered_map<MenuNode const*, size_t>& memo) const;

    MenuItemKind m_kind;
    std::string m_id;
    platform::MenuItemKey m_key;
    std::vector<std::shared_ptr<MenuNode>> m_children;
    // One link per place this node sits in (a menu holding it twice links twice).
    std::vector<std::weak_ptr<MenuNode>> m_parents;
};

} // namespace casement
