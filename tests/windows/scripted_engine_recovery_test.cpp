// "Quillet Dev.exe" over the scripted engine when the engine's processes
// fail (ProcessFailed): the page comes back by itself, a crash loop ends in
// the program's notice, a dead browser process gets a new web view made as
// the first one was, a failing re-creation ends the program, other
// processes are only recorded, a page that stops answering is offered to be
// waited for or reloaded, and a hung page cannot keep its window open.
//
//     scripted_engine_recovery_test.exe PROGRAM

#include "scripted_engine_run.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <windows.h>

#include <set>
#include <string>
#include <vector>

namespace {

std::wstring g_program;
std::string const kStartAddress = QUILLET_DEV_ORIGIN "/?desktop=1";
char const kNoticeTitle[] = "The page stopped working";
char const kOfferTitle[] = "The page is not responding";

ScriptedRun run_program(nlohmann::json const& scenario, DialogAnswers answers = {})
{
    return run_scripted_program(g_program, scenario, std::move(answers));
}

// A call posted by the top-level document at `source`, answered by a
// script that runs the page's callback `callback`.
nlohmann::json posted_call(std::string const& source, std::string const& command, std::string const& payload, int callback)
{
    return { { "message",
        { { "source", source },
            { "text",
                R"({"cmd":")" + command + R"(","callback":)" + std::to_string(callback) + R"(,"error":)" + std::to_string(callback + 1)
                    + R"(,"payload":)" + payload
                    + R"(,"options":{"customProtocolIpcBlocked":true},"__CASEMENT_INVOKE_KEY__":"{key}"})" } } } };
}

nlohmann::json failure(std::string const& kind, std::string const& reason = "crashed")
{
    return { { "process_failed", { { "kind", kind }, { "reason", reason }, { "exit_code", -1073741819 } } } };
}

nlohmann::json wait(int milliseconds)
{
    return { { "wait", milliseconds } };
}

nlohmann::json const kClose { { "close", true } };

// Where in the log each entry of `event` is.
std::vector<size_t> positions(ScriptedRun const& run, std::string const& event)
{
    std::vector<size_t> found;
    for (size_t at = 0; at < run.log.size(); ++at) {
        if (run.log[at].value("event", "") == event)
            found.push_back(at);
    }
    return found;
}

size_t count_of(std::string const& text, std::string const& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

// The engine was used as it allows: nothing called on dead objects, no
// message loop inside a callback.
void expect_clean_engine_use(ScriptedRun const& run)
{
    for (auto const& call : run.all("dead_object_call"))
        ADD_FAILURE() << "a call on an engine object of the exited browser process: " << call.dump();
    for (auto const& nested : run.all("nested_message_loop"))
        ADD_FAILURE() << "a message loop ran inside the engine's " << nested["handler"] << " handler";
}

// The page's render process dies: the window loads its address again by
// itself, and the reloaded page's first call is answered in it.
TEST(ScriptedEngineRecovery, AnExitedPageProcessIsReplacedByReloading)
{
    auto run = run_program(nlohmann::json::array({
        wait(200),
        failure("render_exited"),
        wait(600),
        posted_call(kStartAddress, "plugin:app|version", "{}", 31),
        wait(300),
        kClose,
    }));
    EXPECT_EQ(run.exit_code, 0u);
    expect_clean_engine_use(run);
    EXPECT_TRUE(run.dialogs.empty());
    auto navigations = positions(run, "navigate");
    ASSERT_EQ(navigations.size(), 2u);
    EXPECT_GT(navigations[1], run.first("process_failed"));
    EXPECT_EQ(run.log[navigations[1]]["uri"], kStartAddress);
    // The answer ran in the reloaded document, the last one committed.
    auto answers = run.executed("runCallback(31");
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0]["document"], run.all("content_loading").back()["document"]);
    EXPECT_FALSE(run.all("content_loading").back()["error_page"].get<bool>());
    EXPECT_EQ(count_of(run.standard_error, "the page process ended (render process exited: crashed"), 1u) << run.standard_error;
}

// The third death within a minute is not reloaded: the program's notice
// says so, and its Reload button brings the page back. When it was the
// browser process that died, no web view is left, and the notice still
// works and makes one anew.
TEST(ScriptedEngineRecovery, ACrashLoopEndsInTheNoticeWhoseButtonReloads)
{
    for (std::string kind : { "render_exited", "browser_exited" }) {
        SCOPED_TRACE(kind);
        auto run = run_program(nlohmann::json::array({
                                   wait(200),
                                   failure(kind),
                                   wait(400),
                                   failure(kind, "out_of_memory"),
                                   wait(400),
                                   failure(kind, "terminated"),
                                   wait(2000),
                                   kClose,
                               }),
            { { { kNoticeTitle, "Reload" } } });
        EXPECT_EQ(run.exit_code, 0u);
        expect_clean_engine_use(run);
        ASSERT_EQ(run.dialogs.size(), 1u);
        EXPECT_EQ(run.dialogs[0].title, kNoticeTitle);
        EXPECT_NE(run.dialogs[0].texts.find("ended unexpectedly 3 times within 60 seconds"), std::string::npos) << run.dialogs[0].texts;
        EXPECT_TRUE(run.dialogs[0].main_window_visible);
        // Start, two restarts by itself, one from the notice's button.
        auto navigations = positions(run, "navigate");
        auto failures = positions(run, "process_failed");
        ASSERT_EQ(navigations.size(), 4u);
        ASSERT_EQ(failures.size(), 3u);
        EXPECT_GT(navigations[3], failures[2]);
        EXPECT_EQ(run.all("controller_created").size(), kind == "browser_exited" ? 4u : 1u);
        EXPECT_EQ(count_of(run.standard_error, "showing the failure notice"), 1u) << run.standard_error;
    }
}

// The browser process dies and takes the web view with it: environment,
// controller and web view are made anew, in the same order and with the
// same settings, handlers, filters and scripts as at start, and the new web
// view goes back to where the window was. Its page's calls work.
TEST(ScriptedEngineRecovery, AnExitedBrowserProcessGetsANewWebViewMadeAsTheFirst)
{
    std::string const where = QUILLET_DEV_ORIGIN "/next";
    auto run = run_program(nlohmann::json::array({
        { { "navigate", { { "uri", where }, { "after", 100 } } } },
        wait(400),
        // With a call on its way: its answer has no engine left to go to.
        { { "request",
            { { "method", "POST" }, { "uri", "http://ipc.localhost/plugin%3Aapp%7Cversion" },
                { "headers",
                    { { "Origin", QUILLET_DEV_ORIGIN }, { "Content-Type", "application/json" }, { "Casement-Invoke-Key", "{key}" },
                        { "Casement-Callback", "1" }, { "Casement-Error", "2" } } },
                { "body", "{}" }, { "then", failure("browser_exited", "unexpected") } } } },
        wait(200),
        posted_call(where, "plugin:app|version", "{}", 41),
        wait(300),
        kClose,
    }));
    EXPECT_EQ(run.exit_code, 0u);
    expect_clean_engine_use(run);
    EXPECT_TRUE(run.dialogs.empty());
    size_t failed = run.first("process_failed");
    ASSERT_LT(failed, run.log.size());
    // What making a web view asked of the engine, up to its first
    // navigation (its bounds follow the window, which may change meanwhile).
    static std::set<std::string> const creation { "environment", "controller", "controller_created", "setting", "filter", "script",
        "handler", "download_handler", "background" };
    auto made = [&](size_t from) {
        std::vector<nlohmann::json> steps;
        for (size_t at = from; at < run.log.size() && run.log[at].value("event", "") != "navigate"; ++at) {
            if (creation.contains(run.log[at].value("event", "")))
                steps.push_back(run.log[at]);
        }
        return steps;
    };
    auto at_start = made(0);
    auto anew = made(failed);
    EXPECT_GT(at_start.size(), 20u);
    ASSERT_EQ(anew.size(), at_start.size());
    for (size_t at = 0; at < at_start.size(); ++at)
        EXPECT_EQ(anew[at], at_start[at]) << "step " << at;
    auto bounds = positions(run, "bounds");
    ASSERT_FALSE(bounds.empty());
    EXPECT_GT(bounds.back(), failed) << "the new web view was never placed in the window";
    auto navigations = positions(run, "navigate");
    ASSERT_EQ(navigations.size(), 2u);
    EXPECT_EQ(run.log[navigations[0]]["uri"], kStartAddress);
    EXPECT_EQ(run.log[navigations[1]]["uri"], where);
    EXPECT_GT(navigations[1], failed);
    auto answers = run.executed("runCallback(41");
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0]["document"], run.all("content_loading").back()["document"]);
    EXPECT_EQ(count_of(run.standard_error, "the engine's browser process ended"), 1u) << run.standard_error;
}

// A web view that cannot be made anew ends the program as a failed start
// does: the error dialog with the engine's code, then exit code 101.
TEST(ScriptedEngineRecovery, AFailedReCreationShowsTheErrorAndEndsTheProgram)
{
    auto run = run_program({ { "engine", { { "environments", { { { "result", 0 } }, { { "result", "0x80004005" } } } } } },
        { "steps", nlohmann::json::array({ wait(200), failure("browser_exited", "unexpected"), wait(3000), kClose }) } });
    EXPECT_EQ(run.exit_code, 101u);
    expect_clean_engine_use(run);
    EXPECT_EQ(run.all("environment").size(), 2u);
    ASSERT_EQ(run.dialogs.size(), 1u);
    EXPECT_EQ(run.dialogs[0].title, "Error");
    EXPECT_NE(run.dialogs[0].texts.find("0x80004005"), std::string::npos) << run.dialogs[0].texts;
}

// GPU, utility, frame and other processes come back by themselves: their
// failures are recorded, once each, and change nothing the user sees.
TEST(ScriptedEngineRecovery, OtherProcessesAreOnlyRecorded)
{
    auto steps = nlohmann::json::array({ wait(200) });
    char const* const kinds[] = { "gpu_exited", "utility_exited", "frame_render_exited", "sandbox_helper_exited", "ppapi_plugin_exited",
        "ppapi_broker_exited", "unknown_exited" };
    for (auto const* kind : kinds)
        steps.push_back(failure(kind));
    steps[2]["process_failed"]["description"] = "Audio Service";
    steps.push_back(wait(500));
    steps.push_back(kClose);
    auto run = run_program(steps);
    EXPECT_EQ(run.exit_code, 0u);
    expect_clean_engine_use(run);
    EXPECT_TRUE(run.dialogs.empty());
    EXPECT_EQ(run.all("navigate").size(), 1u);
    EXPECT_EQ(run.all("content_loading").size(), 1u);
    EXPECT_EQ(count_of(run.standard_error, "an engine process ended ("), std::size(kinds)) << run.standard_error;
    for (auto const* part : { "GPU process exited: crashed", "utility process exited: crashed, exit code -1073741819, Audio Service",
             "frame render process exited" })
        EXPECT_NE(run.standard_error.find(part), std::string::npos) << part << "\n" << run.standard_error;
}

// A page that stops answering is offered, after 5 s, to be waited for or
// reloaded: Reload reloads it; a page that answers again takes the offer
// away by itself.
TEST(ScriptedEngineRecovery, ASilentPageIsOfferedWaitOrReload)
{
    struct Case {
        char const* name;
        nlohmann::json steps;
        std::optional<std::string> button;
        size_t navigations;
        char const* logged;
    };
    Case const cases[] = {
        { "the user reloads", nlohmann::json::array({ wait(200), { { "hang", { { "unresponsive_every", 1000 } } } }, wait(7000), kClose }),
            "Reload", 2, "the user chose to reload" },
        { "the page answers again",
            nlohmann::json::array(
                { wait(200), { { "hang", { { "unresponsive_every", 1000 } } } }, wait(6500), { { "resume", true } }, wait(1000), kClose }),
            std::nullopt, 1, "the page responds again" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto run = run_program(c.steps, { { { kOfferTitle, c.button } } });
        EXPECT_EQ(run.exit_code, 0u);
        expect_clean_engine_use(run);
        ASSERT_EQ(run.dialogs.size(), 1u);
        auto const& offer = run.dialogs[0];
        EXPECT_EQ(offer.title, kOfferTitle);
        EXPECT_NE(offer.texts.find("has not responded for 5 seconds"), std::string::npos) << offer.texts;
        // The offer keeps nobody from closing the window.
        EXPECT_TRUE(offer.main_window_enabled);
        DWORD silent_since = run.all("process_failed").at(0)["at"].get<DWORD>();
        EXPECT_GE(offer.shown_at - silent_since, 4800u);
        EXPECT_LE(offer.shown_at - silent_since, 7500u);
        EXPECT_EQ(run.all("navigate").size(), c.navigations);
        EXPECT_EQ(count_of(run.standard_error, c.logged), 1u) << run.standard_error;
        if (!c.button) {
            // Gone before the window was closed.
            EXPECT_NE(offer.gone_at, 0u);
            EXPECT_LT(offer.gone_at, run.all("close_asked").at(0)["at"].get<DWORD>());
        }
    }
}

// A page that listens for close requests and hangs cannot keep the window
// open: the window closes about 3 s after the user asked.
TEST(ScriptedEngineRecovery, AHungPageCannotKeepTheWindowOpen)
{
    auto listen = nlohmann::json { { "request",
        { { "method", "POST" }, { "uri", "http://ipc.localhost/plugin%3Aevent%7Clisten" },
            { "headers",
                { { "Origin", QUILLET_DEV_ORIGIN }, { "Content-Type", "application/json" }, { "Casement-Invoke-Key", "{key}" },
                    { "Casement-Callback", "1" }, { "Casement-Error", "2" } } },
            { "body", R"({"event":"casement://close-requested","target":{"kind":"Window","label":"main"},"handler":7})" } } } };
    auto run = run_program(nlohmann::json::array({
        listen,
        wait(200),
        { { "hang", { { "unresponsive_every", 0 } } } },
        wait(300),
        kClose,
        wait(20000),
    }));
    EXPECT_EQ(run.exit_code, 0u);
    expect_clean_engine_use(run);
    ASSERT_EQ(run.all("close_asked").size(), 1u);
    DWORD asked = run.all("close_asked")[0]["at"].get<DWORD>();
    EXPECT_GE(run.ended_at - asked, 2500u);
    EXPECT_LE(run.ended_at - asked, 6000u);
    EXPECT_EQ(count_of(run.standard_error, "did not take the close request within 3 s"), 1u) << run.standard_error;
}

} // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: scripted_engine_recovery_test <Quillet Dev.exe beside the scripted engine>\n");
        return 2;
    }
    g_program = widen(argv[1]);
    return RUN_ALL_TESTS();
}
