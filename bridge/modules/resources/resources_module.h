#pragma once

// The "resources" module: the page closes the native objects it created
// (images, menus, menu items) by resource id.

#include "bridge/dispatch/module.h"
#include "bridge/resources/resource_table.h"

#include <memory>

namespace casement {

class ResourcesModule final : public Module {
public:
    explicit ResourcesModule(std::shared_ptr<ResourceTable>);

    std::string_view name() const override { return "resources"; }
    ModuleCommand const* find_command(std::string_view command) const override { return m_commands.find(command); }
    std::vector<std::string_view> command_names() const override { return m_commands.names(); }

private:
    CommandTable m_commands;
};

} // namespace casement
