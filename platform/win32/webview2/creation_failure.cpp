#include "platform/win32/webview2/creation_failure.h"
#include "platform/win32/error_dialog.h"
#include "platform/win32/runtime_missing_dialog.h"
#include "platform/win32/win32_backend.h"
#include "platform/win32/win32_text.h"
#include "platform/win32/win32_window.h"

#include <cstdio>
#include <string>

namespace casement::platform {

namespace {

bool g_reported = false;

} // namespace

bool means_runtime_missing(HRESULT result)
{
    return result == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) || result == HRESULT_FROM_WIN32(ERROR_PRODUCT_UNINSTALLED);
}

void report_creation_failure(Win32Window& window, char const* step, HRESULT result)
{
    auto& backend = window.backend();
    backend.post_to_main([&backend, label = window.label(), step = std::string(step), result] {
        if (g_reported)
            return;
        g_reported = true;
        char code[16];
        std::snprintf(code, sizeof(code), "0x%08lX", static_cast<unsigned long>(result));
        std::string text = "The web view of the window could not be created: " + step + " failed with error " + code + ".";
        std::fprintf(stderr, "%s (window '%s')\n", text.c_str(), label.c_str());
        // Without its web view the window is empty: only the dialog stays.
        if (auto* shown = dynamic_cast<Win32Window*>(backend.find_window(label)))
            ShowWindow(shown->handle(), SW_HIDE);
        if (means_runtime_missing(result))
            show_runtime_missing_dialog();
        else
            show_error_dialog(utf8_to_wide(text).value_or(L"The web view could not be created."));
        backend.stop_with_error(Error::platform_failure("the web view could not be created (" + std::string(code) + ")"));
    });
}

} // namespace casement::platform
