#pragma once

// The "window" module: queries of the program's windows, the double-click
// maximise toggle, and the commands that change a window. The grants of this
// program allow only the queries and the toggle; the rest is served for pages
// of programs that grant them.

#include "bridge/dispatch/module.h"
#include "bridge/modules/window/window_changes.h"
#include "platform/platform.h"

#include <nlohmann/json.hpp>

namespace casement {

class WindowModule final : public Module {
public:
    WindowModule(platform::Backend&, WindowChangeServices const&);
    std::string_view name() const override { return "window"; }
    ModuleCommand const* find_command(std::string_view command) const override { return m_commands.find(command); }
    std::vector<std::string_view> command_names() const override { return m_commands.names(); }

private:
    CommandTable m_commands;
};

// The window a command addresses: the one named by its "label" argument, or
// the caller's own when the label is absent or empty.
ErrorOr<platform::Window*> target_window(platform::Backend&, CommandCall const&, char const* not_found = "window not found");
// The window of an already read label, likewise.
ErrorOr<platform::Window*> find_target_window(
    platform::Backend&, CommandCall const&, std::optional<std::string> const& label, char const* not_found = "window not found");

// Positions and sizes as pages read them: whole pixels, or fractional ones.
nlohmann::json position_json(platform::Position, bool fractional = false);
nlohmann::json size_json(platform::Size);

} // namespace casement
