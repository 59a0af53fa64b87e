#pragma once

// The narrow interface between the portable shell and one platform backend
// (GTK + WebKitGTK on Linux, Win32 + WebView2 on Windows). The core calls
// only what is declared here; each backend folder implements it.

#include "base/error.h"
#include "base/url.h"
#include "context/window_config.h"
#include "platform/engine_failure.h"
#include "platform/geometry.h"
#include "platform/native_menu.h"
#include "platform/window_change.h"
#include "page/wire_format.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace casement::platform {

// An RGBA image, rows top to bottom, 4 bytes a pixel.
struct RgbaImage {
    uint32_t width { 0 };
    uint32_t height { 0 };
    std::span<uint8_t const> pixels;
};

// The most a page may send in one request body or one posted message: 32 MiB.
// Larger ones are refused without being read in full.
inline constexpr size_t kMaxPageMessageBytes = size_t { 32 } << 20;

// Reads a request's body when the shell asks for it; fails without reading
// on once the body proves longer than `limit` bytes.
using SchemeBodyReader = std::function<ErrorOr<std::vector<uint8_t>>(size_t limit)>;

// A request of a page to one of the shell's custom schemes.
struct SchemeRequest {
    std::string method;
    std::string uri;
    std::string path; // percent-encoded, as the page sent it
    std::vector<std::pair<std::string, std::string>> headers;
    // The body, read already; or, when `read_body` is set, left to it, so
    // that a request refused on its headers is never read.
    std::vector<uint8_t> body;
    SchemeBodyReader read_body;
};

struct SchemeResponse {
    int status { 200 };
    std::vector<std::pair<std::string, std::string>> headers; // "Content-Type" among them
    std::vector<uint8_t> body;
};

// Completes one scheme request; callable once, from any thread.
using SchemeResponder = std::function<void(SchemeResponse)>;

// The answer to a call that the top-level document posted to a message
// endpoint which answers calls (HostFacts::call_replies).
struct CallReply {
    bool success { true }; // the call's success callback, or its error callback
    std::string json_text;
};

// Answers one posted call; callable once, from any thread. It takes the
// reply (moving from it) and returns true, or returns false and leaves the
// reply as it was when the call was posted with others whose common reply
// has gone already: the caller then answers some other way. A replier
// dropped unused gives the null reply.
using CallReplier = std::function<bool(CallReply&)>;

// The DOM events on a document's window between its start-up scripts and the
// relay of a backend whose message endpoint answers calls. A call's detail is
// "<token> <message text>" (a call to post, from the top-level document) or
// [token, command, headers, body] (a call the relay makes as a custom-scheme
// request, adding the invocation key); an answer's is [token, reply], where
// the reply is [success, JSON text] or the request's answer, or null when the
// call is answered another way (by a script) or not at all. The calls posted
// together are answered together, as [[tokens], [replies]].
inline constexpr std::string_view kCallEventType = wire::call_event;
inline constexpr std::string_view kAnswerEventType = wire::answer_event;

class Window;

// The frame token of the top-level document (WebViewClient::sender_named_message).
inline constexpr uint64_t kTopDocument = 0;

// Changes a window reports, in physical pixels.
struct WindowEvent {
    enum class Kind {
        Resized,
        Moved,
        Destroyed,
        Focused,
        Blurred,
        ScaleChanged,
        ThemeChanged,
        DragEntered,
        DragOver,
        DragDropped,
        DragLeft
    };
    Kind kind;
    Size size {}; // Resized, ScaleChanged
    Position position {}; // Moved, Drag*
    double scale_factor { 1 };
    Theme theme { Theme::Light };
    std::vector<std::string> paths {}; // DragEntered, DragDropped
};

// What the shell does with the traffic of a web view. Called on the main thread.
class WebViewClient {
public:
    virtual ~WebViewClient() = default;
    // A request to `scheme` (one of WebViewSetup::schemes).
    virtual void scheme_request(Window&, std::string const& scheme, SchemeRequest, SchemeResponder) = 0;
    // A text the top-level document posted through window.ipc.postMessage,
    // with that document's address as the engine knows it.
    virtual void message_posted(Window&, std::string text, std::string document_address) = 0;
    // A text a document posted through window.ipc.postMessage whose sender
    // the engine itself names: `document_address` is the engine's record of
    // the posting document, and no page can post as another document, so
    // the call needs no invocation key. `frame` is kTopDocument for the top-level
    // document, otherwise the host's token for one document of one of its
    // frames: scripts reach that document alone through
    // Window::evaluate_script_in_frame.
    virtual void sender_named_message(Window&, std::string /* text */, std::string /* document_address */, uint64_t /* frame */) { }
    // A call the top-level document posted to be answered through `reply`
    // rather than by scripts (HostFacts::call_replies).
    virtual void call_posted(Window&, std::string text, std::string document_address, CallReplier reply) = 0;
    // A new top-level document replaced the previous one (the engine
    // committed its navigation): nothing queued for the previous document may
    // reach the new one.
    virtual void page_load_started(Window&) = 0;
    // The user or the system asks the window to close. Returns true to keep
    // the window open (the page takes over the close).
    virtual bool close_requested(Window&) = 0;
    virtual void window_event(Window&, WindowEvent const&) = 0;
    // A process of the window's web engine failed, stopped answering or
    // answers again. The shell answers through the window's recovery calls.
    virtual void engine_failed(Window&, EngineFailure const&) { }
};

// What a web view is created with, besides its window's entry.
struct WebViewSetup {
    // Where the web view keeps its profile; absent means the engine's default.
    std::optional<std::string> data_folder;
    // Command-line arguments for engines that take them (WebView2).
    std::string browser_arguments;
    // Scripts that run, in order, at the start of every document (every frame)
    // before the page's own scripts.
    std::vector<std::string> startup_scripts;
    // Custom schemes the web view routes to the client.
    std::vector<std::string> schemes;
    WebViewClient* client { nullptr };
    // The run's invocation key, for a backend whose relay in an isolated
    // script world carries the page's calls (HostFacts::call_replies): only
    // the relay gets it, never a script of the page's world. Empty elsewhere.
    std::string invocation_key;
};

// A native top-level window whose client area is a web view.
class Window {
public:
    virtual ~Window() = default;
    virtual std::string const& label() const = 0;
    // Evaluates a script in the web view's current page. Main thread only.
    virtual void evaluate_script(std::string const& script) = 0;
    // Evaluates a script in the frame document that `frame` names (a token
    // of WebViewClient::sender_named_message); nothing once that document
    // has gone. Main thread only.
    virtual void evaluate_script_in_frame(uint64_t /* frame */, std::string const& /* script */) { }
    // The address the web view shows (for fixing the local origin's CORS answer).
    virtual std::string first_address() const = 0;
    // The address of the top-level document the web view shows now, as of
    // its last committed navigation; nothing when the backend does not know
    // it, in which case no page call is accepted.
    virtual std::optional<std::string> document_address() const { return std::nullopt; }

    // Queries, in physical pixels. Main thread only.
    virtual std::string title() const = 0;
    virtual Position inner_position() const = 0;
    virtual Position outer_position() const = 0;
    virtual Size inner_size() const = 0;
    virtual Size outer_size() const = 0;
    virtual double scale_factor() const = 0;
    virtual bool flag(WindowFlag) const = 0;
    virtual Theme theme() const = 0;
    virtual std::optional<Monitor> current_monitor() const = 0;
    // The web view's place inside the window's client area.
    virtual Position web_view_position() const = 0;
    virtual Size web_view_size() const = 0;

    // Applies a change; false when the platform has no such feature. Closing
    // and destroying happen once the current event has been handled, so a
    // page's request is answered before its web view goes. Main thread only.
    virtual bool apply(WindowChange const&) = 0;

    // Recovery from the engine's failures (WebViewClient::engine_failed).
    // Main thread only; each returns at once and never waits on the engine.
    //
    // Brings the page back: loads the address of the last committed
    // top-level document again (the first address before there was one).
    // When the engine's browser process is gone, first makes the web view
    // anew with the same scripts, schemes and settings. The page's own
    // failure notice or wait offer, if shown, goes away.
    virtual void restart_page() = 0;
    // Shows the program's own notice in place of the page; its one button
    // calls restart_page.
    virtual void show_page_failure(PageFailureNotice const&) = 0;
    // Asks the user, without blocking, whether to wait for the page that
    // stopped answering or to reload it; `choice` runs once with true for
    // reload (after which the window has restarted the page itself) or false
    // for wait. A withdrawn offer runs nothing.
    virtual void offer_wait_or_reload(WaitOrReloadOffer const&, std::function<void(bool reload)> choice) = 0;
    virtual void withdraw_wait_offer() = 0;
    // Runs `answered` once the current top-level document has run a script
    // handed over now; never when the page hangs, is gone or is replaced
    // before it runs it.
    virtual void probe_page(std::function<void()> answered) = 0;
};

class Backend {
public:
    virtual ~Backend() = default;

    // Creates the event loop on the calling thread, which becomes the main
    // thread. Fails when there is no display or the toolkit cannot start.
    static ErrorOr<std::unique_ptr<Backend>> create();

    // Whether a web-view runtime can be used. When it cannot, window creation
    // shows the platform's runtime-missing dialog and fails.
    virtual bool web_view_runtime_available() const = 0;

    virtual ErrorOr<Window*> create_window(WindowConfig const&, WebViewSetup const&, RgbaImage const& icon) = 0;

    // Runs the event loop; `on_ready` runs once on its first iteration. Returns
    // when the last window has been destroyed, or with the error of `on_ready`
    // once the loop has stopped.
    virtual ErrorOr<void> run(std::function<ErrorOr<void>()> on_ready) = 0;

    // The window with `label`, if it still exists. Main thread only.
    virtual Window* find_window(std::string_view label) = 0;
    // Every window, in creation order. Main thread only.
    virtual std::vector<Window*> windows() = 0;

    virtual std::optional<Monitor> primary_monitor() = 0;
    virtual std::vector<Monitor> available_monitors() = 0;
    virtual std::optional<Monitor> monitor_from_point(double x, double y) = 0;
    virtual Position cursor_position() = 0;

    // The native menus of the windows: menu bars and popups. Main thread only.
    virtual NativeMenus& menus() = 0;

    // Queues work for the main thread; callable from any thread.
    virtual void post_to_main(std::function<void()> work) = 0;
    // Runs `work` on the main thread once `delay` has passed. Main thread only.
    virtual void post_to_main_after(std::chrono::milliseconds delay, std::function<void()> work) = 0;

    // The per-user folder for application data (Local AppData on Windows, the
    // XDG data home on Linux), or nothing when it cannot be determined.
    virtual std::optional<std::string> user_data_folder() const = 0;
};

// What pages are told about the host they run on, as the backend knows it.
struct HostFacts {
    // The operating system as the page scripts name it: "linux" or "windows".
    std::string_view os_name;
    // The path module's separator and delimiter: "/" and ":", or "\\" and ";".
    std::string_view path_separator;
    std::string_view path_delimiter;
    // How the web view serves the shell's schemes: under their own names
    // ("casement://localhost"), or as http://<scheme>.localhost addresses.
    enum class SchemeForm { Custom, HttpLocalhost };
    SchemeForm scheme_form;
    // Whether the message endpoint also carries calls of the top-level
    // document whose answers come back as replies (WebViewClient::call_posted)
    // instead of as scripts: faster than a custom-scheme request where the
    // engine offers it. Such a backend's relay lives in an isolated script
    // world of every frame and carries every call, adding the invocation key
    // (WebViewSetup::invocation_key) itself: the page's world holds none.
    bool call_replies { false };
    // Whether the engine itself names the document behind every posted
    // message (WebViewClient::sender_named_message): posted calls then carry
    // no invocation key.
    bool engine_names_message_senders { false };
};

HostFacts host_facts();

// Writes one line about a recovery from an engine failure to standard error
// and, where the system keeps a log of its own (the journal on Linux), there
// too. The line never holds page data.
void log_recovery(std::string_view line);

// Fills `bytes` from the operating system's random source.
ErrorOr<void> fill_random(std::span<uint8_t> bytes);

// A thread with its own stack size and name, joined once.
class Thread {
public:
    virtual ~Thread() = default;
    virtual void join() = 0;
};

ErrorOr<std::unique_ptr<Thread>> spawn_thread(std::string name, size_t stack_size, std::function<void()> body);

} // namespace casement::platform
