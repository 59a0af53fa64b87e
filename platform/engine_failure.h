#pragma once

// What a backend reports when a process of a window's web engine fails, and
// the texts of what the user is then shown. The shell decides what to do
// (WebViewClient::engine_failed); the backend carries it out through the
// window's recovery calls (Window::restart_page and the ones beside it).

#include <string>

namespace casement::platform {

struct EngineFailure {
    enum class Kind {
        // The process running the window's top-level document exited:
        // crashed, killed, or ended for using too much memory.
        PageProcessGone,
        // That process stopped answering, or answers again.
        PageUnresponsive,
        PageResponsive,
        // The engine's browser process exited and took the web view with it:
        // only a new web view brings the page back.
        BrowserProcessGone,
        // A GPU, utility or frame process exited; the page itself goes on.
        OtherProcessGone,
    };
    Kind kind;
    // The engine's own words for what happened ("crashed", "killed",
    // "exceeded the memory limit", an exit code), for the log. Never page data.
    std::string reason;
};

// The program's own notice that the page keeps failing, shown in place of
// the page (or, where no web view is left to show it, as a dialog).
struct PageFailureNotice {
    std::string title;
    std::string message;
    std::string reload_label; // the one button: restarts the page
    // The notice as a document of the program's own (page/page_failure.html
    // filled with the texts above), for a backend that shows it in its web
    // view. It runs no script; its button is a link to
    // kPageFailureReloadAddress, which the window takes as restart_page.
    std::string page;
};

// The address the notice's button leads to. A backend that shows the notice
// as a page never navigates there: it takes a click on it, while its notice
// is shown, as the user asking for the page again.
inline constexpr char kPageFailureReloadAddress[] = "casement-page-failure:reload";

// The question put to the user when the page stopped answering.
struct WaitOrReloadOffer {
    std::string title;
    std::string message;
    std::string wait_label;
    std::string reload_label;
};

} // namespace casement::platform
