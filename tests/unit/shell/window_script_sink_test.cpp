#include "shell/window_script_sink.h"
#include "support/fake_backend.h"

#include <gtest/gtest.h>

namespace casement {
namespace {

struct SinkFixture {
    testing::FakeBackend backend;
    std::shared_ptr<std::atomic<uint64_t>> document = std::make_shared<std::atomic<uint64_t>>(1);
    std::shared_ptr<ByteBudgets> budget = ByteBudgets::create(kMaxQueuedScriptBytesPerWebView);
    WindowScriptSink sink { backend, "main", document, budget };

    SinkFixture() { backend.hold_main_work = true; }
    std::vector<std::string> const& evaluated() { return backend.window("main").evaluated; }
};

// What is queued before the main loop gets to it goes as one script, in
// order; a lone script goes as it is; the budget is given back.
TEST(WindowScriptSink, ScriptsQueuedWithinOneTurnGoAsOne)
{
    SinkFixture fixture;
    EXPECT_TRUE(fixture.sink.evaluate_script("a()"));
    EXPECT_TRUE(fixture.sink.evaluate_script("b()"));
    EXPECT_TRUE(fixture.sink.evaluate_failure_script("c()"));
    EXPECT_EQ(fixture.backend.main_work.size(), 1u);
    EXPECT_EQ(fixture.budget->used("main"), 9u);
    fixture.backend.run_main_work();
    EXPECT_EQ(fixture.evaluated(),
        (std::vector<std::string> { "try {\na()\n} catch (_) {}\ntry {\nb()\n} catch (_) {}\ntry {\nc()\n} catch (_) {}\n" }));
    EXPECT_EQ(fixture.budget->used("main"), 0u);

    EXPECT_TRUE(fixture.sink.evaluate_script("d()"));
    fixture.backend.run_main_work();
    EXPECT_EQ(fixture.evaluated().back(), "d()");
}

TEST(WindowScriptSink, NothingRunsInTheNextDocumentOrAWindowThatIsGone)
{
    SinkFixture fixture;
    EXPECT_TRUE(fixture.sink.evaluate_script("a()"));
    fixture.document->store(2);
    fixture.backend.run_main_work();
    EXPECT_TRUE(fixture.evaluated().empty());
    EXPECT_EQ(fixture.budget->used("main"), 0u);

    WindowScriptSink elsewhere { fixture.backend, "gone", fixture.document, fixture.budget };
    EXPECT_TRUE(elsewhere.evaluate_script("b()"));
    fixture.backend.run_main_work();
    EXPECT_TRUE(fixture.evaluated().empty());
}

} // namespace
} // namespace casement
