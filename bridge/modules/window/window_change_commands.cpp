// The "window" module's commands that change a window.

#include "bridge/dispatch/geometry_argument.h"
#include "bridge/modules/image/image_argument.h"
#include "bridge/modules/window/window_changes.h"
#include "bridge/modules/window/window_module.h"

#include <array>
#include <cmath>
#include <nlohmann/json.hpp>

namespace casement {

namespace change = platform::change;

namespace {

template<typename Change> ChangeReader switch_value()
{
    return [](CommandCall const& call) -> ErrorOr<ScaledChange> {
        auto on = TRY(call.argument<bool>("value"));
        return unscaled(Change { on });
    };
}

template<typename Change> ChangeReader text_value()
{
    return [](CommandCall const& call) -> ErrorOr<ScaledChange> {
        auto text = TRY(call.argument<std::string>("value"));
        return unscaled(Change { std::move(text) });
    };
}

double in_pixels(double value, bool logical, double scale)
{
    return logical ? value * scale : value;
}

ErrorOr<std::optional<SizeArgument>> read_size(CommandCall const& call, bool nullable)
{
    auto value = TRY(call.optional_argument<nlohmann::json>("value"));
    if (!value) {
        if (!nullable)
            return call.invalid_argument("value", "a size is required");
        return std::optional<SizeArgument> {};
    }
    return std::optional<SizeArgument> { TRY(read_size_argument(call, "value", *value)) };
}

platform::Size size_in_pixels(SizeArgument const& size, double scale)
{
    return { in_pixels(size.width, size.logical, scale), in_pixels(size.height, size.logical, scale) };
}

ErrorOr<ScaledChange> read_inner_size(CommandCall const& call)
{
    auto size = *TRY(read_size(call, /* nullable */ false));
    return ScaledChange([size](double scale) -> platform::WindowChange { return change::Size { size_in_pixels(size, scale) }; });
}

// The minimum or maximum inner size; null or absent lifts the bound.
template<typename Change> ChangeReader size_bound()
{
    return [](CommandCall const& call) -> ErrorOr<ScaledChange> {
        auto size = TRY(read_size(call, /* nullable */ true));
        return ScaledChange([size](double scale) -> platform::WindowChange {
            if (!size)
                return Change {};
            return Change { size_in_pixels(*size, scale) };
        });
    };
}

template<typename Change> ChangeReader position_value()
{
    return [](CommandCall const& call) -> ErrorOr<ScaledChange> {
        auto value = TRY(call.argument<nlohmann::json>("value"));
        auto point = TRY(read_position_argument(call, "value", value));
        return ScaledChange([point](double scale) -> platform::WindowChange {
            return Change { { in_pixels(point.x, point.logical, scale), in_pixels(point.y, point.logical, scale) } };
        });
    };
}

ErrorOr<ScaledChange> read_size_constraints(CommandCall const& call)
{
    auto value = TRY(call.argument<nlohmann::json>("value"));
    if (!value.is_object())
        return call.invalid_argument("value", "expected an object with minWidth, minHeight, maxWidth and maxHeight");
    // Each bound as given and whether it is in logical units.
    struct Bound {
        std::optional<double> value;
        bool logical { false };
    };
    static constexpr std::array<char const*, 4> members { "minWidth", "minHeight", "maxWidth", "maxHeight" };
    std::array<Bound, 4> bounds {};
    for (size_t i = 0; i < members.size(); ++i) {
        auto it = value.find(members[i]);
        if (it == value.end() || it->is_null())
            continue;
        // {"Logical": number} or {"Physical": number}.
        bool shaped
            = it->is_object() && it->size() == 1 && (it->contains("Logical") || it->contains("Physical")) && it->begin()->is_number();
        if (!shaped || !std::isfinite(it->begin()->get<double>()) || it->begin()->get<double>() < 0)
            return call.invalid_argument(
                "value", std::string("`") + members[i] + "` must be {\"Logical\": number}, {\"Physical\": number} or null");
        bounds[i] = { it->begin()->get<double>(), it->contains("Logical") };
    }
    return ScaledChange([bounds](double scale) -> platform::WindowChange {
        auto pixels = [scale](Bound const& bound) -> std::optional<double> {
            if (!bound.value)
                return std::nullopt;
            return in_pixels(*bound.value, bound.logical, scale);
        };
        return change::Constraints { { pixels(bounds[0]), pixels(bounds[1]), pixels(bounds[2]), pixels(bounds[3]) } };
    });
}

ErrorOr<ScaledChange> read_attention(CommandCall const& call)
{
    auto value = TRY(call.optional_argument<nlohmann::json>("value"));
    if (!value)
        return unscaled(change::RequestAttention { platform::AttentionKind::None });
    auto type = value->is_object() ? value->find("type") : value->end();
    if (!value->is_object() || type == value->end() || !type->is_string() || (*type != "Critical" && *type != "Informational"))
        return call.invalid_argument("value", "expected {\"type\": \"Critical\"}, {\"type\": \"Informational\"} or null");
    return unscaled(
        change::RequestAttention { *type == "Critical" ? platform::AttentionKind::Critical : platform::AttentionKind::Informational });
}

ErrorOr<ScaledChange> read_resize_edge(CommandCall const& call)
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
            return unscaled(change::StartResizeDragging { edge });
    }
    return call.invalid_argument("value", "unknown resize direction `" + text + "`");
}

ErrorOr<std::optional<platform::OwnedRgbaImage>> read_icon(CommandCall const& call, bool nullable, ResourceTable& resources)
{
    auto value = TRY(call.optional_argument<nlohmann::json>("value"));
    if (!value) {
        if (!nullable)
            return call.invalid_argument("value", "an image is required");
        return std::optional<platform::OwnedRgbaImage> {};
    }
    auto image = TRY(resolve_image_argument(call, "value", *value, resources));
    return std::optional<platform::OwnedRgbaImage> { platform::OwnedRgbaImage { image->width(), image->height(), image->rgba() } };
}

ErrorOr<ScaledChange> read_theme(CommandCall const& call)
{
    auto theme = TRY(call.optional_argument<std::string>("value"));
    if (!theme)
        return unscaled(change::ThemeOverride {});
    if (*theme != "light" && *theme != "dark")
        return call.invalid_argument("value", "expected \"light\", \"dark\" or null");
    return unscaled(change::ThemeOverride { *theme == "dark" ? platform::Theme::Dark : platform::Theme::Light });
}

ErrorOr<ScaledChange> read_badge_count(CommandCall const& call)
{
    auto count = TRY(call.optional_argument<int64_t>("value"));
    return unscaled(change::BadgeCount { count });
}

// {"status": text, "progress": number}, both optional.
ErrorOr<ScaledChange> read_progress(CommandCall const& call)
{
    auto value = TRY(call.argument<nlohmann::json>("value"));
    auto invalid
        = [&] { return call.invalid_argument("value", "expected {\"status\": text or null, \"progress\": number 0-100 or null}"); };
    if (!value.is_object())
        return invalid();
    change::ProgressBar progress_bar;
    if (auto status = value.find("status"); status != value.end() && !status->is_null()) {
        if (!status->is_string())
            return invalid();
        progress_bar.status = status->get<std::string>();
    }
    if (auto progress = value.find("progress"); progress != value.end() && !progress->is_null()) {
        if (!progress->is_number() || progress->get<double>() < 0 || progress->get<double>() > 100)
            return invalid();
        progress_bar.progress = progress->get<double>();
    }
    return unscaled(std::move(progress_bar));
}

ErrorOr<ScaledChange> read_effects(CommandCall const& call)
{
    // The effects object only has meaning on platforms with window effects;
    // it is read to fail a missing argument as such.
    (void)TRY(call.optional_argument<nlohmann::json>("value"));
    return unscaled(change::Effects {});
}

} // namespace

void add_window_change_commands(CommandTable& table, platform::Backend& backend, WindowChangeServices const& services)
{
    auto add = [&](char const* name, ChangeReader read, ChangeTarget target = ChangeTarget::Labelled) {
        table.add(name, serve_change(backend, std::move(read), target, "window not found"));
    };

    add("center", plain<change::Center>());
    add("close", plain<change::Close>());
    add("destroy", plain<change::Destroy>());
    add("hide", plain<change::Hide>());
    add("show", plain<change::Show>());
    add("maximize", plain<change::Maximize>());
    add("minimize", plain<change::Minimize>());
    add("unmaximize", plain<change::Unmaximize>());
    add("unminimize", plain<change::Unminimize>());
    add("set_focus", plain<change::Focus>());
    add("start_dragging", plain<change::StartDragging>());

    table.add("toggle_maximize", [&backend](CommandCall const& call) -> ErrorOr<InvocationResult> {
        auto* window = TRY(target_window(backend, call));
        platform::WindowChange toggle = change::Maximize {};
        if (window->flag(platform::WindowFlag::Maximized))
            toggle = change::Unmaximize {};
        if (!window->apply(toggle))
            return unsupported_on_platform(call);
        return InvocationResult::ok_null();
    });
    table.add("create", open_window(backend, services, "options"));

    add("request_user_attention", read_attention);
    add("start_resize_dragging", read_resize_edge);
    add("set_background_color", color_value<change::BackgroundColor>(), ChangeTarget::Caller);
    add("set_size", read_inner_size);
    add("set_min_size", size_bound<change::MinSize>());
    add("set_max_size", size_bound<change::MaxSize>());
    add("set_position", position_value<change::Position>());
    add("set_cursor_position", position_value<change::CursorPosition>());
    add("set_size_constraints", read_size_constraints);
    add("set_icon", [resources = services.resources](CommandCall const& call) -> ErrorOr<ScaledChange> {
        auto icon = TRY(read_icon(call, /* nullable */ false, *resources));
        return unscaled(change::Icon { std::move(*icon) });
    });
    add("set_overlay_icon", [resources = services.resources](CommandCall const& call) -> ErrorOr<ScaledChange> {
        auto icon = TRY(read_icon(call, /* nullable */ true, *resources));
        return unscaled(change::OverlayIcon { std::move(icon) });
    });
    add("set_effects", read_effects);

    add("set_always_on_bottom", switch_value<change::AlwaysOnBottom>());
    add("set_always_on_top", switch_value<change::AlwaysOnTop>());
    add("set_closable", switch_value<change::Closable>());
    add("set_content_protected", switch_value<change::ContentProtected>());
    add("set_cursor_grab", switch_value<change::CursorGrab>());
    add("set_cursor_visible", switch_value<change::CursorVisible>());
    add("set_decorations", switch_value<change::Decorations>());
    add("set_enabled", switch_value<change::Enabled>());
    add("set_focusable", switch_value<change::Focusable>());
    add("set_fullscreen", switch_value<change::Fullscreen>());
    add("set_ignore_cursor_events", switch_value<change::IgnoreCursorEvents>());
    add("set_maximizable", switch_value<change::Maximizable>());
    add("set_minimizable", switch_value<change::Minimizable>());
    add("set_resizable", switch_value<change::Resizable>());
    add("set_shadow", switch_value<change::Shadow>());
    add("set_simple_fullscreen", switch_value<change::SimpleFullscreen>());
    add("set_skip_taskbar", switch_value<change::SkipTaskbar>());
    add("set_visible_on_all_workspaces", switch_value<change::VisibleOnAllWorkspaces>());

    add("set_badge_count", read_badge_count);
    add("set_cursor_icon", text_value<change::CursorIcon>());
    add("set_progress_bar", read_progress);
    add("set_theme", read_theme);
    add("set_title", text_value<change::Title>());
    add("set_title_bar_style", text_value<change::TitleBarStyle>());
}

} // namespace casement
