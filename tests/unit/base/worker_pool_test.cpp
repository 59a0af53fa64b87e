#include "base/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>

using namespace casement;

namespace {

TEST(WorkerPool, StartsOnFirstUseWithAtLeastOneWorker)
{
    WorkerPool pool;
    EXPECT_GE(pool.worker_count(), 1u);
    EXPECT_FALSE(pool.started());
    EXPECT_TRUE(pool.post([] {}));
    EXPECT_TRUE(pool.started());
}

TEST(WorkerPool, ShutdownRunsEveryQueuedTaskOffTheCallingThread)
{
    WorkerPool pool(3);
    std::atomic<int> ran { 0 };
    std::mutex lock;
    std::set<std::thread::id> threads;
    for (int i = 0; i < 200; ++i) {
        ASSERT_TRUE(pool.post([&] {
            ++ran;
            std::lock_guard guard(lock);
            threads.insert(std::this_thread::get_id());
        }));
    }
    pool.shutdown();
    EXPECT_EQ(ran.load(), 200);
    EXPECT_EQ(threads.count(std::this_thread::get_id()), 0u);
    EXPECT_LE(threads.size(), 3u);
}

TEST(WorkerPool, RefusesTasksAfterShutdown)
{
    WorkerPool pool(1);
    pool.shutdown();
    bool ran = false;
    EXPECT_FALSE(pool.post([&] { ran = true; }));
    pool.shutdown(); // a second shutdown is harmless
    EXPECT_FALSE(ran);
}

TEST(WorkerPool, TasksMayPostFurtherTasks)
{
    WorkerPool pool(2);
    std::atomic<int> ran { 0 };
    ASSERT_TRUE(pool.post([&] {
        ++ran;
        pool.post([&] { ++ran; });
    }));
    // Posting from inside a task happens before shutdown sets in, or is
    // refused; either way nothing hangs and nothing runs twice.
    pool.shutdown();
    EXPECT_GE(ran.load(), 1);
    EXPECT_LE(ran.load(), 2);
}

} // namespace
