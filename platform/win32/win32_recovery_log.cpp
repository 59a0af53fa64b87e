#include "platform/platform.h"
#include "platform/win32/win32_text.h"

#include <windows.h>

#include <cstdio>

namespace casement::platform {

// A GUI program's standard error is often nowhere; the debugger's output
// (DebugView, a debugger attached) always takes the line as well.
void log_recovery(std::string_view line)
{
    std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
    std::fflush(stderr);
    auto wide = utf8_to_wide(line).value_or(L"(a line that is not UTF-8)");
    wide += L"\n";
    OutputDebugStringW(wide.c_str());
}

} // namespace casement::platform
