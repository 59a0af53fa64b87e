#pragma once

// Work that may block for long in a system call the program cannot cancel
// (a file manager that does not answer, say), run on a thread of its own so
// that no shared thread waits for it past a deadline.

#include "base/error.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>

namespace casement {

class DeadlineCalls {
public:
    // At most `most_running` calls run at once, finished or not.
    explicit DeadlineCalls(size_t most_running)
        : m_most_running(most_running)
    {
    }

    // Runs `work` on a new thread and waits up to `deadline` for it. Gives
    // its result when it finishes in time, and nothing when it is still
    // running: it then goes on alone and its result is dropped. Refuses
    // (without running it) when `most_running` calls still run, or when the
    // system gives no thread.
    std::optional<ErrorOr<void>> run(std::chrono::milliseconds deadline, std::function<ErrorOr<void>()> work);

    size_t running() const { return m_running->load(); }

private:
    size_t const m_most_running;
    // Shared with the threads, which may outlive this object.
    std::shared_ptr<std::atomic<size_t>> m_running { std::make_shared<std::atomic<size_t>>(0) };
};

} // namespace casement
