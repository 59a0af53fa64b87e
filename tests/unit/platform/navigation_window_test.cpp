#include "platform/navigation_window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace casement::platform;

namespace {

// One engine event or shell request, written as "start 1", "commit 1",
// "end 1 -> a b" (the scripts the end releases, in order) or "run a" (a
// script handed over while a navigation is open, else run at once).
struct WindowCase {
    char const* name;
    std::vector<std::string> steps;
};

class NavigationWindowRule : public ::testing::TestWithParam<WindowCase> { };

TEST_P(NavigationWindowRule, HoldsScriptsForTheDocumentShown)
{
    NavigationScriptWindow<std::string> window;
    std::vector<std::string> ran_at_once;
    for (auto const& step : GetParam().steps) {
        auto space = step.find(' ');
        auto verb = step.substr(0, space);
        auto rest = step.substr(space + 1);
        if (verb == "run") {
            if (window.open())
                window.hold(rest);
            else
                ran_at_once.push_back(rest);
        } else if (verb == "start") {
            window.started(std::stoull(rest));
        } else if (verb == "commit") {
            window.committed(std::stoull(rest));
        } else if (verb == "end") {
            auto arrow = rest.find(" ->");
            std::string released;
            for (auto const& script : window.completed(std::stoull(rest.substr(0, arrow))))
                released += " " + script;
            EXPECT_EQ(released, rest.substr(arrow + 3)) << step;
        } else if (verb == "open") {
            EXPECT_EQ(window.open(), rest == "yes") << step;
        } else if (verb == "at-once") {
            std::string all;
            for (auto const& script : ran_at_once)
                all += " " + script;
            EXPECT_EQ(all, rest == "-" ? "" : " " + rest) << step;
        } else {
            FAIL() << "unknown step " << step;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(NavigationWindow, NavigationWindowRule,
    ::testing::Values(
        // No navigation: nothing is held.
        WindowCase { "Idle", { "open no", "run a", "at-once a" } },
        // The next document committed: what was meant for the old one is gone.
        WindowCase { "Committed", { "start 1", "run a", "run b", "open yes", "commit 1", "open no", "end 1 ->", "at-once -" } },
        // A download or a cancelled or failed navigation: the old document
        // still shows and gets the scripts, in their order.
        WindowCase { "EndedWithoutCommit", { "start 1", "run a", "run b", "end 1 -> a b", "open no", "end 1 ->" } },
        // A redirect starts again under the same id.
        WindowCase { "Redirected", { "start 1", "run a", "start 1", "end 1 -> a" } },
        // Scripts wait until no navigation is on its way.
        WindowCase { "Overlapping", { "start 1", "start 2", "run a", "end 1 ->", "open yes", "run b", "end 2 -> a b" } },
        // A commit drops only what was held before it.
        WindowCase { "CommitBetween", { "start 1", "start 2", "run a", "commit 2", "run b", "end 1 -> b", "at-once -" } },
        // An end after the commit (the load's finish or a late failure)
        // releases nothing and leaves later scripts to run at once.
        WindowCase { "EndAfterCommit", { "start 1", "commit 1", "end 1 ->", "run a", "at-once a" } }),
    [](auto const& test) { return std::string(test.param.name); });

TEST(NavigationWindowBounds, HeldScriptsAreBoundedByCountAndBytes)
{
    using Window = NavigationScriptWindow<std::string>;
    Window by_count;
    by_count.started(1);
    for (size_t i = 0; i < Window::kMaxHeldScripts + 10; ++i)
        by_count.hold("x");
    EXPECT_EQ(by_count.held_count(), Window::kMaxHeldScripts);
    EXPECT_EQ(by_count.completed(1).size(), Window::kMaxHeldScripts);
    EXPECT_EQ(by_count.held_count(), 0u);

    // UTF-16 scripts count two bytes a unit.
    NavigationScriptWindow<std::u16string> by_bytes;
    by_bytes.started(7);
    std::u16string const mebibyte(512 * 1024, u'x');
    for (int i = 0; i < 70; ++i)
        by_bytes.hold(mebibyte);
    EXPECT_EQ(by_bytes.held_count(), 64u);
    EXPECT_EQ(by_bytes.held_bytes(), Window::kMaxHeldBytes);
    by_bytes.hold(u"y");
    EXPECT_EQ(by_bytes.held_count(), 64u);
    by_bytes.clear();
    EXPECT_FALSE(by_bytes.open());
    EXPECT_EQ(by_bytes.held_bytes(), 0u);
}

} // namespace
