#pragma once

// Hands URLs, files and folders to the operating system: the default handler,
// a named program, or the file manager with items selected. The opener module
// decides what may be opened; a launcher only carries it out, so the module
// stays free of platform code and tests can record what would be launched.
//
// A launcher is shared by every worker thread of the bridge: its operations
// may run at the same time and must not keep state between calls. No target
// text is ever handed to a command interpreter.

#include "base/error.h"

#include <memory>
#include <span>
#include <string>
#include <vector>

namespace casement::platform {

// What is opened: a URL as the page gave it, or a file-system path (relative
// paths count from the process's current directory).
struct LaunchTarget {
    enum class Kind { Url, Path };
    Kind kind { Kind::Url };
    std::string text;
};

// Items of one folder, to be shown selected in one file-manager window. The
// paths are absolute and exist; `items` keeps the order the page gave.
struct RevealGroup {
    std::string parent;
    std::vector<std::string> items;
};

class Launcher {
public:
    virtual ~Launcher() = default;

    // Opens the target with the handler the system associates with it.
    virtual ErrorOr<void> open_with_default(LaunchTarget const&) = 0;

    // Opens the target with `program`, which receives the target text as its
    // single argument.
    virtual ErrorOr<void> open_with(std::string const& program, LaunchTarget const&) = 0;

    // Shows each group's items selected in their folder, group after group.
    // A group that fails to show stops the operation; groups already shown
    // stay shown.
    virtual ErrorOr<void> reveal(std::span<RevealGroup const>) = 0;
};

// The launcher of the platform backend this build was made for.
std::shared_ptr<Launcher> make_launcher();

} // namespace casement::platform
