#pragma once

// Command keys of module commands: "plugin:" + module + "|" + command, where
// the catalogue's module names lose their leading "core:" ("core:window"
// serves keys "plugin:window|...").

#include <string>
#include <string_view>

namespace casement {

// The name under which a catalogue module is addressed by command keys.
std::string_view plugin_name_of_module(std::string_view catalogue_module);

std::string module_command_key(std::string_view catalogue_module, std::string_view command);

} // namespace casement
