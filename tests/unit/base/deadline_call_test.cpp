#include "base/deadline_call.h"

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <thread>

using namespace casement;
using namespace std::chrono_literals;

namespace {

// Work that blocks until the test lets it go. The state is shared, since the
// work may outlive the test's frame.
struct Gate {
    std::promise<void> open;
    std::shared_future<void> opened { open.get_future().share() };
};

std::function<ErrorOr<void>()> wait_at(std::shared_ptr<Gate> const& gate)
{
    return [opened = gate->opened]() -> ErrorOr<void> {
        opened.wait();
        return {};
    };
}

void wait_until_idle(DeadlineCalls const& calls)
{
    for (int i = 0; i < 1000 && calls.running() > 0; ++i)
        std::this_thread::sleep_for(5ms);
    ASSERT_EQ(calls.running(), 0u);
}

TEST(DeadlineCalls, WorkFinishedInTimeGivesItsResultFromAnotherThread)
{
    DeadlineCalls calls(2);
    auto caller = std::this_thread::get_id();
    auto ran_elsewhere = std::make_shared<bool>(false);
    auto done = calls.run(10s, [caller, ran_elsewhere]() -> ErrorOr<void> {
        *ran_elsewhere = std::this_thread::get_id() != caller;
        return Error::not_found("no such folder");
    });
    ASSERT_TRUE(done.has_value());
    ASSERT_TRUE(done->is_error());
    EXPECT_EQ(done->error().message(), "no such folder");
    EXPECT_TRUE(*ran_elsewhere);
    wait_until_idle(calls);
}

TEST(DeadlineCalls, BlockedWorkIsLeftRunningAndHoldsItsPlaceUntilItEnds)
{
    DeadlineCalls calls(1);
    auto gate = std::make_shared<Gate>();
    EXPECT_FALSE(calls.run(20ms, wait_at(gate)).has_value());
    EXPECT_EQ(calls.running(), 1u);

    // The one place is taken: the next call is refused without running.
    auto ran = std::make_shared<bool>(false);
    auto refused = calls.run(10s, [ran]() -> ErrorOr<void> {
        *ran = true;
        return {};
    });
    ASSERT_TRUE(refused.has_value());
    ASSERT_TRUE(refused->is_error());
    EXPECT_EQ(refused->error().message(), "too many earlier requests of this kind are still waiting for the system");
    EXPECT_FALSE(*ran);

    gate->open.set_value();
    wait_until_idle(calls);
    auto later = calls.run(10s, []() -> ErrorOr<void> { return {}; });
    ASSERT_TRUE(later.has_value());
    EXPECT_FALSE(later->is_error());
    wait_until_idle(calls);
}

} // namespace
