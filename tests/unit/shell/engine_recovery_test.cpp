#include "support/fake_backend.h"
#include "shell/engine_recovery.h"

#include <gtest/gtest.h>

namespace casement::testing {
namespace {

using Kind = platform::EngineFailure::Kind;
using namespace std::chrono_literals;

struct RecoveryFixture {
    FakeBackend backend;
    FakeWindow& window { backend.window("main") };
    EngineRecovery::Clock::time_point now {};
    std::vector<std::string> lines;
    EngineRecovery recovery { backend, "Quillet Dev", [this](std::string_view line) { lines.emplace_back(line); }, [this] { return now; } };
};

// Each death at its second since start; whether the window reloaded (R) or
// showed the failure notice (N) after it.
TEST(EngineRecovery, ReloadsADeadPageUntilItDiesThreeTimesWithinAMinute)
{
    struct Case {
        std::vector<int> deaths;
        std::string expected;
    };
    Case const cases[] = {
        { { 0, 10 }, "RR" },
        { { 0, 10, 20 }, "RRN" },
        { { 0, 30, 61, 89 }, "RRRN" },
        { { 0, 61, 122, 183 }, "RRRR" },
        // After the notice, one more death soon after shows it again: the
        // program never reloads in a loop.
        { { 0, 1, 2, 3, 4 }, "RRNNN" },
        { { 0, 1, 2, 200, 201 }, "RRNRR" },
    };
    for (auto const& test : cases) {
        RecoveryFixture fixture;
        std::string seen;
        for (int second : test.deaths) {
            fixture.now = EngineRecovery::Clock::time_point {} + std::chrono::seconds(second);
            int restarts = fixture.window.restarts;
            size_t notices = fixture.window.failure_notices.size();
            fixture.recovery.engine_failed(fixture.window, { Kind::PageProcessGone, "crashed" });
            seen += fixture.window.restarts > restarts ? "R" : fixture.window.failure_notices.size() > notices ? "N" : "?";
        }
        EXPECT_EQ(seen, test.expected) << ::testing::PrintToString(test.deaths);
        // One line for each recovery, naming the window and the reason.
        ASSERT_EQ(fixture.lines.size(), test.deaths.size());
        EXPECT_EQ(fixture.lines[0], "Quillet Dev: window `main`: the page process ended (crashed); reloading the page");
    }
}

TEST(EngineRecovery, OffersToWaitOrReloadAPageThatStaysSilent)
{
    RecoveryFixture fixture;
    fixture.recovery.engine_failed(fixture.window, { Kind::PageUnresponsive, "" });
    ASSERT_EQ(fixture.backend.timed.size(), 1u);
    EXPECT_EQ(fixture.backend.timed[0].first, EngineRecovery::kUnresponsiveGrace);
    // A report again in the same spell sets no second timer.
    fixture.recovery.engine_failed(fixture.window, { Kind::PageUnresponsive, "" });
    fixture.backend.run_timers();
    ASSERT_TRUE(fixture.window.wait_offer);

    // Waiting asks again after the grace period while the page stays silent.
    auto wait = std::exchange(fixture.window.wait_offer, nullptr);
    wait(false);
    fixture.backend.run_timers();
    ASSERT_TRUE(fixture.window.wait_offer);

    // The page answering again takes the offer back.
    fixture.recovery.engine_failed(fixture.window, { Kind::PageResponsive, "" });
    EXPECT_FALSE(fixture.window.wait_offer);

    // A page that answers within the grace period is never asked about.
    fixture.recovery.engine_failed(fixture.window, { Kind::PageUnresponsive, "" });
    fixture.recovery.engine_failed(fixture.window, { Kind::PageResponsive, "" });
    fixture.backend.run_timers();
    EXPECT_FALSE(fixture.window.wait_offer);
    EXPECT_EQ(fixture.window.restarts, 0);
}

TEST(EngineRecovery, AHungPageCannotKeepItsWindowOpen)
{
    auto destroyed = [](FakeWindow const& window) {
        return std::ranges::any_of(
            window.applied, [](auto const& change) { return std::holds_alternative<platform::change::Destroy>(change); });
    };
    for (bool answers : { true, false }) {
        RecoveryFixture fixture;
        fixture.window.answers_probes = answers;
        fixture.recovery.close_handed_to_page(fixture.window);
        ASSERT_EQ(fixture.backend.timed.size(), 1u);
        EXPECT_EQ(fixture.backend.timed[0].first, EngineRecovery::kCloseAnswerBound);
        fixture.backend.run_timers();
        // A page that runs scripts decides on its close itself.
        EXPECT_EQ(destroyed(fixture.window), !answers);
    }
    // The bound of a window that is gone meanwhile finds nothing to close.
    RecoveryFixture fixture;
    fixture.window.answers_probes = false;
    fixture.recovery.close_handed_to_page(fixture.window);
    fixture.recovery.window_destroyed("main");
    fixture.backend.run_timers();
    EXPECT_FALSE(destroyed(fixture.window));
}

} // namespace
} // namespace casement::testing
