#include "bridge/modules/menu/menu_options_reader.h"

#include "bridge/channel/channel_reference.h"
#include "bridge/dispatch/json_reading.h"
#include "bridge/modules/menu/accelerator.h"
#include "bridge/modules/menu/native_icon.h"
#include "bridge/modules/menu/predefined_item.h"
#include "bridge/modules/image/image_argument.h"

namespace casement {

namespace {

bool has_member(nlohmann::json const& object, std::string_view name)
{
    if (!object.is_object())
        return false;
    auto it = object.find(name);
    return it != object.end() && !it->is_null();
}

nlohmann::json const& member_value(nlohmann::json const& object, std::string_view name)
{
    static nlohmann::json const null_value;
    if (!object.is_object())
        return null_value;
    auto it = object.find(name);
    return it == object.end() ? null_value : *it;
}

bool takes_accelerator(MenuItemKind kind)
{
    return kind == MenuItemKind::MenuItem || kind == MenuItemKind::Check || kind == MenuItemKind::Icon;
}

} // namespace

MenuOptionsReader::MenuOptionsReader(CommandCall const& call, std::string_view argument, Sources sources)
    : m_call(call)
    , m_argument(argument)
    , m_sources(std::move(sources))
{
}

Error MenuOptionsReader::invalid(std::string const& inner) const
{
    return m_call.invalid_argument(m_argument, inner);
}

template<typename T> ErrorOr<std::optional<T>> MenuOptionsReader::member(nlohmann::json const& object, std::string_view name) const
{
    auto const& value = member_value(object, name);
    if (value.is_null())
        return std::optional<T> {};
    auto converted = JsonConversion<T>::read(value);
    if (converted.is_error())
        return invalid("menu item option `" + std::string(name) + "`: " + converted.error().message());
    return std::optional<T>(converted.release_value());
}

ErrorOr<std::shared_ptr<MenuNode>> MenuOptionsReader::build(MenuItemKind kind, nlohmann::json const& options) const
{
    if (!options.is_null() && !options.is_object())
        return invalid("menu item options must be an object, but got " + std::string(options.type_name()));

    auto id = TRY(member<std::string>(options, "id"));
    auto node = m_sources.make_node(kind, std::move(id));
    auto& state = node->state;

    if (kind == MenuItemKind::Predefined) {
        if (!has_member(options, "item"))
            return invalid("menu item option `item` is missing for a predefined item");
        TRY(read_predefined(*node, member_value(options, "item")));
    }
    if (kind != MenuItemKind::Menu) {
        if (auto text = TRY(member<std::string>(options, "text")))
            state.text = std::move(*text);
        if (auto enabled = TRY(member<bool>(options, "enabled")))
            state.enabled = *enabled;
    }
    if (kind == MenuItemKind::Check) {
        if (auto checked = TRY(member<bool>(options, "checked")))
            state.checked = *checked;
    }
    if (takes_accelerator(kind))
        state.accelerator = TRY(accelerator(member_value(options, "accelerator")));
    if (kind == MenuItemKind::Icon || kind == MenuItemKind::Submenu)
        state.icon = TRY(icon(member_value(options, "icon")));
    if (is_container(kind) && has_member(options, "items")) {
        for (auto& child : TRY(items(member_value(options, "items")))) {
            auto allowed = node->check_can_hold(*child);
            if (allowed.is_error())
                return invalid(allowed.error().message());
            node->insert_child(node->children().size(), std::move(child));
        }
    }
    if (has_member(options, "handler"))
        node->handler = TRY(handler(member_value(options, "handler")));
    return node;
}

ErrorOr<void> MenuOptionsReader::read_predefined(MenuNode& node, nlohmann::json const& value) const
{
    if (auto const* name = value.get_ptr<nlohmann::json::string_t const*>()) {
        auto item = parse_predefined_item(*name);
        if (!item)
            return invalid("unknown predefined menu item " + write_json(*name));
        node.predefined = *item;
        if (*item == platform::PredefinedMenuItem::About)
            node.about = m_sources.app_about;
    } else if (value.is_object() && value.size() == 1 && value.contains("About")) {
        node.predefined = platform::PredefinedMenuItem::About;
        auto const& metadata = value["About"];
        node.about = metadata.is_null() ? m_sources.app_about : TRY(about_metadata(metadata));
    } else {
        return invalid("a predefined menu item must be named by a text or by {\"About\": metadata}");
    }
    node.state.text = default_predefined_text(node.predefined, node.about ? &*node.about : nullptr);
    node.state.accelerator = default_predefined_accelerator(node.predefined);
    return {};
}

ErrorOr<platform::AboutMetadata> MenuOptionsReader::about_metadata(nlohmann::json const& value) const
{
    if (!value.is_object())
        return invalid("about metadata must be an object, but got " + std::string(value.type_name()));
    platform::AboutMetadata about;
    about.name = TRY(member<std::string>(value, "name"));
    about.version = TRY(member<std::string>(value, "version"));
    about.short_version = TRY(member<std::string>(value, "shortVersion"));
    about.authors = TRY(member<std::vector<std::string>>(value, "authors")).value_or(std::vector<std::string> {});
    about.comments = TRY(member<std::string>(value, "comments"));
    about.copyright = TRY(member<std::string>(value, "copyright"));
    about.license = TRY(member<std::string>(value, "license"));
    about.website = TRY(member<std::string>(value, "website"));
    about.website_label = TRY(member<std::string>(value, "websiteLabel"));
    about.credits = TRY(member<std::string>(value, "credits"));
    about.icon = TRY(icon(member_value(value, "icon")));
    return about;
}

ErrorOr<std::vector<std::shared_ptr<MenuNode>>> MenuOptionsReader::items(nlohmann::json const& list) const
{
    if (!list.is_array())
        return invalid("menu items must be a list, but got " + std::string(list.type_name()));
    std::vector<std::shared_ptr<MenuNode>> nodes;
    nodes.reserve(list.size());
    for (auto const& value : list)
        nodes.push_back(TRY(item(value)));
    return nodes;
}

ErrorOr<std::shared_ptr<MenuNode>> MenuOptionsReader::item(nlohmann::json const& value) const
{
    if (value.is_array())
        return reference(value);
    if (!value.is_object())
        return invalid("a menu item must be an item reference or an options object, but got " + std::string(value.type_name()));
    auto kind = MenuItemKind::MenuItem;
    if (has_member(value, "item"))
        kind = MenuItemKind::Predefined;
    else if (has_member(value, "items"))
        kind = MenuItemKind::Submenu;
    else if (has_member(value, "checked"))
        kind = MenuItemKind::Check;
    else if (has_member(value, "icon"))
        kind = MenuItemKind::Icon;
    return build(kind, value);
}

ErrorOr<std::shared_ptr<MenuNode>> MenuOptionsReader::reference(nlohmann::json const& value) const
{
    if (!value.is_array() || value.size() != 2)
        return invalid("an item reference must be a list [rid, kind], but got " + write_json(value));
    auto rid = JsonConversion<ResourceId>::read(value[0]);
    if (rid.is_error())
        return invalid("the rid of an item reference: " + rid.error().message());
    auto kind = JsonConversion<MenuItemKind>::read(value[1]);
    if (kind.is_error())
        return invalid("the kind of an item reference: " + kind.error().message());
    auto node = TRY(m_sources.resources.get<MenuNode>(m_call.caller().web_view_label, rid.value()));
    if (node->kind() != kind.value())
        return invalid_resource_id(rid.value());
    return node;
}

ErrorOr<std::optional<platform::MenuIcon>> MenuOptionsReader::icon(nlohmann::json const& value) const
{
    if (value.is_null())
        return std::optional<platform::MenuIcon> {};
    if (auto const* name = value.get_ptr<nlohmann::json::string_t const*>(); name && is_native_icon_name(*name)) {
        platform::MenuIcon named;
        named.native_name = *name;
        return std::optional<platform::MenuIcon>(std::move(named));
    }
    auto image = TRY(resolve_image_argument(m_call, m_argument, value, m_sources.resources));
    return std::optional<platform::MenuIcon>(platform::MenuIcon { image->width(), image->height(), image->shared_rgba(), {} });
}

ErrorOr<std::optional<platform::MenuAccelerator>> MenuOptionsReader::accelerator(nlohmann::json const& value) const
{
    if (value.is_null())
        return std::optional<platform::MenuAccelerator> {};
    auto const* text = value.get_ptr<nlohmann::json::string_t const*>();
    if (!text)
        return invalid("an accelerator must be a text, but got " + std::string(value.type_name()));
    auto parsed = parse_accelerator(*text);
    if (parsed.is_error())
        return invalid(parsed.error().message());
    return std::optional<platform::MenuAccelerator>(parsed.release_value());
}

ErrorOr<std::shared_ptr<PageChannel>> MenuOptionsReader::handler(nlohmann::json const& value) const
{
    auto id = read_channel_argument(value);
    if (id.is_error())
        return invalid(id.error().message());
    return m_sources.channel(id.value());
}

} // namespace casement
