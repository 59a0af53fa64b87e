#include "platform/win32/win32_monitor.h"
#include "platform/win32/win32_text.h"

namespace casement::platform {

namespace {

template<typename Function> Function look_up(wchar_t const* module_name, char const* name)
{
    HMODULE module = GetModuleHandleW(module_name);
    if (!module)
        module = LoadLibraryExW(module_name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    return module ? reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
}

UINT system_dpi()
{
    HDC screen = GetDC(nullptr);
    int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSX) : 96;
    if (screen)
        ReleaseDC(nullptr, screen);
    return dpi > 0 ? static_cast<UINT>(dpi) : 96;
}

} // namespace

UINT dpi_for_window(HWND window)
{
    using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
    static auto const get_dpi = look_up<GetDpiForWindowFunction>(L"user32.dll", "GetDpiForWindow");
    UINT dpi = get_dpi ? get_dpi(window) : 0;
    return dpi ? dpi : system_dpi();
}

UINT dpi_for_monitor(HMONITOR monitor)
{
    // MDT_EFFECTIVE_DPI is 0.
    using GetDpiForMonitorFunction = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
    static auto const get_dpi = look_up<GetDpiForMonitorFunction>(L"shcore.dll", "GetDpiForMonitor");
    UINT x = 0, y = 0;
    if (get_dpi && SUCCEEDED(get_dpi(monitor, 0, &x, &y)) && x)
        return x;
    return system_dpi();
}

void adjust_frame_for_dpi(RECT& frame, DWORD style, bool has_menu, DWORD extended_style, HWND window)
{
    using AdjustFunction = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
    static auto const adjust = look_up<AdjustFunction>(L"user32.dll", "AdjustWindowRectExForDpi");
    if (!adjust || !adjust(&frame, style, has_menu, extended_style, dpi_for_window(window)))
        AdjustWindowRectEx(&frame, style, has_menu, extended_style);
}

bool enable_per_monitor_dpi_awareness()
{
    using SetContextFunction = BOOL(WINAPI*)(HANDLE);
    if (auto set_context = look_up<SetContextFunction>(L"user32.dll", "SetProcessDpiAwarenessContext")) {
        // DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2, then the first version.
        if (set_context(reinterpret_cast<HANDLE>(static_cast<intptr_t>(-4)))
            || set_context(reinterpret_cast<HANDLE>(static_cast<intptr_t>(-3))))
            return true;
    }
    using SetAwarenessFunction = HRESULT(WINAPI*)(int);
    if (auto set_awareness = look_up<SetAwarenessFunction>(L"shcore.dll", "SetProcessDpiAwareness"))
        return SUCCEEDED(set_awareness(2)); // PROCESS_PER_MONITOR_DPI_AWARE
    return SetProcessDPIAware();
}

Monitor monitor_facts(HMONITOR monitor)
{
    MONITORINFOEXW info {};
    info.cbSize = sizeof(info);
    Monitor facts;
    if (!monitor || !GetMonitorInfoW(monitor, &info))
        return facts;
    facts.name = wide_to_utf8(info.szDevice);
    facts.position = { static_cast<double>(info.rcMonitor.left), static_cast<double>(info.rcMonitor.top) };
    facts.size = { static_cast<double>(info.rcMonitor.right - info.rcMonitor.left),
        static_cast<double>(info.rcMonitor.bottom - info.rcMonitor.top) };
    facts.work_area_position = { static_cast<double>(info.rcWork.left), static_cast<double>(info.rcWork.top) };
    facts.work_area_size
        = { static_cast<double>(info.rcWork.right - info.rcWork.left), static_cast<double>(info.rcWork.bottom - info.rcWork.top) };
    facts.scale_factor = dpi_for_monitor(monitor) / 96.0;
    return facts;
}

} // namespace casement::platform
