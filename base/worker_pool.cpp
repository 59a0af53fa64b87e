#include "base/worker_pool.h"

#include <algorithm>
#include <system_error>
#include <utility>

namespace casement {

namespace {

size_t default_worker_count()
{
    return std::max<size_t>(1, std::thread::hardware_concurrency());
}

} // namespace

WorkerPool::WorkerPool(size_t worker_count)
    : m_worker_count(worker_count == 0 ? default_worker_count() : worker_count)
{
}

WorkerPool::~WorkerPool()
{
    shutdown();
}

bool WorkerPool::post(Task task)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_stopping)
            return false;
        if (m_workers.empty() && !start_workers())
            return false;
        m_tasks.push_back(std::move(task));
    }
    m_wake.notify_one();
    return true;
}

bool WorkerPool::started() const
{
    std::lock_guard lock(m_mutex);
    return !m_workers.empty();
}

bool WorkerPool::start_workers()
{
    // The system may refuse threads; the pool then runs with those it got.
    try {
        m_workers.reserve(m_worker_count);
        for (size_t i = 0; i < m_worker_count; ++i)
            m_workers.emplace_back([this] { work(); });
    } catch (std::system_error const&) {
    }
    return !m_workers.empty();
}

void WorkerPool::shutdown()
{
    std::vector<std::thread> workers;
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        workers = std::move(m_workers);
        m_workers.clear();
    }
    m_wake.notify_all();
    for (auto& worker : workers)
        worker.join();
}

void WorkerPool::work()
{
    for (;;) {
        Task task;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_tasks.empty(); });
            if (m_tasks.empty())
                return; // stopping, and nothing left to run
            task = std::move(m_tasks.front());
            m_tasks.pop_front();
        }
        task();
    }
}

} // namespace casement
