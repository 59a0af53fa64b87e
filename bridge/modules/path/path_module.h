#pragma once

// The "path" module: the user's standard folders and the application's own
// folders below them (resolve_directory), and lexical path operations in the
// host's own path rules (resolve, normalize, join, dirname, extname,
// basename, is_absolute). Every path it answers is in the host's native form.

#include "base/current_directory.h"
#include "base/path_rules.h"
#include "bridge/dispatch/module.h"
#include "platform/known_folders.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace casement {

// What the module asks of its host. The shell passes the platform's services;
// tests pass fakes.
struct PathModuleEnvironment {
    PathFlavor flavor { host_path_flavor() };
    // The application identifier: the name of the application's own folders.
    std::string app_id;
    std::function<std::optional<std::string>(platform::KnownFolder)> known_folder;
    // Where the program's resources live (the executable's folder).
    std::optional<std::string> resource_folder;
    PathRules::CurrentDirectory current_directory { read_current_directory };
};

class PathModule final : public Module {
public:
    explicit PathModule(PathModuleEnvironment);

    std::string_view name() const override { return "path"; }
    ModuleCommand const* find_command(std::string_view command) const override { return m_commands.find(command); }
    std::vector<std::string_view> command_names() const override { return m_commands.names(); }

private:
    CommandTable m_commands;
};

} // namespace casement
