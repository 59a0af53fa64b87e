#include "context/grants/command_key.h"

namespace casement {

std::string_view plugin_name_of_module(std::string_view catalogue_module)
{
    constexpr std::string_view core_prefix = "core:";
    if (catalogue_module.starts_with(core_prefix))
        catalogue_module.remove_prefix(core_prefix.size());
    return catalogue_module;
}

std::string module_command_key(std::string_view catalogue_module, std::string_view command)
{
    std::string_view plugin = plugin_name_of_module(catalogue_module);
    std::string key;
    key.reserve(7 + plugin.size() + 1 + command.size());
    key.append("plugin:").append(plugin).append("|").append(command);
    return key;
}

} // namespace casement
