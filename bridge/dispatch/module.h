#pragma once

// A command module of the page bridge, addressed from the page as
// "plugin:<name>|<command>". A module serves the commands it finds by name;
// a module that finds none (the default) serves nothing, and every call to
// it is answered "Command {} not found".

#include "base/error.h"
#include "bridge/dispatch/command_call.h"
#include "bridge/dispatch/invocation.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace casement {

// Where a command runs: on the thread that delivered the call (the main
// thread, where window and web-view objects live), or on the bridge's worker
// pool for work that may block.
enum class CommandExecution { CallingThread, WorkerPool };

struct ModuleCommand {
    // An error value is answered as a JSON string holding its message.
    using Function = std::function<ErrorOr<InvocationResult>(CommandCall const&)>;

    std::string name;
    CommandExecution execution { CommandExecution::CallingThread };
    Function run;
};

class Module {
public:
    virtual ~Module() = default;
    virtual std::string_view name() const = 0;
    // The command of that name, or null when the module does not serve it.
    // Must be callable from any thread; commands must outlive the module's
    // registration in the bridge.
    virtual ModuleCommand const* find_command(std::string_view) const { return nullptr; }
    // The names of the commands it serves, in name order: what find_command finds.
    virtual std::vector<std::string_view> command_names() const { return {}; }
    // A script the module adds to every page, if any.
    virtual std::optional<std::string_view> page_script() const { return std::nullopt; }
};

// The commands of a module, looked up by name. Adding a name twice keeps the
// first command.
class CommandTable {
public:
    CommandTable& add(std::string name, ModuleCommand::Function run, CommandExecution execution = CommandExecution::CallingThread)
    {
        auto key = name;
        m_commands.try_emplace(std::move(key), ModuleCommand { std::move(name), execution, std::move(run) });
        return *this;
    }

    ModuleCommand const* find(std::string_view name) const
    {
        auto it = m_commands.find(name);
        return it == m_commands.end() ? nullptr : &it->second;
    }

    std::vector<std::string_view> names() const
    {
        std::vector<std::string_view> names;
        for (auto const& [name, command] : m_commands)
            names.push_back(name);
        return names;
    }

private:
    // Node-based, so a found command stays where it is while others are added.
    std::map<std::string, ModuleCommand, std::less<>> m_commands;
};

} // namespace casement
