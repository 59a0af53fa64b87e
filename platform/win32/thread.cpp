#include "base/fatal.h"
#include "platform/win32/win32_text.h"
#include "platform/platform.h"

#include <windows.h>

namespace casement::platform {

namespace {

struct ThreadStart {
    std::string name;
    std::function<void()> body;
};

DWORD WINAPI thread_main(LPVOID argument)
{
    std::unique_ptr<ThreadStart> start(static_cast<ThreadStart*>(argument));
    // SetThreadDescription exists from Windows 10 1607; look it up so older
    // systems still run.
    using SetDescription = HRESULT(WINAPI*)(HANDLE, PCWSTR);
    if (auto kernel = GetModuleHandleW(L"kernel32.dll")) {
        if (auto set = reinterpret_cast<SetDescription>(reinterpret_cast<void*>(GetProcAddress(kernel, "SetThreadDescription"))))
            set(GetCurrentThread(), utf8_to_wide(start->name).value_or(std::wstring()).c_str());
    }
    set_current_thread_name(start->name);
    start->body();
    return 0;
}

class Win32Thread final : public Thread {
public:
    explicit Win32Thread(HANDLE handle)
        : m_handle(handle)
    {
    }
    ~Win32Thread() override { CloseHandle(m_handle); }
    void join() override { WaitForSingleObject(m_handle, INFINITE); }

private:
    HANDLE m_handle;
};

} // namespace

ErrorOr<std::unique_ptr<Thread>> spawn_thread(std::string name, size_t stack_size, std::function<void()> body)
{
    auto start = std::make_unique<ThreadStart>(ThreadStart { std::move(name), std::move(body) });
    HANDLE handle = CreateThread(nullptr, stack_size, thread_main, start.get(), STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (!handle)
        return Error::platform_failure("os error " + std::to_string(GetLastError()));
    start.release();
    return std::unique_ptr<Thread>(std::make_unique<Win32Thread>(handle));
}

} // namespace casement::platform
