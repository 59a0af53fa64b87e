#include "bridge/modules/window/window_module.h"

#include <cmath>
#include <nlohmann/json.hpp>

namespace casement {

namespace {

using platform::WindowFlag;

nlohmann::json monitor_json(std::optional<platform::Monitor> const& monitor)
{
    if (!monitor)
        return nullptr;
    return {
        { "name", monitor->name ? nlohmann::json(*monitor->name) : nlohmann::json(nullptr) },
        { "size", size_json(monitor->size) },
        { "position", position_json(monitor->position) },
        { "workArea", { { "position", position_json(monitor->work_area_position) }, { "size", size_json(monitor->work_area_size) } } },
        { "scaleFactor", monitor->scale_factor },
    };
}

InvocationResult answer(nlohmann::json const& value)
{
    return InvocationResult::ok_value(value);
}

// A query of the addressed window.
template<typename Query> ModuleCommand::Function window_query(platform::Backend& backend, Query query)
{
    return [&backend, query](CommandCall const& call) -> ErrorOr<InvocationResult> {
        auto* window = TRY(target_window(backend, call));
        return answer(query(*window));
    };
}

} // namespace

nlohmann::json position_json(platform::Position position, bool fractional)
{
    if (fractional)
        return { { "x", position.x }, { "y", position.y } };
    return { { "x", std::lround(position.x) }, { "y", std::lround(position.y) } };
}

nlohmann::json size_json(platform::Size size)
{
    return { { "width", std::lround(size.width) }, { "height", std::lround(size.height) } };
}

ErrorOr<platform::Window*> find_target_window(
    platform::Backend& backend, CommandCall const& call, std::optional<std::string> const& label, char const* not_found)
{
    std::string const& wanted = label && !label->empty() ? *label : call.caller().window_label;
    if (auto* window = backend.find_window(wanted))
        return window;
    return Error::not_found(not_found);
}

ErrorOr<platform::Window*> target_window(platform::Backend& backend, CommandCall const& call, char const* not_found)
{
    auto label = TRY(call.optional_argument<std::string>("label"));
    return find_target_window(backend, call, label, not_found);
}

WindowModule::WindowModule(platform::Backend& backend, WindowChangeServices const& services)
{
    m_commands.add("get_all_windows", [&backend](CommandCall const&) -> ErrorOr<InvocationResult> {
        nlohmann::json labels = nlohmann::json::array();
        for (auto* window : backend.windows())
            labels.push_back(window->label());
        return answer(labels);
    });
    m_commands.add(
        "current_monitor", window_query(backend, [](platform::Window& window) { return monitor_json(window.current_monitor()); }));
    m_commands.add("primary_monitor",
        [&backend](CommandCall const&) -> ErrorOr<InvocationResult> { return answer(monitor_json(backend.primary_monitor())); });
    m_commands.add("available_monitors", [&backend](CommandCall const&) -> ErrorOr<InvocationResult> {
        nlohmann::json monitors = nlohmann::json::array();
        for (auto const& monitor : backend.available_monitors())
            monitors.push_back(monitor_json(monitor));
        return answer(monitors);
    });
    m_commands.add("monitor_from_point", [&backend](CommandCall const& call) -> ErrorOr<InvocationResult> {
        auto x = TRY(call.argument<double>("x"));
        auto y = TRY(call.argument<double>("y"));
        return answer(monitor_json(backend.monitor_from_point(x, y)));
    });
    m_commands.add("cursor_position", [&backend](CommandCall const&) -> ErrorOr<InvocationResult> {
        return answer(position_json(backend.cursor_position(), /* fractional */ true));
    });
    m_commands.add("scale_factor", window_query(backend, [](platform::Window& window) { return nlohmann::json(window.scale_factor()); }));
    m_commands.add(
        "inner_position", window_query(backend, [](platform::Window& window) { return position_json(window.inner_position()); }));
    m_commands.add(
        "outer_position", window_query(backend, [](platform::Window& window) { return position_json(window.outer_position()); }));
    m_commands.add("inner_size", window_query(backend, [](platform::Window& window) { return size_json(window.inner_size()); }));
    m_commands.add("outer_size", window_query(backend, [](platform::Window& window) { return size_json(window.outer_size()); }));

    static constexpr std::pair<char const*, WindowFlag> flags[] = {
        { "is_fullscreen", WindowFlag::Fullscreen },
        { "is_minimized", WindowFlag::Minimized },
        { "is_maximized", WindowFlag::Maximized },
        { "is_focused", WindowFlag::Focused },
        { "is_decorated", WindowFlag::Decorated },
        { "is_resizable", WindowFlag::Resizable },
        { "is_maximizable", WindowFlag::Maximizable },
        { "is_minimizable", WindowFlag::Minimizable },
        { "is_closable", WindowFlag::Closable },
        { "is_visible", WindowFlag::Visible },
        { "is_enabled", WindowFlag::Enabled },
        { "is_always_on_top", WindowFlag::AlwaysOnTop },
    };
    for (auto [name, flag] : flags)
        m_commands.add(name, window_query(backend, [flag](platform::Window& window) { return nlohmann::json(window.flag(flag)); }));

    m_commands.add("title", window_query(backend, [](platform::Window& window) { return nlohmann::json(window.title()); }));
    m_commands.add("theme", window_query(backend, [](platform::Window& window) {
        return nlohmann::json(window.theme() == platform::Theme::Dark ? "dark" : "light");
    }));
    // A resizable window is restored when maximised, else maximised when it
    // may be; a window that is not resizable stays as it is.
    m_commands.add("internal_toggle_maximize", [&backend](CommandCall const& call) -> ErrorOr<InvocationResult> {
        auto* window = TRY(target_window(backend, call));
        if (window->flag(WindowFlag::Resizable)) {
            if (window->flag(WindowFlag::Maximized))
                window->apply(platform::change::Unmaximize {});
            else if (window->flag(WindowFlag::Maximizable))
                window->apply(platform::change::Maximize {});
        }
        return answer(nullptr);
    });
    add_window_change_commands(m_commands, backend, services);
}

} // namespace casement
