#include "platform/win32/webview2/webview2_process_failures.h"
#include "platform/win32/win32_text.h"

#include <string>

namespace casement::platform {

namespace {

char const* process_of(COREWEBVIEW2_PROCESS_FAILED_KIND kind)
{
    switch (kind) {
    case COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED:
        return "browser process exited";
    case COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED:
        return "render process exited";
    case COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_UNRESPONSIVE:
        return "render process unresponsive";
    case COREWEBVIEW2_PROCESS_FAILED_KIND_FRAME_RENDER_PROCESS_EXITED:
        return "frame render process exited";
    case COREWEBVIEW2_PROCESS_FAILED_KIND_UTILITY_PROCESS_EXITED:
        return "utility process exited";
    case COREWEBVIEW2_PROCESS_FAILED_KIND_SANDBOX_HELPER_PROCESS_EXITED:
        return "sandbox helper process exited";
    case COREWEBVIEW2_PROCESS_FAILED_KIND_GPU_PROCESS_EXITED:
        return "GPU process exited";
    case COREWEBVIEW2_PROCESS_FAILED_KIND_PPAPI_PLUGIN_PROCESS_EXITED:
        return "plugin process exited";
    case COREWEBVIEW2_PROCESS_FAILED_KIND_PPAPI_BROKER_PROCESS_EXITED:
        return "plugin broker process exited";
    default:
        return "engine process exited";
    }
}

char const* reason_of(COREWEBVIEW2_PROCESS_FAILED_REASON reason)
{
    switch (reason) {
    case COREWEBVIEW2_PROCESS_FAILED_REASON_UNEXPECTED:
        return "unexpected";
    case COREWEBVIEW2_PROCESS_FAILED_REASON_UNRESPONSIVE:
        return "unresponsive";
    case COREWEBVIEW2_PROCESS_FAILED_REASON_TERMINATED:
        return "terminated";
    case COREWEBVIEW2_PROCESS_FAILED_REASON_CRASHED:
        return "crashed";
    case COREWEBVIEW2_PROCESS_FAILED_REASON_LAUNCH_FAILED:
        return "failed to launch";
    case COREWEBVIEW2_PROCESS_FAILED_REASON_OUT_OF_MEMORY:
        return "out of memory";
    case COREWEBVIEW2_PROCESS_FAILED_REASON_PROFILE_DELETED:
        return "profile deleted";
    default:
        return "unknown reason";
    }
}

EngineFailure::Kind failure_kind_of(COREWEBVIEW2_PROCESS_FAILED_KIND kind)
{
    switch (kind) {
    case COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED:
        return EngineFailure::Kind::BrowserProcessGone;
    case COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED:
        return EngineFailure::Kind::PageProcessGone;
    case COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_UNRESPONSIVE:
        return EngineFailure::Kind::PageUnresponsive;
    default:
        // A frame's process takes only its frames (the engine shows its
        // error page in them); the others the engine starts again itself.
        return EngineFailure::Kind::OtherProcessGone;
    }
}

} // namespace

std::optional<EngineFailure> read_process_failure(ICoreWebView2ProcessFailedEventArgs* arguments)
{
    COREWEBVIEW2_PROCESS_FAILED_KIND kind {};
    if (!arguments || FAILED(arguments->get_ProcessFailedKind(&kind)))
        return std::nullopt;
    EngineFailure failure { failure_kind_of(kind), process_of(kind) };
    ComPtr<ICoreWebView2ProcessFailedEventArgs2> more;
    arguments->QueryInterface(IID_ICoreWebView2ProcessFailedEventArgs2, reinterpret_cast<void**>(more.GetAddressOf()));
    if (!more)
        return failure;
    COREWEBVIEW2_PROCESS_FAILED_REASON reason {};
    if (SUCCEEDED(more->get_Reason(&reason)))
        failure.reason += std::string(": ") + reason_of(reason);
    int exit_code = 0;
    if (kind != COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_UNRESPONSIVE && SUCCEEDED(more->get_ExitCode(&exit_code)))
        failure.reason += ", exit code " + std::to_string(exit_code);
    LPWSTR description = nullptr;
    if (SUCCEEDED(more->get_ProcessDescription(&description)) && description && *description) {
        // The engine's technical name of the process, short; never the page's.
        auto text = wide_to_utf8(description);
        if (text.size() > 64)
            text.resize(64);
        failure.reason += ", " + text;
    }
    CoTaskMemFree(description);
    return failure;
}

} // namespace casement::platform
