/*
 * Fills a buffer from the kernel's random source, asking again for the rest whenever a call
 * delivers fewer bytes than requested.
 */
#include "platform/platform.h"

#include <cerrno>
#include <cstring>
#include <sys/random.h>

namespace casement::platform {

ErrorOr<void> fill_random(std::span<uint8_t> bytes)
{
    size_t filled = 0;
    while (filled < bytes.size()) {
        ssize_t count = getrandom(bytes.data() + filled, bytes.size() - filled, 0);
        if (count < 0) {
            // A signal arrived before any bytes were copied, so the same request is repeated.
            if (errno == EINTR)
                continue;
            return Error::platform_failure(std::string("getrandom failed: ") + std::strerror(errno));
        }
        filled += static_cast<size_t>(count);
    }
    return {};
}

} // namespace casement::platform
