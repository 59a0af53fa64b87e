#pragma once

// The reserved module that hands parked channel payloads to the page. Its one
// command, "fetch", needs no grant; a payload goes only to the web view and
// origin of the call that parked it.

#include "bridge/channel/channel_data_queue.h"
#include "bridge/dispatch/module.h"

#include <memory>

namespace casement {

class ChannelModule final : public Module {
public:
    explicit ChannelModule(std::shared_ptr<ChannelDataQueue>);
    std::string_view name() const override;
    ModuleCommand const* find_command(std::string_view command) const override { return m_commands.find(command); }
    std::vector<std::string_view> command_names() const override { return m_commands.names(); }

private:
    CommandTable m_commands;
};

} // namespace casement
