#pragma once

// The launcher of a build that has none: every operation fails with
// "API not supported on the current platform".

#include "platform/launcher.h"

namespace casement {

class UnsupportedLauncher final : public platform::Launcher {
public:
    ErrorOr<void> open_with_default(platform::LaunchTarget const&) override { return unsupported(); }
    ErrorOr<void> open_with(std::string const&, platform::LaunchTarget const&) override { return unsupported(); }
    ErrorOr<void> reveal(std::span<platform::RevealGroup const>) override { return unsupported(); }

private:
    static Error unsupported() { return Error::unsupported("API not supported on the current platform"); }
};

} // namespace casement
