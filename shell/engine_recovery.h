#pragma once

// How the program answers the failures of its web engine's processes, the
// same on every platform. A page process that dies is replaced by reloading
// the page; one that keeps dying (kCrashLoopLimit times within
// kCrashLoopSpan) is left dead behind the program's own notice, whose
// button tries again, so a page that crashes at once never makes the
// program spin. A page that stops answering for kUnresponsiveGrace is
// offered to be waited for or reloaded, and offered again as long as it
// stays silent. A page handed a close request must show that it still runs
// within kCloseAnswerBound, or the window closes without it. Every step
// runs on the main thread off timers and engine reports; none waits.

#include "platform/platform.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace casement {

class EngineRecovery {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr int kCrashLoopLimit = 3;
    static constexpr std::chrono::seconds kCrashLoopSpan { 60 };
    static constexpr std::chrono::seconds kUnresponsiveGrace { 5 };
    static constexpr std::chrono::seconds kCloseAnswerBound { 3 };

    // `log` takes one line for each recovery (platform::log_recovery).
    EngineRecovery(platform::Backend&, std::string program_name, std::function<void(std::string_view)> log,
        std::function<Clock::time_point()> now = Clock::now);

    // The engine reported `failure` for `window`. The caller has already
    // let go of everything of the document that was shown (a dead page's
    // calls, listeners, channels and parked payloads).
    void engine_failed(platform::Window&, platform::EngineFailure const&);
    // The user's close request went to a listener of the page.
    void close_handed_to_page(platform::Window&);
    // The window is gone: its timers find nothing to do.
    void window_destroyed(std::string const& label);

    // The notice and the offer, as the user reads them.
    platform::PageFailureNotice failure_notice() const;
    platform::WaitOrReloadOffer wait_offer() const;

private:
    struct WindowState {
        // When the page process died lately, oldest first; at most the limit.
        std::deque<Clock::time_point> deaths;
        // Counts each spell of unresponsiveness, so that a timer of an
        // earlier spell finds it over.
        uint64_t unresponsive_spell { 0 };
        bool unresponsive { false };
        bool offered { false };
        // Counts close requests handed to the page; one answered probe
        // settles only its own request.
        uint64_t close_requests { 0 };
    };

    void process_gone(platform::Window&, platform::EngineFailure const&);
    void page_unresponsive(platform::Window&);
    void page_responsive(platform::Window&);
    void offer_after_grace(std::string const& label, uint64_t spell);
    void log(std::string const& label, std::string const& what) const;

    platform::Backend& m_backend;
    std::string m_program_name;
    std::function<void(std::string_view)> m_log;
    std::function<Clock::time_point()> m_now;
    std::map<std::string, WindowState, std::less<>> m_windows;
};

} // namespace casement
