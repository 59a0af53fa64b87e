#pragma once

// How a command key names its handler. "plugin:<module>|<command>" addresses
// a module command: the module is the text up to the first "|" (the whole
// rest without one), the command the text between the first and a second
// "|" (empty without a "|"). Any other key addresses an application command.

#include <string_view>

namespace casement {

struct CommandAddress {
    std::string_view key; // the whole key, as given
    bool is_module_key { false };
    std::string_view module; // empty for application keys
    std::string_view command; // the whole key for application keys
};

// The views point into `command_key`. A call's key is parsed once, where the
// bridge receives it; the access check and the dispatch read the result.
CommandAddress parse_command_key(std::string_view command_key);

} // namespace casement
