#pragma once

// The asynchronous task runtime: a pool of worker threads, one per available
// processor, started when the first task arrives. Tasks run in the order
// they were posted, each on whichever worker is free.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace casement {

class WorkerPool {
public:
    using Task = std::function<void()>;

    // 0 means one worker per processor the system reports (at least one).
    explicit WorkerPool(size_t worker_count = 0);
    ~WorkerPool();

    WorkerPool(WorkerPool const&) = delete;
    WorkerPool& operator=(WorkerPool const&) = delete;

    // Queues a task; false once shutdown() has begun, or when the system
    // gives the pool no thread at all.
    bool post(Task);

    // Runs every task already queued, then joins the workers. Idempotent;
    // must not be called from a task of this pool.
    void shutdown();

    size_t worker_count() const { return m_worker_count; }
    bool started() const;

private:
    bool start_workers(); // with m_mutex held; false when no thread started
    void work();

    size_t const m_worker_count;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Task> m_tasks;
    std::vector<std::thread> m_workers;
    bool m_stopping { false };
};

} // namespace casement
