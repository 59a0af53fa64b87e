#include "platform/platform.h"

#include <windows.h>

#include <bcrypt.h>

#include <algorithm>
#include <climits>

namespace casement::platform {

namespace {

using ProcessPrngFunction = BOOL(WINAPI*)(PBYTE, SIZE_T);

// ProcessPrng (bcryptprimitives.dll, Windows 10 and later) is the system's
// own random source and cannot fail once loaded. Older systems, and Wine
// before 8.13, lack it.
ProcessPrngFunction process_prng()
{
    static ProcessPrngFunction const function = [] {
        HMODULE module = LoadLibraryExW(L"bcryptprimitives.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        return module ? reinterpret_cast<ProcessPrngFunction>(reinterpret_cast<void*>(GetProcAddress(module, "ProcessPrng"))) : nullptr;
    }();
    return function;
}

// The same generator through the documented CNG call.
ErrorOr<void> fill_from_bcrypt(std::span<uint8_t> bytes)
{
    while (!bytes.empty()) {
        auto chunk = static_cast<ULONG>(std::min<size_t>(bytes.size(), ULONG_MAX));
        NTSTATUS status = BCryptGenRandom(nullptr, bytes.data(), chunk, BCRYPT_USE_SYSTEM_PREFERRED_RNG);
        if (status < 0)
            return Error::platform_failure("BCryptGenRandom failed with status " + std::to_string(static_cast<unsigned long>(status)));
        bytes = bytes.subspan(chunk);
    }
    return {};
}

} // namespace

ErrorOr<void> fill_random(std::span<uint8_t> bytes)
{
    if (auto prng = process_prng()) {
        prng(bytes.data(), bytes.size());
        return {};
    }
    return fill_from_bcrypt(bytes);
}

} // namespace casement::platform
