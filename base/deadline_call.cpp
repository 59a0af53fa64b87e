/*
 * Runs blocking work on a detached thread while the caller waits on a shared Outcome. The thread
 * holds its own references to the Outcome and to the running count, so either side may leave
 * first. A place in the count is returned by the thread when the work ends, or by run() when no
 * thread was started.
 */
#include "base/deadline_call.h"

#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

namespace casement {

namespace {

// What the waiting caller and the working thread share.
struct Outcome {
    std::mutex mutex;
    std::condition_variable finished;
    std::optional<ErrorOr<void>> result;
};

} // namespace

std::optional<ErrorOr<void>> DeadlineCalls::run(std::chrono::milliseconds deadline, std::function<ErrorOr<void>()> work)
{
    // Count first, so that callers racing for the last place cannot both win.
    if (m_running->fetch_add(1) >= m_most_running) {
        m_running->fetch_sub(1);
        return ErrorOr<void>(Error::platform_failure("too many earlier requests of this kind are still waiting for the system"));
    }
    auto outcome = std::make_shared<Outcome>();
    try {
        std::thread([outcome, running = m_running, work = std::move(work)] {
            auto result = work();
            {
                std::lock_guard lock(outcome->mutex);
                outcome->result.emplace(std::move(result));
            }
            outcome->finished.notify_all();
            // Runs even after the caller has given up, so abandoned work keeps its place until it
            // ends.
            running->fetch_sub(1);
        }).detach();
    } catch (std::system_error const&) {
        m_running->fetch_sub(1);
        return ErrorOr<void>(Error::platform_failure("no thread could be started for the request"));
    }

    std::unique_lock lock(outcome->mutex);
    // The predicate covers work that finished before the wait began, and spurious wake-ups.
    outcome->finished.wait_for(lock, deadline, [&] { return outcome->result.has_value(); });
    if (!outcome->result)
        return std::nullopt;
    return std::move(outcome->result);
}

} // namespace casement
