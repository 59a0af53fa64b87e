#include "bridge/modules/window_change_commands.h"

#include "base/percent_encoding.h"
#include "bridge/geometry_argument.h"
#include "bridge/modules/window_module.h"
#include "bridge/modules/window_options_reader.h"
#include "bridge/resources/image_argument.h"

#include <array>
#include <cmath>
#include <nlohmann/json.hpp>

namespace casement {

namespace {

using platform::WindowChange;
using Kind = WindowChange::Kind;

// A change as read from the page, before its window is known: logical
// values are turned into pixels with that window's scale factor.
struct PendingChange {
    WindowChange change;
    bool size_logical { false };
    bool position_logical { false };
    std::array<bool, 4> bound_logical {};
};

using ChangeReader = std::function<ErrorOr<PendingChange>(CommandCall const&)>;

// Whose window a command changes: the one its "label" names (the caller's
// when absent or empty), or always the caller's.
enum class Target { Labelled, Caller };

void to_pixels(PendingChange& pending, double scale)
{
    auto& change = pending.change;
    if (pending.size_logical) {
        change.size = { change.size.width * scale, change.size.height * scale };
        if (change.optional_size)
            change.optional_size = platform::Size { change.optional_size->width * scale, change.optional_size->height * scale };
    }
    if (pending.position_logical)
        change.position = { change.position.x * scale, change.position.y * scale };
    std::array<std::optional<double>*, 4> bounds {
        &change.constraints.min_width, &change.constraints.min_height, &change.constraints.max_width, &change.constraints.max_height
    };
    for (size_t i = 0; i < bounds.size(); ++i) {
        if (pending.bound_logical[i] && *bounds[i])
            *bounds[i] = **bounds[i] * scale;
    }
}

Error unsupported(CommandCall const& call)
{
    return Error("Command " + std::string(call.command_name()) + " is not supported on this platform");
}

InvocationResult nothing() { return InvocationResult::ok_json("null"); }

ModuleCommand::Function serve_change(platform::Backend& backend, ChangeReader read, Target target, char const* not_found)
{
    return [&backend, read = std::move(read), target, not_found](CommandCall const& call) -> ErrorOr<InvocationResult> {
        std::optional<std::string> label;
        if (target == Target::Labelled)
            label = TRY(call.optional_argument<std::string>("label"));
        auto pending = TRY(read(call));
        auto* window = TRY(find_target_window(backend, call, label, not_found));
        to_pixels(pending, window->scale_factor());
        if (!window->apply(pending.change))
            return unsupported(call);
        return nothing();
    };
}

ChangeReader plain(Kind kind)
{
    return [kind](CommandCall const&) -> ErrorOr<PendingChange> { return PendingChange { WindowChange { .kind = kind } }; };
}

ChangeReader switch_value(Kind kind)
{
    return [kind](CommandCall const& call) -> ErrorOr<PendingChange> {
        auto on = TRY(call.argument<bool>("value"));
        return PendingChange { WindowChange { .kind = kind, .on = on } };
    };
}

ChangeReader text_value(Kind kind)
{
    return [kind](CommandCall const& call) -> ErrorOr<PendingChange> {
        auto text = TRY(call.argument<std::string>("value"));
        return PendingChange { WindowChange { .kind = kind, .text = std::move(text) } };
    };
}

ErrorOr<PendingChange> read_size(CommandCall const& call, Kind kind, bool nullable)
{
    auto value = TRY(call.optional_argument<nlohmann::json>("value"));
    PendingChange pending { WindowChange { .kind = kind } };
    if (!value) {
        if (!nullable)
            return call.invalid_argument("value", "a size is required");
        return pending;
    }
    auto size = TRY(read_size_argument(call, "value", *value));
    if (nullable)
        pending.change.optional_size = platform::Size { size.width, size.height };
    else
        pending.change.size = { size.width, size.height };
    pending.size_logical = size.logical;
    return pending;
}

ChangeReader size_value(Kind kind, bool nullable)
{
    return [kind, nullable](CommandCall const& call) { return read_size(call, kind, nullable); };
}

ChangeReader position_value(Kind kind)
{
    return [kind](CommandCall const& call) -> ErrorOr<PendingChange> {
        auto value = TRY(call.argument<nlohmann::json>("value"));
        auto point = TRY(read_position_argument(call, "value", value));
        PendingChange pending { WindowChange { .kind = kind, .position = { point.x, point.y } } };
        pending.position_logical = point.logical;
        return pending;
    };
}

ErrorOr<PendingChange> read_size_constraints(CommandCall const& call)
{
    auto value = TRY(call.argument<nlohmann::json>("value"));
    if (!value.is_object())
        return call.invalid_argument("value", "expected an object with minWidth, minHeight, maxWidth and maxHeight");
    PendingChange pending { WindowChange { .kind = Kind::SizeConstraints } };
    auto& bounds = pending.change.constraints;
    std::array<std::pair<char const*, std::optional<double>*>, 4> members {
        { { "minWidth", &bounds.min_width }, { "minHeight", &bounds.min_height }, { "maxWidth", &bounds.max_width }, { "maxHeight", &bounds.max_height } }
    };
    for (size_t i = 0; i < members.size(); ++i) {
        auto [member, target] = members[i];
        auto it = value.find(member);
        if (it == value.end() || it->is_null())
            continue;
        // {"Logical": number} or {"Physical": number}.
        bool shaped = it->is_object() && it->size() == 1 && (it->contains("Logical") || it->contains("Physical")) && it->begin()->is_number();
        if (!shaped || !std::isfinite(it->begin()->get<double>()) || it->begin()->get<double>() < 0)
            return call.invalid_argument("value", std::string("`") + member + "` must be {\"Logical\": number}, {\"Physical\": number} or null");
        *target = it->begin()->get<double>();
        pending.bound_logical[i] = it->contains("Logical");
    }
    return pending;
}

ErrorOr<PendingChange> read_attention(CommandCall const& call)
{
    auto value = TRY(call.optional_argument<nlohmann::json>("value"));
    PendingChange pending { WindowChange { .kind = Kind::RequestAttention } };
    if (!value)
        return pending;
    auto type = value->is_object() ? value->find("type") : value->end();
    if (!value->is_object() || type == value->end() || !type->is_string() || (*type != "Critical" && *type != "Informational"))
        return call.invalid_argument("value", "expected {\"type\": \"Critical\"}, {\"type\": \"Informational\"} or null");
    pending.change.attention = *type == "Critical" ? platform::AttentionKind::Critical : platform::AttentionKind::Informational;
    return pending;
}

ErrorOr<PendingChange> read_resize_edge(CommandCall const& call)
{
    static constexpr std::pair<std::string_view, platform::ResizeEdge> edges[] = {
        { "East", platform::ResizeEdge::East },
        { "North", platform::ResizeEdge::North },
        { "NorthEast", platform::ResizeEdge::NorthEast },
        { "NorthWest", platform::ResizeEdge::NorthWest },
        { "South", platform::ResizeEdge::South },
        { "SouthEast", platform::ResizeEdge::SouthEast },
        { "SouthWest", platform::ResizeEdge::SouthWest },
        { "West", platform::ResizeEdge::West },
    };
    auto text = TRY(call.argument<std::string>("value"));
    for (auto [name, edge] : edges) {
        if (name == text)
            return PendingChange { WindowChange { .kind = Kind::StartResizeDragging, .edge = edge } };
    }
    return call.invalid_argument("value", "unknown resize direction `" + text + "`");
}

// [r, g, b], [r, g, b, a] with numbers 0-255, or "#rrggbb" / "#rrggbbaa".
ErrorOr<platform::Rgba> read_color(CommandCall const& call, char const* name, nlohmann::json const& value)
{
    auto invalid = [&] { return call.invalid_argument(name, "expected [r, g, b], [r, g, b, a] with numbers 0-255, \"#rrggbb\" or \"#rrggbbaa\""); };
    std::array<uint8_t, 4> channels { 0, 0, 0, 255 };
    if (value.is_array()) {
        if (value.size() != 3 && value.size() != 4)
            return invalid();
        for (size_t i = 0; i < value.size(); ++i) {
            auto channel = JsonConversion<uint8_t>::read(value[i]);
            if (channel.is_error())
                return invalid();
            channels[i] = channel.value();
        }
    } else if (value.is_string()) {
        auto const& text = value.get_ref<std::string const&>();
        if ((text.size() != 7 && text.size() != 9) || text[0] != '#')
            return invalid();
        for (size_t i = 1; i < text.size(); i += 2) {
            int high = hex_digit_value(static_cast<unsigned char>(text[i]));
            int low = hex_digit_value(static_cast<unsigned char>(text[i + 1]));
            if (high < 0 || low < 0)
                return invalid();
            channels[i / 2] = static_cast<uint8_t>(high * 16 + low);
        }
    } else {
        return invalid();
    }
    return platform::Rgba { channels[0], channels[1], channels[2], channels[3] };
}

ChangeReader color_value(Kind kind)
{
    return [kind](CommandCall const& call) -> ErrorOr<PendingChange> {
        auto value = TRY(call.optional_argument<nlohmann::json>("color"));
        PendingChange pending { WindowChange { .kind = kind } };
        if (value)
            pending.change.color = TRY(read_color(call, "color", *value));
        return pending;
    };
}

ChangeReader icon_value(Kind kind, bool nullable, std::shared_ptr<ResourceTable> resources)
{
    return [kind, nullable, resources](CommandCall const& call) -> ErrorOr<PendingChange> {
        auto value = TRY(call.optional_argument<nlohmann::json>("value"));
        PendingChange pending { WindowChange { .kind = kind } };
        if (!value) {
            if (!nullable)
                return call.invalid_argument("value", "an image is required");
            return pending;
        }
        auto image = TRY(resolve_image_argument(call, "value", *value, *resources));
        pending.change.icon_width = image->width();
        pending.change.icon_height = image->height();
        pending.change.icon_pixels = image->rgba();
        return pending;
    };
}

ErrorOr<PendingChange> read_theme(CommandCall const& call)
{
    auto theme = TRY(call.optional_argument<std::string>("value"));
    if (theme && *theme != "light" && *theme != "dark")
        return call.invalid_argument("value", "expected \"light\", \"dark\" or null");
    return PendingChange { WindowChange { .kind = Kind::Theme, .text = theme.value_or("") } };
}

ErrorOr<PendingChange> read_badge_count(CommandCall const& call)
{
    auto count = TRY(call.optional_argument<int64_t>("value"));
    PendingChange pending { WindowChange { .kind = Kind::BadgeCount } };
    if (count)
        pending.change.number = static_cast<double>(*count);
    return pending;
}

// {"status": text, "progress": number}, both optional.
ErrorOr<PendingChange> read_progress(CommandCall const& call)
{
    auto value = TRY(call.argument<nlohmann::json>("value"));
    auto invalid = [&] { return call.invalid_argument("value", "expected {\"status\": text or null, \"progress\": number 0-100 or null}"); };
    if (!value.is_object())
        return invalid();
    PendingChange pending { WindowChange { .kind = Kind::ProgressBar } };
    if (auto status = value.find("status"); status != value.end() && !status->is_null()) {
        if (!status->is_string())
            return invalid();
        pending.change.text = status->get<std::string>();
    }
    if (auto progress = value.find("progress"); progress != value.end() && !progress->is_null()) {
        if (!progress->is_number() || progress->get<double>() < 0 || progress->get<double>() > 100)
            return invalid();
        pending.change.number = progress->get<double>();
    }
    return pending;
}

ErrorOr<PendingChange> read_effects(CommandCall const& call)
{
    // The effects object only has meaning on platforms with window effects;
    // it is read to fail a missing argument as such.
    (void)TRY(call.optional_argument<nlohmann::json>("value"));
    return PendingChange { WindowChange { .kind = Kind::Effects } };
}

ErrorOr<PendingChange> read_zoom(CommandCall const& call)
{
    auto zoom = TRY(call.argument<double>("value"));
    if (!std::isfinite(zoom) || zoom <= 0 || zoom > 100)
        return call.invalid_argument("value", "a zoom factor must be a number above 0 and at most 100");
    return PendingChange { WindowChange { .kind = Kind::WebviewZoom, .number = zoom } };
}

ModuleCommand::Function open_window(platform::Backend& backend, WindowChangeServices const& services, char const* options_name)
{
    return [&backend, services, options_name](CommandCall const& call) -> ErrorOr<InvocationResult> {
        auto options = TRY(call.argument<nlohmann::json>(options_name));
        auto config = read_window_options(options, services.page);
        if (config.is_error())
            return call.invalid_argument(options_name, config.error().message());
        if (!services.open_window)
            return unsupported(call);
        if (backend.find_window(config.value().label))
            return Error("a window with the label `" + config.value().label + "` already exists");
        TRY(services.open_window(config.value()));
        return nothing();
    };
}

// Why commands that the shell's one-web-view-per-window design rules out
// are not served.
constexpr char kOneWebviewPerWindow[] = "every window holds exactly one web view";
constexpr char kWebviewFillsWindow[] = "a web view fills its window";

Error not_supported(CommandCall const& call, std::string_view reason)
{
    return Error("Command " + std::string(call.command_name()) + " is not supported: " + std::string(reason));
}

ModuleCommand::Function refuse(std::string_view reason)
{
    return [reason](CommandCall const& call) -> ErrorOr<InvocationResult> { return not_supported(call, reason); };
}

} // namespace

void add_window_change_commands(CommandTable& table, platform::Backend& backend, WindowChangeServices const& services)
{
    auto add = [&](char const* name, ChangeReader read, Target target = Target::Labelled) {
        table.add(name, serve_change(backend, std::move(read), target, "window not found"));
    };

    static constexpr std::pair<char const*, Kind> plain_commands[] = {
        { "center", Kind::Center },
        { "close", Kind::Close },
        { "destroy", Kind::Destroy },
        { "hide", Kind::Hide },
        { "show", Kind::Show },
        { "maximize", Kind::Maximize },
        { "minimize", Kind::Minimize },
        { "unmaximize", Kind::Unmaximize },
        { "unminimize", Kind::Unminimize },
        { "set_focus", Kind::Focus },
        { "start_dragging", Kind::StartDragging },
    };
    for (auto [name, kind] : plain_commands)
        add(name, plain(kind));

    table.add("toggle_maximize", [&backend](CommandCall const& call) -> ErrorOr<InvocationResult> {
        auto* window = TRY(target_window(backend, call));
        auto kind = window->flag(platform::WindowFlag::Maximized) ? Kind::Unmaximize : Kind::Maximize;
        if (!window->apply(WindowChange { .kind = kind }))
            return unsupported(call);
        return nothing();
    });
    table.add("create", open_window(backend, services, "options"));

    add("request_user_attention", read_attention);
    add("start_resize_dragging", read_resize_edge);
    add("set_background_color", color_value(Kind::BackgroundColor), Target::Caller);
    add("set_size", size_value(Kind::Size, /* nullable */ false));
    add("set_min_size", size_value(Kind::MinSize, /* nullable */ true));
    add("set_max_size", size_value(Kind::MaxSize, /* nullable */ true));
    add("set_position", position_value(Kind::Position));
    add("set_cursor_position", position_value(Kind::CursorPosition));
    add("set_size_constraints", read_size_constraints);
    add("set_icon", icon_value(Kind::Icon, /* nullable */ false, services.resources));
    add("set_overlay_icon", icon_value(Kind::OverlayIcon, /* nullable */ true, services.resources));
    add("set_effects", read_effects);

    static constexpr std::pair<char const*, Kind> switch_commands[] = {
        { "set_always_on_bottom", Kind::AlwaysOnBottom },
        { "set_always_on_top", Kind::AlwaysOnTop },
        { "set_closable", Kind::Closable },
        { "set_content_protected", Kind::ContentProtected },
        { "set_cursor_grab", Kind::CursorGrab },
        { "set_cursor_visible", Kind::CursorVisible },
        { "set_decorations", Kind::Decorations },
        { "set_enabled", Kind::Enabled },
        { "set_focusable", Kind::Focusable },
        { "set_fullscreen", Kind::Fullscreen },
        { "set_ignore_cursor_events", Kind::IgnoreCursorEvents },
        { "set_maximizable", Kind::Maximizable },
        { "set_minimizable", Kind::Minimizable },
        { "set_resizable", Kind::Resizable },
        { "set_shadow", Kind::Shadow },
        { "set_simple_fullscreen", Kind::SimpleFullscreen },
        { "set_skip_taskbar", Kind::SkipTaskbar },
        { "set_visible_on_all_workspaces", Kind::VisibleOnAllWorkspaces },
    };
    for (auto [name, kind] : switch_commands)
        add(name, switch_value(kind));

    add("set_badge_count", read_badge_count);
    add("set_cursor_icon", text_value(Kind::CursorIcon));
    add("set_progress_bar", read_progress);
    add("set_theme", read_theme);
    add("set_title", text_value(Kind::Title));
    add("set_title_bar_style", text_value(Kind::TitleBarStyle));
}

void add_webview_change_commands(CommandTable& table, platform::Backend& backend, WindowChangeServices const& services)
{
    auto add = [&](char const* name, ChangeReader read, Target target = Target::Labelled) {
        table.add(name, serve_change(backend, std::move(read), target, "webview not found"));
    };
    table.add("create_webview_window", open_window(backend, services, "options"));
    table.add("create_webview", refuse(kOneWebviewPerWindow));
    table.add("reparent", refuse(kOneWebviewPerWindow));
    table.add("set_webview_position", refuse(kWebviewFillsWindow));
    table.add("set_webview_size", refuse(kWebviewFillsWindow));
    // A web view always follows its window's size; asking for that is a no-op.
    table.add("set_webview_auto_resize", [&backend](CommandCall const& call) -> ErrorOr<InvocationResult> {
        auto label = TRY(call.optional_argument<std::string>("label"));
        auto follow = TRY(call.argument<bool>("value"));
        TRY(find_target_window(backend, call, label, "webview not found"));
        if (!follow)
            return not_supported(call, kWebviewFillsWindow);
        return nothing();
    });
    // The web view is the window's content: closing it closes the window.
    add("webview_close", plain(Kind::Destroy));
    add("webview_hide", plain(Kind::WebviewHide));
    add("webview_show", plain(Kind::WebviewShow));
    add("set_webview_focus", plain(Kind::WebviewFocus));
    add("set_webview_zoom", read_zoom);
    add("set_webview_background_color", color_value(Kind::WebviewBackgroundColor), Target::Caller);
    add("clear_all_browsing_data", plain(Kind::ClearBrowsingData), Target::Caller);
    add("print", plain(Kind::Print), Target::Caller);
}

} // namespace casement
