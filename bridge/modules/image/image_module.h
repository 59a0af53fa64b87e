#pragma once

// The "image" module: RGBA images the page creates from raw pixels and reads
// back. Decoding image files is not part of this build, so the commands that
// would decode always fail.

#include "bridge/dispatch/module.h"
#include "bridge/resources/resource_table.h"

#include <memory>

namespace casement {

class ImageModule final : public Module {
public:
    explicit ImageModule(std::shared_ptr<ResourceTable>);

    std::string_view name() const override { return "image"; }
    ModuleCommand const* find_command(std::string_view command) const override { return m_commands.find(command); }
    std::vector<std::string_view> command_names() const override { return m_commands.names(); }

private:
    CommandTable m_commands;
};

} // namespace casement
