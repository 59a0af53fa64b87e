#pragma once

// Shared pieces of the opener tests: a launcher that records what it was
// asked to do, and a made-up file system for the path rules of either host.

#include "bridge/modules/opener/path_environment.h"
#include "platform/launcher.h"

#include <map>
#include <mutex>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace casement::testing {

// Short names for the two path flavours in case tables.
inline constexpr auto posix = PathFlavor::Posix;
inline constexpr auto windows = PathFlavor::Windows;

class RecordingLauncher final : public platform::Launcher {
public:
    struct Open {
        std::optional<std::string> program; // nothing: the default handler
        platform::LaunchTarget::Kind kind;
        std::string target;
        bool operator==(Open const&) const = default;
        friend void PrintTo(Open const& open, std::ostream* out)
        {
            *out << (open.kind == platform::LaunchTarget::Kind::Url ? "url " : "path ") << open.target << " with "
                 << open.program.value_or("<default>");
        }
    };

    ErrorOr<void> open_with_default(platform::LaunchTarget const& target) override
    {
        std::lock_guard lock(m_mutex);
        m_opens.push_back({ std::nullopt, target.kind, target.text });
        return answer();
    }

    ErrorOr<void> open_with(std::string const& program, platform::LaunchTarget const& target) override
    {
        std::lock_guard lock(m_mutex);
        m_opens.push_back({ program, target.kind, target.text });
        return answer();
    }

    ErrorOr<void> reveal(std::span<platform::RevealGroup const> groups) override
    {
        std::lock_guard lock(m_mutex);
        m_reveals.emplace_back(groups.begin(), groups.end());
        return answer();
    }

    // Every later operation fails with `message`.
    void fail_with(std::string message)
    {
        std::lock_guard lock(m_mutex);
        m_failure = std::move(message);
    }

    std::vector<Open> opens() const
    {
        std::lock_guard lock(m_mutex);
        return m_opens;
    }

    std::vector<std::vector<platform::RevealGroup>> reveals() const
    {
        std::lock_guard lock(m_mutex);
        return m_reveals;
    }

private:
    ErrorOr<void> answer() const
    {
        if (m_failure)
            return Error::platform_failure(*m_failure);
        return {};
    }

    mutable std::mutex m_mutex;
    std::vector<Open> m_opens;
    std::vector<std::vector<platform::RevealGroup>> m_reveals;
    std::optional<std::string> m_failure;
};

// A file system that holds exactly `existing` (absolute paths in the
// flavour's normal form), where `links` maps a path to its canonical form.
inline PathEnvironment made_up_file_system(
    PathFlavor flavor, std::string current_directory, std::set<std::string> existing, std::map<std::string, std::string> links = {})
{
    PathEnvironment environment;
    environment.rules = PathRules(flavor);
    environment.current_directory = [current_directory]() -> ErrorOr<std::string> { return current_directory; };
    environment.exists = [existing](std::string const& path) { return existing.contains(path); };
    environment.canonical = [environment, existing, links](std::string const& path) -> std::optional<std::string> {
        auto absolute = absolute_path(path, environment);
        if (absolute.is_error() || !existing.contains(absolute.value()))
            return {};
        if (auto link = links.find(absolute.value()); link != links.end())
            return link->second;
        return absolute.release_value();
    };
    return environment;
}

} // namespace casement::testing

namespace casement::platform {

inline bool operator==(RevealGroup const& a, RevealGroup const& b)
{
    return a.parent == b.parent && a.items == b.items;
}

inline void PrintTo(RevealGroup const& group, std::ostream* out)
{
    *out << group.parent << " {";
    for (auto const& item : group.items)
        *out << " " << item;
    *out << " }";
}

} // namespace casement::platform
