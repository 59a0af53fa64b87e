#pragma once

// The "event" module: the page's listen, unlisten, emit and emit_to. Every
// command runs on the thread that delivers the call and works on the run's
// one listener table, which the shell shares to emit its own events.

#include "bridge/modules/event/listener_table.h"
#include "bridge/dispatch/module.h"

#include <memory>
#include <string>

namespace casement {

class EventModule final : public Module {
public:
    explicit EventModule(std::shared_ptr<EventListeners>);

    std::string_view name() const override { return "event"; }
    ModuleCommand const* find_command(std::string_view command) const override { return m_commands.find(command); }
    std::vector<std::string_view> command_names() const override { return m_commands.names(); }

private:
    CommandTable m_commands;
};

// The module's page script, to be installed among the command modules' page
// scripts: it defines the event-internals object, whose unregisterListener
// the page's unlisten calls to drop the handler's callback.
std::string event_module_page_script();

} // namespace casement
