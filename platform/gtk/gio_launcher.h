#pragma once

// The Linux launcher, through GIO. The default handler is the one GIO
// associates with a URI (a path goes as its file:// URI); a named program is
// started directly with the target as its single argument, found on PATH,
// never through a shell; items are revealed through the freedesktop file
// manager interface on the session bus, and when no file manager answers
// there, their folder is opened with its default handler.

#include "platform/launcher.h"

namespace casement::platform {

class GioLauncher final : public Launcher {
public:
    ErrorOr<void> open_with_default(LaunchTarget const&) override;
    ErrorOr<void> open_with(std::string const& program, LaunchTarget const&) override;
    ErrorOr<void> reveal(std::span<RevealGroup const>) override;
};

} // namespace casement::platform
