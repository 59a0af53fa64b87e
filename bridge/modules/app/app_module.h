#pragma once

// The "app" module: the application's identity as the page asks for it
// (version, display name, identifier, package kind) and the version of the
// shell. Listener registration is granted to the page but not served here.

#include "bridge/dispatch/module.h"
#include "context/app_context.h"

namespace casement {

class AppModule final : public Module {
public:
    explicit AppModule(AppContext const&);

    std::string_view name() const override { return "app"; }
    ModuleCommand const* find_command(std::string_view command) const override { return m_commands.find(command); }
    std::vector<std::string_view> command_names() const override { return m_commands.names(); }

private:
    CommandTable m_commands;
};

} // namespace casement
