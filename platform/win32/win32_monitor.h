#pragma once

// Monitors and scale factors. The DPI calls of newer Windows releases are
// looked up at run time, with the system-wide DPI where they are missing.

#include "platform/geometry.h"

#include <windows.h>

namespace casement::platform {

UINT dpi_for_window(HWND);
UINT dpi_for_monitor(HMONITOR);
// AdjustWindowRectExForDpi at the window's DPI.
void adjust_frame_for_dpi(RECT& frame, DWORD style, bool has_menu, DWORD extended_style, HWND);
// Per-monitor DPI awareness for the process; false when the system refused.
bool enable_per_monitor_dpi_awareness();

Monitor monitor_facts(HMONITOR);

} // namespace casement::platform
