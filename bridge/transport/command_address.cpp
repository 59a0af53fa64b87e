#include "bridge/transport/command_address.h"

#include "bridge/transport/wire_names.h"

namespace casement {

CommandAddress parse_command_key(std::string_view command_key)
{
    if (!command_key.starts_with(kModuleKeyPrefix))
        return CommandAddress { .key = command_key, .is_module_key = false, .module = {}, .command = command_key };

    std::string_view rest = command_key.substr(kModuleKeyPrefix.size());
    size_t first_bar = rest.find('|');
    if (first_bar == std::string_view::npos)
        return CommandAddress { .key = command_key, .is_module_key = true, .module = rest, .command = {} };

    std::string_view command = rest.substr(first_bar + 1);
    command = command.substr(0, command.find('|'));
    return CommandAddress { .key = command_key, .is_module_key = true, .module = rest.substr(0, first_bar), .command = command };
}

} // namespace casement
