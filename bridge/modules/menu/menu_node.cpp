#include "bridge/modules/menu/menu_node.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace casement {

namespace {

using Memo = std::unordered_map<MenuNode const*, size_t>;

// Longest chain of children below `node`. Every walk here recurses at most
// kMaxMenuNesting levels, which the insert checks guarantee, and visits each
// node once, however often it is shared.
size_t height_below(MenuNode const& node, Memo& memo)
{
    if (auto it = memo.find(&node); it != memo.end())
        return it->second;
    size_t height = 0;
    for (auto const& child : node.children())
        height = std::max(height, height_below(*child, memo) + 1);
    memo.emplace(&node, height);
    return height;
}

bool reaches(MenuNode const& from, MenuNode const& target, std::unordered_set<MenuNode const*>& visited)
{
    if (&from == &target)
        return true;
    if (!visited.insert(&from).second)
        return false;
    for (auto const& child : from.children()) {
        if (reaches(*child, target, visited))
            return true;
    }
    return false;
}

platform::MenuEntryKind entry_kind(MenuItemKind kind)
{
    switch (kind) {
    case MenuItemKind::Check:
        return platform::MenuEntryKind::Check;
    case MenuItemKind::Icon:
        return platform::MenuEntryKind::Icon;
    case MenuItemKind::Submenu:
    case MenuItemKind::Menu:
        return platform::MenuEntryKind::Submenu;
    case MenuItemKind::Predefined:
        return platform::MenuEntryKind::Predefined;
    case MenuItemKind::MenuItem:
        break;
    }
    return platform::MenuEntryKind::Normal;
}

void append_entries(MenuNode const& container, std::vector<platform::MenuEntry>& entries, size_t& budget)
{
    for (auto const& child : container.children()) {
        if (budget == 0)
            return;
        --budget;
        platform::MenuEntry entry;
        entry.key = child->key();
        entry.kind = entry_kind(child->kind());
        entry.state = child->state;
        entry.predefined = child->predefined;
        entry.about = child->about;
        append_entries(*child, entry.children, budget);
        entries.push_back(std::move(entry));
    }
}

} // namespace

ErrorOr<void> MenuNode::check_can_hold(MenuNode const& item) const
{
    if (!is_container(m_kind))
        return Error::invalid_input("a " + std::string(menu_item_kind_name(m_kind)) + " cannot hold items");
    if (item.kind() == MenuItemKind::Menu)
        return Error::invalid_input("a menu cannot be an item of another menu");
    std::unordered_set<MenuNode const*> visited;
    if (reaches(item, *this, visited))
        return Error::invalid_input("a submenu cannot hold itself or a menu that contains it");
    Memo below;
    Memo above;
    if (depth_above(above) + 1 + height_below(item, below) > kMaxMenuNesting)
        return Error::invalid_input("menus cannot nest more than " + std::to_string(kMaxMenuNesting) + " levels deep");
    return {};
}

size_t MenuNode::depth_above(std::unordered_map<MenuNode const*, size_t>& memo) const
{
    if (auto it = memo.find(this); it != memo.end())
        return it->second;
    size_t depth = 0;
    for (auto const& link : m_parents) {
        if (auto parent = link.lock())
            depth = std::max(depth, parent->depth_above(memo) + 1);
    }
    memo.emplace(this, depth);
    return depth;
}

void MenuNode::insert_child(size_t position, std::shared_ptr<MenuNode> item)
{
    item->m_parents.push_back(weak_from_this());
    position = std::min(position, m_children.size());
    m_children.insert(m_children.begin() + static_cast<std::ptrdiff_t>(position), std::move(item));
}

bool MenuNode::remove_child(MenuNode const& item)
{
    auto it = std::find_if(m_children.begin(), m_children.end(), [&](auto const& child) { return child.get() == &item; });
    if (it == m_children.end())
        return false;
    (void)remove_child_at(static_cast<size_t>(it - m_children.begin()));
    return true;
}

std::shared_ptr<MenuNode> MenuNode::remove_child_at(size_t position)
{
    if (position >= m_children.size())
        return nullptr;
    auto child = std::move(m_children[position]);
    m_children.erase(m_children.begin() + static_cast<std::ptrdiff_t>(position));
    // Drop one link to this node, and any links to menus that are gone.
    auto& parents = child->m_parents;
    auto link = std::find_if(parents.begin(), parents.end(), [this](auto const& parent) { return parent.lock().get() == this; });
    if (link != parents.end())
        parents.erase(link);
    std::erase_if(parents, [](auto const& parent) { return parent.expired(); });
    return child;
}

bool MenuNode::contains(MenuNode const& node) const
{
    std::unordered_set<MenuNode const*> visited;
    return reaches(*this, node, visited);
}

platform::MenuSnapshot MenuNode::snapshot() const
{
    platform::MenuSnapshot snapshot;
    snapshot.key = m_key;
    size_t budget = kMaxShownMenuEntries;
    append_entries(*this, snapshot.items, budget);
    return snapshot;
}

} // namespace casement
