#include "shell/engine_recovery.h"
#include "shell/page_failure_page.h"

namespace casement {

using Kind = platform::EngineFailure::Kind;

EngineRecovery::EngineRecovery(
    platform::Backend& backend, std::string program_name, std::function<void(std::string_view)> log, std::function<Clock::time_point()> now)
    : m_backend(backend)
    , m_program_name(std::move(program_name))
    , m_log(std::move(log))
    , m_now(std::move(now))
{
}

platform::PageFailureNotice EngineRecovery::failure_notice() const
{
    platform::PageFailureNotice notice {
        .title = "The page stopped working",
        .message = "The page of " + m_program_name + " ended unexpectedly " + std::to_string(kCrashLoopLimit) + " times within "
            + std::to_string(kCrashLoopSpan.count()) + " seconds, so it is no longer reloaded by itself. Reload it to try again.",
        .reload_label = "Reload",
        .page = {},
    };
    notice.page = page_failure_page(notice);
    return notice;
}

platform::WaitOrReloadOffer EngineRecovery::wait_offer() const
{
    return {
        .title = "The page is not responding",
        .message = "The page of " + m_program_name + " has not responded for " + std::to_string(kUnresponsiveGrace.count())
            + " seconds. You can wait for it, or reload it and lose what it has not saved.",
        .wait_label = "Wait",
        .reload_label = "Reload",
    };
}

void EngineRecovery::log(std::string const& label, std::string const& what) const
{
    m_log(m_program_name + ": window `" + label + "`: " + what);
}

void EngineRecovery::engine_failed(platform::Window& window, platform::EngineFailure const& failure)
{
    switch (failure.kind) {
    case Kind::PageProcessGone:
    case Kind::BrowserProcessGone:
        return process_gone(window, failure);
    case Kind::PageUnresponsive:
        return page_unresponsive(window);
    case Kind::PageResponsive:
        return page_responsive(window);
    case Kind::OtherProcessGone:
        return log(window.label(), "an engine process ended (" + failure.reason + "); the page goes on");
    }
}

void EngineRecovery::process_gone(platform::Window& window, platform::EngineFailure const& failure)
{
    auto& state = m_windows[window.label()];
    // A dead page answers nothing: whatever was pending about it is over.
    state.unresponsive = false;
    state.offered = false;
    ++state.unresponsive_spell;

    auto now = m_now();
    while (!state.deaths.empty() && now - state.deaths.front() >= kCrashLoopSpan)
        state.deaths.pop_front();
    state.deaths.push_back(now);
    std::string what = failure.kind == Kind::BrowserProcessGone ? "the engine's browser process ended" : "the page process ended";
    what += " (" + failure.reason + ")";
    if (state.deaths.size() >= static_cast<size_t>(kCrashLoopLimit)) {
        // The notice's button starts a new count: one more death right after
        // it shows the notice again rather than reloading.
        state.deaths.pop_front();
        log(window.label(),
            what + ", " + std::to_string(kCrashLoopLimit) + " times within " + std::to_string(kCrashLoopSpan.count())
                + " s; showing the failure notice");
        window.show_page_failure(failure_notice());
        return;
    }
    log(window.label(), what + (failure.kind == Kind::BrowserProcessGone ? "; making the web view anew" : "; reloading the page"));
    window.restart_page();
}

void EngineRecovery::page_unresponsive(platform::Window& window)
{
    auto& state = m_windows[window.label()];
    if (state.unresponsive)
        return;
    state.unresponsive = true;
    offer_after_grace(window.label(), ++state.unresponsive_spell);
}

void EngineRecovery::offer_after_grace(std::string const& label, uint64_t spell)
{
    m_backend.post_to_main_after(kUnresponsiveGrace, [this, label, spell] {
        auto state = m_windows.find(label);
        auto* window = m_backend.find_window(label);
        if (!window || state == m_windows.end() || state->second.unresponsive_spell != spell || !state->second.unresponsive)
            return;
        state->second.offered = true;
        log(label, "the page has not responded for " + std::to_string(kUnresponsiveGrace.count()) + " s; asking whether to wait or reload");
        window->offer_wait_or_reload(wait_offer(), [this, label, spell](bool reload) {
            auto current = m_windows.find(label);
            if (current == m_windows.end() || current->second.unresponsive_spell != spell)
                return;
            current->second.offered = false;
            if (reload) {
                // The window restarts the page itself; its reload ends this spell.
                current->second.unresponsive = false;
                ++current->second.unresponsive_spell;
                log(label, "the user chose to reload the page that does not respond");
                return;
            }
            // Waiting: ask again if the page stays silent.
            offer_after_grace(label, spell);
        });
    });
}

void EngineRecovery::page_responsive(platform::Window& window)
{
    auto& state = m_windows[window.label()];
    if (!state.unresponsive)
        return;
    state.unresponsive = false;
    ++state.unresponsive_spell;
    if (state.offered) {
        state.offered = false;
        window.withdraw_wait_offer();
    }
    log(window.label(), "the page responds again");
}

void EngineRecovery::close_handed_to_page(platform::Window& window)
{
    auto label = window.label();
    auto request = ++m_windows[label].close_requests;
    auto answered = std::make_shared<bool>(false);
    window.probe_page([answered] { *answered = true; });
    m_backend.post_to_main_after(kCloseAnswerBound, [this, label, request, answered] {
        auto state = m_windows.find(label);
        auto* open_window = m_backend.find_window(label);
        if (*answered || !open_window || state == m_windows.end() || state->second.close_requests != request)
            return;
        log(label,
            "the page did not take the close request within " + std::to_string(kCloseAnswerBound.count()) + " s; closing the window");
        open_window->apply(platform::change::Destroy {});
    });
}

void EngineRecovery::window_destroyed(std::string const& label)
{
    m_windows.erase(label);
}

} // namespace casement
