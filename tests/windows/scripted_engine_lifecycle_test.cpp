// The web view's life cycle in "Quillet Dev.exe" over the scripted engine:
// navigations of the top-level document, callbacks that must not run
// nested message loops, creation failures and the dialogs they show, and
// the keyboard focus at start.
//
//     scripted_engine_lifecycle_test.exe PROGRAM

#include "scripted_engine_run.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <windows.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

std::wstring g_program;
std::string const kStartAddress = QUILLET_DEV_ORIGIN "/?desktop=1";

using Run = ScriptedRun;

Run run_program(nlohmann::json const& scenario)
{
    return run_scripted_program(g_program, scenario);
}

nlohmann::json call(std::string const& key_path, std::string const& body)
{
    return { { "request",
        { { "method", "POST" }, { "uri", "http://ipc.localhost/" + key_path },
            { "headers",
                { { "Origin", QUILLET_DEV_ORIGIN }, { "Content-Type", "application/json" }, { "Casement-Invoke-Key", "{key}" },
                    { "Casement-Callback", "1" }, { "Casement-Error", "2" } } },
            { "body", body } } } };
}

// A call posted by the top-level document through the message transport,
// answered by a script that runs the page's callback `callback`.
nlohmann::json posted_call(std::string const& command, std::string const& payload, int callback)
{
    return { { "message",
        { { "source", kStartAddress },
            { "text",
                R"({"cmd":")" + command + R"(","callback":)" + std::to_string(callback) + R"(,"error":)" + std::to_string(callback + 1)
                    + R"(,"payload":)" + payload
                    + R"(,"options":{"customProtocolIpcBlocked":true},"__CASEMENT_INVOKE_KEY__":"{key}"})" } } } };
}

bool has_header(nlohmann::json const& response, std::string const& line)
{
    return ("\r\n" + response.value("headers", "") + "\r\n").find("\r\n" + line + "\r\n") != std::string::npos;
}

// Between NavigationStarting and the commit of the next document, scripts
// the engine is asked to run land in that next document. An answer to a
// call of the document still shown must reach that document or nothing:
// when the navigation commits it is dropped with its document; when it
// never commits (a download), it reaches the document that stayed.
TEST(ScriptedEngineLifecycle, NothingMeantForOneDocumentRunsInAnother)
{
    for (bool commits : { true, false }) {
        SCOPED_TRACE(commits ? "a navigation that commits" : "a navigation that never commits");
        auto run = run_program(nlohmann::json::array({
            { { "navigate", { { "uri", QUILLET_DEV_ORIGIN "/next" }, { "commits", commits }, { "after", 600 } } } },
            posted_call("plugin:app|version", "{}", 11),
            { { "wait", 1000 } },
            { { "close", true } },
        }));
        EXPECT_EQ(run.exit_code, 0u);
        ASSERT_EQ(run.all("navigation_starting").size(), 2u);
        auto answers = run.executed("runCallback(11");
        for (auto const& answer : answers)
            EXPECT_EQ(answer["document"], 1) << "the answer ran in another document than the caller's";
        // Dropped with its document, or delivered once to the one that stayed.
        EXPECT_EQ(answers.size(), commits ? 0u : 1u);
        EXPECT_EQ(run.all("content_loading").size(), commits ? 2u : 1u);
    }
}

// Commands run from the main loop, never inside an engine callback: a
// popup menu requested through either transport runs its modal loop
// outside every callback.
TEST(ScriptedEngineLifecycle, NoModalLoopRunsInsideAnEngineCallback)
{
    auto item = call("plugin%3Amenu%7Cnew", R"({"kind":"MenuItem","options":{"id":"one","text":"One"},"handler":"__CHANNEL__:55"})");
    item["request"]["keep"] = "item";
    auto menu = call("plugin%3Amenu%7Cnew", R"({"kind":"Menu","options":{"items":[[{item.0},"MenuItem"]]}})");
    menu["request"]["keep"] = "menu";
    auto run = run_program(nlohmann::json::array({
        item,
        menu,
        call("plugin%3Amenu%7Cpopup", R"({"rid":{menu.0},"kind":"Menu"})"),
        posted_call("plugin:menu|popup", R"({"rid":{menu.0},"kind":"Menu"})", 21),
        { { "wait", 500 } },
        { { "close", true } },
    }));
    EXPECT_EQ(run.exit_code, 0u);
    for (auto const& nested : run.all("nested_message_loop"))
        ADD_FAILURE() << "a message loop ran inside the engine's " << nested["handler"] << " handler";
    auto responses = run.all("response");
    ASSERT_EQ(responses.size(), 3u);
    for (auto const& response : responses)
        EXPECT_TRUE(has_header(response, "Casement-Response: ok")) << response.dump();
    // The menus were shown, outside any callback, and the posted call answered.
    bool shown_outside = false;
    for (auto const& loop : run.all("modal_loop"))
        shown_outside = shown_outside || (loop["kind"] == "menu" && !loop["inside_handler"].get<bool>());
    EXPECT_TRUE(shown_outside);
    EXPECT_EQ(run.executed("runCallback(21").size(), 1u);
}

constexpr unsigned long kFileNotFound = 0x80070002; // HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)
constexpr unsigned long kUninstalled = 0x8007064E; // HRESULT_FROM_WIN32(ERROR_PRODUCT_UNINSTALLED)
constexpr unsigned long kInvalidState = 0x8007139F; // HRESULT_FROM_WIN32(ERROR_INVALID_STATE)
constexpr unsigned long kDiskFull = 0x80070070; // HRESULT_FROM_WIN32(ERROR_DISK_FULL)
constexpr unsigned long kAccessDenied = 0x80070005; // E_ACCESSDENIED
constexpr unsigned long kFail = 0x80004005; // E_FAIL

// What the user sees when the web view cannot be created: the runtime's
// own dialog when there is no runtime, otherwise an error dialog with the
// engine's code, then the exit with 101. A failed controller is retried
// once from a new environment; a window closed during creation ends
// quietly.
TEST(ScriptedEngineLifecycle, CreationFailuresAreShownToTheUser)
{
    enum class Shown { Nothing, RuntimeDialog, ErrorDialog };
    struct Case {
        char const* name;
        nlohmann::json engine;
        Shown shown;
        DWORD exit_code;
        size_t environments;
        size_t controllers;
    };
    auto environment = [](unsigned long result, bool returned) {
        return nlohmann::json { { "environments", { { { "result", result }, { "returned", returned } } } } };
    };
    auto controllers = [](std::vector<unsigned long> results) { return nlohmann::json { { "controllers", results } }; };
    Case const cases[] = {
        { "no runtime, from the loader", environment(kFileNotFound, true), Shown::RuntimeDialog, 101, 1, 0 },
        { "runtime uninstalled", environment(kUninstalled, false), Shown::RuntimeDialog, 101, 1, 0 },
        { "options mismatch", environment(kInvalidState, false), Shown::ErrorDialog, 101, 1, 0 },
        { "data folder denied", environment(kAccessDenied, true), Shown::ErrorDialog, 101, 1, 0 },
        { "disk full", environment(kDiskFull, false), Shown::ErrorDialog, 101, 1, 0 },
        { "controller fails once", controllers({ kFail }), Shown::Nothing, 0, 2, 2 },
        { "controller fails twice", controllers({ kFail, kFail }), Shown::ErrorDialog, 101, 2, 2 },
        { "controller invalid state", controllers({ kInvalidState }), Shown::ErrorDialog, 101, 1, 1 },
        { "window closed during creation", { { "close_during_controller", true } }, Shown::Nothing, 0, 1, 1 },
        // Without the filter that hears every frame and worker, frames of
        // other origins would send the invocation key to the network: such a
        // runtime gets no page.
        { "runtime without per-source filters", { { "older_runtime", true } }, Shown::ErrorDialog, 101, 1, 1 },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto run = run_program({ { "engine", c.engine }, { "steps", nlohmann::json::array({ { { "close", true } } }) } });
        EXPECT_EQ(run.exit_code, c.exit_code);
        EXPECT_EQ(run.all("environment").size(), c.environments);
        EXPECT_EQ(run.all("controller").size(), c.controllers);
        if (c.shown != Shown::Nothing) {
            EXPECT_TRUE(run.all("navigate").empty());
            EXPECT_TRUE(run.all("filter").empty());
        }
        size_t expected_dialogs = c.shown == Shown::Nothing ? 0 : 1;
        EXPECT_EQ(run.dialogs.size(), expected_dialogs);
        for (auto const& nested : run.all("nested_message_loop"))
            ADD_FAILURE() << "a message loop ran inside the engine's " << nested["handler"] << " handler";
        if (run.dialogs.size() != expected_dialogs || c.shown == Shown::Nothing)
            continue;
        auto const& dialog = run.dialogs[0];
        EXPECT_FALSE(dialog.main_window_visible) << "an empty window stays behind the dialog";
        bool runtime_dialog = dialog.texts.find("Could not find the WebView2 Runtime.") != std::string::npos;
        EXPECT_EQ(runtime_dialog, c.shown == Shown::RuntimeDialog) << dialog.texts;
        if (c.shown == Shown::ErrorDialog) {
            char code[16];
            unsigned long expected = c.engine.contains("older_runtime") ? 0x80004002ul // E_NOINTERFACE
                : c.engine.contains("controllers")                      ? c.engine["controllers"].back().get<unsigned long>()
                                                                        : c.engine["environments"][0]["result"].get<unsigned long>();
            std::snprintf(code, sizeof(code), "0x%08lX", expected);
            EXPECT_NE(dialog.texts.find(code), std::string::npos) << dialog.texts;
        }
    }
}

// The page has the keyboard focus whenever the window is active, from the
// start: the engine is asked to take it once its controller exists.
TEST(ScriptedEngineLifecycle, ThePageHasTheFocusFromTheStart)
{
    auto run = run_program(nlohmann::json::array({ { { "wait", 200 } }, { { "close", true } } }));
    EXPECT_EQ(run.exit_code, 0u);
    auto focus = run.all("focus");
    ASSERT_FALSE(focus.empty()) << "the engine was never given the focus";
    EXPECT_TRUE(focus[0]["window_active"].get<bool>());
}

} // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: scripted_engine_lifecycle_test <Quillet Dev.exe beside the scripted engine>\n");
        return 2;
    }
    g_program = widen(argv[1]);
    return RUN_ALL_TESTS();
}
