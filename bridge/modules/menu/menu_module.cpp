#include "bridge/modules/menu/menu_module.h"
#include "bridge/dispatch/geometry_argument.h"

#include "bridge/modules/menu/default_menu.h"
#include "bridge/modules/menu/menu_item_kind.h"
#include "bridge/modules/menu/menu_node.h"
#include "bridge/modules/menu/menu_options_reader.h"

#include <array>
#include <functional>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

namespace casement {

namespace {

using platform::MenuItemKey;

using Kinds = std::span<MenuItemKind const>;

constexpr std::array kItemsWithText { MenuItemKind::MenuItem, MenuItemKind::Predefined, MenuItemKind::Submenu, MenuItemKind::Check,
    MenuItemKind::Icon };
constexpr std::array kItemsWithEnabled { MenuItemKind::MenuItem, MenuItemKind::Submenu, MenuItemKind::Check, MenuItemKind::Icon };
constexpr std::array kItemsWithAccelerator { MenuItemKind::MenuItem, MenuItemKind::Check, MenuItemKind::Icon };
constexpr std::array kItemsWithIcon { MenuItemKind::Submenu, MenuItemKind::Icon };
constexpr std::array kCheckItems { MenuItemKind::Check };
constexpr std::array kContainers { MenuItemKind::Menu, MenuItemKind::Submenu };

// Fails unless the command applies to nodes of that kind.
ErrorOr<void> require_kind(CommandCall const& call, MenuNode const& node, Kinds kinds)
{
    for (auto kind : kinds) {
        if (node.kind() == kind)
            return {};
    }
    return Error::invalid_input(
        "`" + std::string(call.command_name()) + "` does not apply to a " + std::string(menu_item_kind_name(node.kind())));
}

InvocationResult nothing()
{
    return InvocationResult::ok_null();
}

// Work on the native menus, done after the module's lock is released.
struct NativeWork {
    std::vector<std::pair<std::string, platform::MenuSnapshot>> window_menus;
    std::optional<platform::MenuSnapshot> app_menu;
    std::vector<std::pair<MenuItemKey, platform::MenuEntryState>> updates;
};

} // namespace

class MenuModule::State {
public:
    State(std::shared_ptr<ResourceTable> resources, std::shared_ptr<ChannelDataQueue> parked_payloads, platform::NativeMenus& native,
        platform::AboutMetadata app_about)
        : m_resources(std::move(resources))
        , m_parked_payloads(std::move(parked_payloads))
        , m_native(native)
        , m_app_about(std::move(app_about))
    {
    }

    std::mutex lock;

    platform::NativeMenus& native() { return m_native; }
    platform::AboutMetadata const& app_about() const { return m_app_about; }

    // Under the lock: a node with a fresh key, and the page's id or one made
    // from the key.
    std::shared_ptr<MenuNode> make_node(MenuItemKind kind, std::optional<std::string> id)
    {
        MenuItemKey key = m_next_key++;
        auto node = std::make_shared<MenuNode>(kind, id ? std::move(*id) : std::to_string(key), key);
        if (m_nodes_by_key.size() >= m_prune_threshold) {
            std::erase_if(m_nodes_by_key, [](auto const& entry) { return entry.second.expired(); });
            m_prune_threshold = std::max<size_t>(256, m_nodes_by_key.size() * 2);
        }
        m_nodes_by_key.emplace(key, node);
        return node;
    }

    MenuNodeMaker node_maker()
    {
        return [this](MenuItemKind kind, std::optional<std::string> id) { return make_node(kind, std::move(id)); };
    }

    MenuOptionsReader reader(CommandCall const& call, std::string_view argument)
    {
        auto channel = [this, &call](CallbackId id) { return channel_for(call, id); };
        return MenuOptionsReader(call, argument, MenuOptionsReader::Sources { *m_resources, channel, node_maker(), m_app_about });
    }

    // Under the lock: the one channel object for a channel id of the calling
    // document, shared by every item that names it, which ends the channel
    // once the last of them is gone.
    std::shared_ptr<PageChannel> channel_for(CommandCall const& call, CallbackId id)
    {
        auto const& page = call.caller().page;
        auto owner = PayloadOwner::of(page ? page->web_view_label() : std::string(), call.requesting_address());
        auto& cached = m_channels[ChannelKey { owner.web_view_label, owner.origin, id }];
        if (auto channel = cached.channel.lock(); channel && page && cached.page.lock() == page)
            return channel;
        auto channel = std::make_shared<PageChannel>(
            PageChannel::page_created(ChannelTarget::of_call(page, call.requesting_address(), m_parked_payloads), id));
        cached = CachedChannel { page, channel };
        if (m_channels.size() >= m_channel_prune_threshold) {
            std::erase_if(m_channels, [](auto const& entry) { return entry.second.channel.expired(); });
            m_channel_prune_threshold = std::max<size_t>(64, m_channels.size() * 2);
        }
        return channel;
    }

    // Under the lock: the node of `rid`, which must be of `kind`.
    ErrorOr<std::shared_ptr<MenuNode>> node_of(CommandCall const& call, ResourceId rid, MenuItemKind kind)
    {
        auto node = TRY(m_resources->get<MenuNode>(call.caller().web_view_label, rid));
        if (node->kind() != kind)
            return invalid_resource_id(rid);
        return node;
    }

    // Under the lock: the node's resource id, naming it anew when the page
    // has closed the id it had.
    ErrorOr<ResourceId> rid_for(CommandCall const& call, MenuNode& node)
    {
        auto const& owner = call.caller().web_view_label;
        if (node.rid && m_resources->names(owner, *node.rid, &node))
            return *node.rid;
        node.rid = TRY(m_resources->add(owner, node.shared_from_this()));
        return *node.rid;
    }

    ErrorOr<nlohmann::json> rid_and_id(CommandCall const& call, MenuNode& node)
    {
        auto rid = TRY(rid_for(call, node));
        return nlohmann::json::array({ rid, node.id() });
    }

    ErrorOr<nlohmann::json> rid_id_and_kind(CommandCall const& call, MenuNode& node)
    {
        auto rid = TRY(rid_for(call, node));
        return nlohmann::json::array({ rid, node.id(), menu_item_kind_name(node.kind()) });
    }

    // Under the lock: new snapshots of every shown menu that holds `changed`.
    NativeWork refresh_menus_holding(MenuNode const& changed)
    {
        NativeWork work;
        for (auto const& [label, menu] : m_window_menus) {
            if (menu->contains(changed))
                work.window_menus.emplace_back(label, menu->snapshot());
        }
        if (m_app_menu && m_app_menu->contains(changed))
            work.app_menu = m_app_menu->snapshot();
        return work;
    }

    // Without the lock.
    void run(NativeWork const& work)
    {
        for (auto const& [label, snapshot] : work.window_menus)
            (void)m_native.set_window_menu(label, snapshot);
        if (work.app_menu)
            m_native.set_app_menu(*work.app_menu);
        for (auto const& [key, state] : work.updates)
            m_native.update_item(key, state);
    }

    // Under the lock: the window menu that `menu` replaces.
    std::shared_ptr<MenuNode> install_window_menu(std::string const& label, std::shared_ptr<MenuNode> menu)
    {
        auto& slot = m_window_menus[label];
        return std::exchange(slot, std::move(menu));
    }

    std::shared_ptr<MenuNode> install_app_menu(std::shared_ptr<MenuNode> menu) { return std::exchange(m_app_menu, std::move(menu)); }

    // The user activated the entry with `key` (main thread).
    void activate(MenuItemKey key)
    {
        std::shared_ptr<PageChannel> handler;
        std::string id;
        std::optional<platform::MenuEntryState> checked_state;
        {
            std::lock_guard guard(lock);
            auto it = m_nodes_by_key.find(key);
            auto node = it == m_nodes_by_key.end() ? nullptr : it->second.lock();
            if (!node)
                return;
            if (node->kind() == MenuItemKind::Check) {
                node->state.checked = !node->state.checked;
                checked_state = node->state;
            }
            handler = node->handler;
            id = node->id();
        }
        // Every other place that shows the same check item follows.
        if (checked_state)
            m_native.update_item(key, *checked_state);
        if (handler)
            handler->send(nlohmann::json(id));
    }

private:
    std::shared_ptr<ResourceTable> m_resources;
    std::shared_ptr<ChannelDataQueue> m_parked_payloads;
    platform::NativeMenus& m_native;
    platform::AboutMetadata m_app_about;

    MenuItemKey m_next_key { 1 };
    // Every node by key, for activations; entries of dead nodes are pruned
    // as the table grows.
    std::unordered_map<MenuItemKey, std::weak_ptr<MenuNode>> m_nodes_by_key;
    size_t m_prune_threshold { 256 };
    std::map<std::string, std::shared_ptr<MenuNode>, std::less<>> m_window_menus;
    std::shared_ptr<MenuNode> m_app_menu;

    // Handler channels by web view, document origin and channel id.
    using ChannelKey = std::tuple<std::string, std::string, CallbackId>;
    struct CachedChannel {
        std::weak_ptr<PageScriptSink> page;
        std::weak_ptr<PageChannel> channel;
    };
    std::map<ChannelKey, CachedChannel> m_channels;
    size_t m_channel_prune_threshold { 64 };
};

namespace {

using State = MenuModule::State;
using Command = ErrorOr<InvocationResult> (*)(State&, CommandCall const&);

ErrorOr<InvocationResult> new_menu(State& state, CommandCall const& call)
{
    auto kind = TRY(call.argument<MenuItemKind>("kind"));
    auto options = TRY(call.optional_argument<nlohmann::json>("options"));
    auto handler = TRY(call.optional_argument<nlohmann::json>("handler"));
    std::lock_guard guard(state.lock);
    auto node = TRY(state.reader(call, "options").build(kind, options.value_or(nullptr)));
    if (handler)
        node->handler = TRY(state.reader(call, "handler").handler(*handler));
    return InvocationResult::ok_value(TRY(state.rid_and_id(call, *node)));
}

ErrorOr<InvocationResult> create_default(State& state, CommandCall const& call)
{
    std::lock_guard guard(state.lock);
    auto menu = build_default_menu(state.node_maker(), state.app_about());
    return InvocationResult::ok_value(TRY(state.rid_and_id(call, *menu)));
}

enum class Placement { Append, Prepend, Insert };

ErrorOr<InvocationResult> add_items(State& state, CommandCall const& call, Placement placement)
{
    auto rid = TRY(call.argument<ResourceId>("rid"));
    auto kind = TRY(call.argument<MenuItemKind>("kind"));
    auto items = TRY(call.argument<nlohmann::json>("items"));
    size_t position = 0;
    if (placement == Placement::Insert)
        position = TRY(call.argument<size_t>("position"));

    NativeWork work;
    {
        std::lock_guard guard(state.lock);
        auto container = TRY(state.node_of(call, rid, kind));
        TRY(require_kind(call, *container, kContainers));
        auto nodes = TRY(state.reader(call, "items").items(items));
        for (auto const& node : nodes) {
            auto allowed = container->check_can_hold(*node);
            if (allowed.is_error())
                return call.invalid_argument("items", allowed.error().message());
        }
        if (placement == Placement::Append)
            position = container->children().size();
        for (auto& node : nodes)
            container->insert_child(position++, std::move(node));
        work = state.refresh_menus_holding(*container);
    }
    state.run(work);
    return nothing();
}

ErrorOr<InvocationResult> remove_item(State& state, CommandCall const& call)
{
    auto rid = TRY(call.argument<ResourceId>("rid"));
    auto kind = TRY(call.argument<MenuItemKind>("kind"));
    auto item = TRY(call.argument<nlohmann::json>("item"));
    NativeWork work;
    std::shared_ptr<MenuNode> removed; // released after the lock
    {
        std::lock_guard guard(state.lock);
        auto container = TRY(state.node_of(call, rid, kind));
        TRY(require_kind(call, *container, kContainers));
        removed = TRY(state.reader(call, "item").reference(item));
        if (!container->remove_child(*removed))
            return Error::invalid_input("the item is not in this menu");
        work = state.refresh_menus_holding(*container);
    }
    state.run(work);
    return nothing();
}

ErrorOr<InvocationResult> remove_item_at(State& state, CommandCall const& call)
{
    auto rid = TRY(call.argument<ResourceId>("rid"));
    auto kind = TRY(call.argument<MenuItemKind>("kind"));
    auto position = TRY(call.argument<size_t>("position"));
    NativeWork work;
    nlohmann::json answer;
    std::shared_ptr<MenuNode> removed;
    {
        std::lock_guard guard(state.lock);
        auto container = TRY(state.node_of(call, rid, kind));
        TRY(require_kind(call, *container, kContainers));
        removed = container->remove_child_at(position);
        if (!removed)
            return nothing();
        answer = TRY(state.rid_id_and_kind(call, *removed));
        work = state.refresh_menus_holding(*container);
    }
    state.run(work);
    return InvocationResult::ok_value(answer);
}

ErrorOr<InvocationResult> list_items(State& state, CommandCall const& call)
{
    auto rid = TRY(call.argument<ResourceId>("rid"));
    auto kind = TRY(call.argument<MenuItemKind>("kind"));
    std::lock_guard guard(state.lock);
    auto container = TRY(state.node_of(call, rid, kind));
    TRY(require_kind(call, *container, kContainers));
    auto list = nlohmann::json::array();
    for (auto const& child : container->children())
        list.push_back(TRY(state.rid_id_and_kind(call, *child)));
    return InvocationResult::ok_value(list);
}

ErrorOr<InvocationResult> get_item(State& state, CommandCall const& call)
{
    auto rid = TRY(call.argument<ResourceId>("rid"));
    auto kind = TRY(call.argument<MenuItemKind>("kind"));
    auto id = TRY(call.argument<std::string>("id"));
    std::lock_guard guard(state.lock);
    auto container = TRY(state.node_of(call, rid, kind));
    TRY(require_kind(call, *container, kContainers));
    for (auto const& child : container->children()) {
        if (child->id() == id)
            return InvocationResult::ok_value(TRY(state.rid_id_and_kind(call, *child)));
    }
    return nothing();
}

std::string window_label_of(CommandCall const& call, std::optional<std::string> const& window)
{
    return window && !window->empty() ? *window : call.caller().window_label;
}

ErrorOr<InvocationResult> popup(State& state, CommandCall const& call)
{
    auto rid = TRY(call.argument<ResourceId>("rid"));
    auto kind = TRY(call.argument<MenuItemKind>("kind"));
    auto window = TRY(call.optional_argument<std::string>("window"));
    auto at_value = TRY(call.optional_argument<nlohmann::json>("at"));
    std::optional<platform::MenuPosition> at;
    if (at_value) {
        auto point = TRY(read_position_argument(call, "at", *at_value));
        at = platform::MenuPosition { point.x, point.y, point.logical };
    }
    platform::MenuSnapshot snapshot;
    {
        std::lock_guard guard(state.lock);
        auto container = TRY(state.node_of(call, rid, kind));
        TRY(require_kind(call, *container, kContainers));
        snapshot = container->snapshot();
    }
    TRY(state.native().popup(window_label_of(call, window), snapshot, at));
    return nothing();
}

ErrorOr<InvocationResult> set_as_window_menu(State& state, CommandCall const& call)
{
    auto rid = TRY(call.argument<ResourceId>("rid"));
    auto window = TRY(call.optional_argument<std::string>("window"));
    std::shared_ptr<MenuNode> menu;
    platform::MenuSnapshot snapshot;
    {
        std::lock_guard guard(state.lock);
        menu = TRY(state.node_of(call, rid, MenuItemKind::Menu));
        snapshot = menu->snapshot();
    }
    auto label = window_label_of(call, window);
    TRY(state.native().set_window_menu(label, std::move(snapshot)));
    std::shared_ptr<MenuNode> previous;
    std::lock_guard guard(state.lock);
    previous = state.install_window_menu(label, menu);
    if (!previous)
        return nothing();
    return InvocationResult::ok_value(TRY(state.rid_and_id(call, *previous)));
}

ErrorOr<InvocationResult> set_as_app_menu(State& state, CommandCall const& call)
{
    auto rid = TRY(call.argument<ResourceId>("rid"));
    std::shared_ptr<MenuNode> menu;
    platform::MenuSnapshot snapshot;
    {
        std::lock_guard guard(state.lock);
        menu = TRY(state.node_of(call, rid, MenuItemKind::Menu));
        snapshot = menu->snapshot();
    }
    state.native().set_app_menu(std::move(snapshot));
    std::lock_guard guard(state.lock);
    auto previous = state.install_app_menu(menu);
    if (!previous)
        return nothing();
    return InvocationResult::ok_value(TRY(state.rid_and_id(call, *previous)));
}

// Menu roles of another operating system: the submenu is checked, nothing else happens.
ErrorOr<InvocationResult> other_system_menu_role(State& state, CommandCall const& call)
{
    auto rid = TRY(call.argument<ResourceId>("rid"));
    std::lock_guard guard(state.lock);
    TRY(state.node_of(call, rid, MenuItemKind::Submenu));
    return nothing();
}

// The "kind" argument, unless the command is for one kind only and takes none.
ErrorOr<MenuItemKind> kind_argument(CommandCall const& call, std::optional<MenuItemKind> fixed_kind)
{
    if (fixed_kind)
        return *fixed_kind;
    return call.argument<MenuItemKind>("kind");
}

// Reads one property of a node under the lock.
template<typename Read>
ErrorOr<InvocationResult> read_property(
    State& state, CommandCall const& call, std::optional<MenuItemKind> fixed_kind, Kinds kinds, Read read)
{
    auto rid = TRY(call.argument<ResourceId>("rid"));
    auto kind = TRY(kind_argument(call, fixed_kind));
    std::lock_guard guard(state.lock);
    auto node = TRY(state.node_of(call, rid, kind));
    TRY(require_kind(call, *node, kinds));
    return InvocationResult::ok_value(read(*node));
}

// Changes one property of a node and shows the change. `read_value` reads
// the command's value argument (after rid and kind), `apply` stores it.
template<typename ReadValue, typename Apply>
ErrorOr<InvocationResult> change_property(
    State& state, CommandCall const& call, std::optional<MenuItemKind> fixed_kind, Kinds kinds, ReadValue read_value, Apply apply)
{
    auto rid = TRY(call.argument<ResourceId>("rid"));
    auto kind = TRY(kind_argument(call, fixed_kind));
    NativeWork work;
    {
        std::lock_guard guard(state.lock);
        auto value = TRY(read_value());
        auto node = TRY(state.node_of(call, rid, kind));
        TRY(require_kind(call, *node, kinds));
        apply(*node, std::move(value));
        work.updates.emplace_back(node->key(), node->state);
    }
    state.run(work);
    return nothing();
}

ModuleCommand::Function serve(std::shared_ptr<State> const& state, Command command)
{
    return [state, command](CommandCall const& call) { return command(*state, call); };
}

} // namespace

MenuModule::MenuModule(std::shared_ptr<ResourceTable> resources, std::shared_ptr<ChannelDataQueue> parked_payloads,
    platform::NativeMenus& native, platform::AboutMetadata app_about)
    : m_state(std::make_shared<State>(std::move(resources), std::move(parked_payloads), native, std::move(app_about)))
{
    std::weak_ptr<State> weak_state = m_state;
    native.set_activation_handler([weak_state](platform::MenuItemKey key) {
        if (auto state = weak_state.lock())
            state->activate(key);
    });

    auto const& state = m_state;
    m_commands.add("new", serve(state, new_menu))
        .add("create_default", serve(state, create_default))
        .add("append", serve(state, [](State& s, CommandCall const& call) { return add_items(s, call, Placement::Append); }))
        .add("prepend", serve(state, [](State& s, CommandCall const& call) { return add_items(s, call, Placement::Prepend); }))
        .add("insert", serve(state, [](State& s, CommandCall const& call) { return add_items(s, call, Placement::Insert); }))
        .add("remove", serve(state, remove_item))
        .add("remove_at", serve(state, remove_item_at))
        .add("items", serve(state, list_items))
        .add("get", serve(state, get_item))
        .add("popup", serve(state, popup))
        .add("set_as_app_menu", serve(state, set_as_app_menu))
        .add("set_as_window_menu", serve(state, set_as_window_menu))
        .add("set_as_windows_menu_for_nsapp", serve(state, other_system_menu_role))
        .add("set_as_help_menu_for_nsapp", serve(state, other_system_menu_role))
        .add("text",
            serve(state,
                [](State& s, CommandCall const& call) {
                    return read_property(
                        s, call, std::nullopt, kItemsWithText, [](MenuNode& node) { return nlohmann::json(node.state.text); });
                }))
        .add("set_text",
            serve(state,
                [](State& s, CommandCall const& call) {
                    return change_property(
                        s, call, std::nullopt, kItemsWithText, [&] { return call.argument<std::string>("text"); },
                        [](MenuNode& node, std::string text) { node.state.text = std::move(text); });
                }))
        .add("is_enabled",
            serve(state,
                [](State& s, CommandCall const& call) {
                    return read_property(
                        s, call, std::nullopt, kItemsWithEnabled, [](MenuNode& node) { return nlohmann::json(node.state.enabled); });
                }))
        .add("set_enabled",
            serve(state,
                [](State& s, CommandCall const& call) {
                    return change_property(
                        s, call, std::nullopt, kItemsWithEnabled, [&] { return call.argument<bool>("enabled"); },
                        [](MenuNode& node, bool enabled) { node.state.enabled = enabled; });
                }))
        .add("set_accelerator",
            serve(state,
                [](State& s, CommandCall const& call) {
                    return change_property(
                        s, call, std::nullopt, kItemsWithAccelerator,
                        [&]() -> ErrorOr<std::optional<platform::MenuAccelerator>> {
                            auto value = TRY(call.optional_argument<nlohmann::json>("accelerator"));
                            return s.reader(call, "accelerator").accelerator(value.value_or(nullptr));
                        },
                        [](MenuNode& node, std::optional<platform::MenuAccelerator> accelerator) {
                            node.state.accelerator = std::move(accelerator);
                        });
                }))
        .add("is_checked",
            serve(state,
                [](State& s, CommandCall const& call) {
                    return read_property(
                        s, call, MenuItemKind::Check, kCheckItems, [](MenuNode& node) { return nlohmann::json(node.state.checked); });
                }))
        .add("set_checked",
            serve(state,
                [](State& s, CommandCall const& call) {
                    return change_property(
                        s, call, MenuItemKind::Check, kCheckItems, [&] { return call.argument<bool>("checked"); },
                        [](MenuNode& node, bool checked) { node.state.checked = checked; });
                }))
        .add("set_icon", serve(state, [](State& s, CommandCall const& call) {
            return change_property(
                s, call, std::nullopt, kItemsWithIcon,
                [&]() -> ErrorOr<std::optional<platform::MenuIcon>> {
                    auto value = TRY(call.optional_argument<nlohmann::json>("icon"));
                    return s.reader(call, "icon").icon(value.value_or(nullptr));
                },
                [](MenuNode& node, std::optional<platform::MenuIcon> icon) { node.state.icon = std::move(icon); });
        }));
}

MenuModule::~MenuModule()
{
    m_state->native().set_activation_handler({});
}

} // namespace casement
