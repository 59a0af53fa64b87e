#include "platform/platform.h"

#include <windows.h>

namespace casement::platform {

// ProcessPrng (bcryptprimitives.dll) is the system's own random source; it
// cannot fail once loaded.
ErrorOr<void> fill_random(std::span<uint8_t> bytes)
{
    using ProcessPrng = BOOL(WINAPI*)(PBYTE, SIZE_T);
    static ProcessPrng const process_prng = [] {
        HMODULE module = LoadLibraryExW(L"bcryptprimitives.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        return module ? reinterpret_cast<ProcessPrng>(reinterpret_cast<void*>(GetProcAddress(module, "ProcessPrng"))) : nullptr;
    }();
    if (!process_prng)
        return Error::platform_failure("ProcessPrng is not available");
    process_prng(bytes.data(), bytes.size());
    return {};
}

} // namespace casement::platform
