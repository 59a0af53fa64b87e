#include "bridge/modules/window/window_options_reader.h"

#include "base/ascii.h"

#include <cmath>
#include <string>

namespace casement {

namespace {

Error wrong(std::string_view member, std::string_view expected)
{
    return Error::invalid_input("window option `" + std::string(member) + "` must be " + std::string(expected));
}

ErrorOr<void> read_switch(nlohmann::json const& options, char const* member, bool& target)
{
    auto it = options.find(member);
    if (it == options.end() || it->is_null())
        return {};
    if (!it->is_boolean())
        return wrong(member, "a boolean");
    target = it->get<bool>();
    return {};
}

ErrorOr<void> read_number(nlohmann::json const& options, char const* member, std::optional<double>& target)
{
    auto it = options.find(member);
    if (it == options.end() || it->is_null())
        return {};
    if (!it->is_number() || !std::isfinite(it->get<double>()))
        return wrong(member, "a number");
    target = it->get<double>();
    return {};
}

ErrorOr<void> read_extent(nlohmann::json const& options, char const* member, double& target)
{
    std::optional<double> value;
    TRY(read_number(options, member, value));
    if (value) {
        if (*value <= 0 || *value > 100000)
            return wrong(member, "a number between 0 and 100000");
        target = *value;
    }
    return {};
}

ErrorOr<std::optional<std::string>> read_text(nlohmann::json const& options, char const* member)
{
    auto it = options.find(member);
    if (it == options.end() || it->is_null())
        return std::optional<std::string> {};
    if (!it->is_string())
        return wrong(member, "a text");
    return std::optional<std::string>(it->get<std::string>());
}

} // namespace

bool is_valid_window_label(std::string_view label)
{
    if (label.empty())
        return false;
    for (char c : label) {
        bool ok = is_ascii_alphanumeric(c) || c == '-' || c == '/' || c == ':' || c == '_';
        if (!ok)
            return false;
    }
    return true;
}

ErrorOr<WindowConfig> read_window_options(nlohmann::json const& options, Url const& base)
{
    if (!options.is_object())
        return Error::invalid_input("window options must be an object");
    WindowConfig config;
    auto label = TRY(read_text(options, "label"));
    if (!label || !is_valid_window_label(*label))
        return wrong("label", "a non-empty text of letters, digits, \"-\", \"/\", \":\" and \"_\"");
    config.label = *label;

    config.url = base;
    if (auto address = TRY(read_text(options, "url"))) {
        auto parsed = Url::parse(*address, &base);
        if (parsed.is_error() || (parsed.value().scheme() != "https" && parsed.value().scheme() != "http"))
            return wrong("url", "an http or https address, or a path relative to the program's page");
        config.url = parsed.release_value();
    }
    if (auto title = TRY(read_text(options, "title")))
        config.title = *title;
    TRY(read_extent(options, "width", config.width));
    TRY(read_extent(options, "height", config.height));
    TRY(read_number(options, "x", config.x));
    TRY(read_number(options, "y", config.y));
    TRY(read_number(options, "minWidth", config.min_width));
    TRY(read_number(options, "minHeight", config.min_height));
    TRY(read_number(options, "maxWidth", config.max_width));
    TRY(read_number(options, "maxHeight", config.max_height));
    if (config.x.has_value() != config.y.has_value())
        return wrong(config.x ? "y" : "x", "given together with the other coordinate");

    static constexpr std::pair<char const*, bool WindowConfig::*> switches[] = {
        { "center", &WindowConfig::center },
        { "resizable", &WindowConfig::resizable },
        { "maximizable", &WindowConfig::maximizable },
        { "minimizable", &WindowConfig::minimizable },
        { "closable", &WindowConfig::closable },
        { "fullscreen", &WindowConfig::fullscreen },
        { "focus", &WindowConfig::focus },
        { "focusable", &WindowConfig::focusable },
        { "maximized", &WindowConfig::maximized },
        { "visible", &WindowConfig::visible },
        { "decorations", &WindowConfig::decorations },
        { "alwaysOnTop", &WindowConfig::always_on_top },
        { "alwaysOnBottom", &WindowConfig::always_on_bottom },
        { "skipTaskbar", &WindowConfig::skip_taskbar },
        { "visibleOnAllWorkspaces", &WindowConfig::visible_on_all_workspaces },
    };
    for (auto [member, field] : switches)
        TRY(read_switch(options, member, config.*field));
    return config;
}

} // namespace casement
