#include "bridge/modules/window/window_changes.h"

#include "base/percent_encoding.h"
#include "bridge/modules/window/window_module.h"
#include "bridge/modules/window/window_options_reader.h"

#include <array>
#include <nlohmann/json.hpp>

namespace casement {

namespace {

ErrorOr<platform::Rgba> read_color(CommandCall const& call, char const* name, nlohmann::json const& value)
{
    auto invalid
        = [&] { return call.invalid_argument(name, "expected [r, g, b], [r, g, b, a] with numbers 0-255, \"#rrggbb\" or \"#rrggbbaa\""); };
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

} // namespace

ScaledChange unscaled(platform::WindowChange change)
{
    return [change = std::move(change)](double) { return change; };
}

ErrorOr<std::optional<platform::Rgba>> read_optional_color(CommandCall const& call, char const* name)
{
    auto value = TRY(call.optional_argument<nlohmann::json>(name));
    if (!value)
        return std::optional<platform::Rgba> {};
    return std::optional<platform::Rgba> { TRY(read_color(call, name, *value)) };
}

Error unsupported_on_platform(CommandCall const& call)
{
    return Error(ErrorKind::Unsupported, "Command " + std::string(call.command_name()) + " is not supported on this platform");
}

ModuleCommand::Function serve_change(platform::Backend& backend, ChangeReader read, ChangeTarget target, char const* not_found)
{
    return [&backend, read = std::move(read), target, not_found](CommandCall const& call) -> ErrorOr<InvocationResult> {
        std::optional<std::string> label;
        if (target == ChangeTarget::Labelled)
            label = TRY(call.optional_argument<std::string>("label"));
        auto change = TRY(read(call));
        auto* window = TRY(find_target_window(backend, call, label, not_found));
        if (!window->apply(change(window->scale_factor())))
            return unsupported_on_platform(call);
        return InvocationResult::ok_null();
    };
}

ModuleCommand::Function open_window(platform::Backend& backend, WindowChangeServices const& services, char const* options_name)
{
    return [&backend, services, options_name](CommandCall const& call) -> ErrorOr<InvocationResult> {
        auto options = TRY(call.argument<nlohmann::json>(options_name));
        auto config = read_window_options(options, services.page);
        if (config.is_error())
            return call.invalid_argument(options_name, config.error().message());
        if (!services.open_window)
            return unsupported_on_platform(call);
        if (backend.find_window(config.value().label))
            return Error(ErrorKind::InvalidInput, "a window with the label `" + config.value().label + "` already exists");
        TRY(services.open_window(config.value()));
        return InvocationResult::ok_null();
    };
}

} // namespace casement
