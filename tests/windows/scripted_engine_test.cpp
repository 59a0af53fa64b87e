// "Quillet Dev.exe" over the scripted engine: a stand-in WebView2Loader.dll
// beside a copy of the real executable, which records what the program asks
// of the engine and fires page traffic into it (see scripted_engine/).

#include "scripted_engine_run.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

std::wstring g_program;

using Run = ScriptedRun;

Run run_program(nlohmann::json const& scenario)
{
    return run_scripted_program(g_program, scenario);
}

std::string const kStartAddress = QUILLET_DEV_ORIGIN "/?desktop=1";

nlohmann::json call(std::string const& key_path, std::string const& origin, std::string const& body, std::string const& key = "{key}")
{
    return { { "request",
        { { "method", "POST" }, { "uri", "http://ipc.localhost/" + key_path },
            { "headers",
                { { "Origin", origin }, { "Content-Type", "application/json" }, { "Casement-Invoke-Key", key },
                    { "Casement-Callback", "1" }, { "Casement-Error", "2" } } },
            { "body", body } } } };
}

bool has_header(nlohmann::json const& response, std::string const& line)
{
    return ("\r\n" + response.value("headers", "") + "\r\n").find("\r\n" + line + "\r\n") != std::string::npos;
}

TEST(ScriptedEngine, CreatesTheWebViewAsTheWindowEntrySays)
{
    auto run = run_program(nlohmann::json::array({ { { "close", true } } }));
    EXPECT_EQ(run.exit_code, 0u);

    auto environments = run.all("environment");
    ASSERT_EQ(environments.size(), 1u);
    PWSTR local = nullptr;
    ASSERT_TRUE(SUCCEEDED(SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &local)));
    std::string data_folder = narrow(local) + "\\com.norvane.quillet.desktop.dev";
    CoTaskMemFree(local);
    EXPECT_EQ(environments[0]["data_folder"], data_folder);
    EXPECT_TRUE(environments[0]["browser_folder"].is_null());
    EXPECT_EQ(environments[0]["arguments"],
        "--disable-features=msWebOOUI,msPdfOOUI,msSmartScreenProtection --autoplay-policy=no-user-gesture-required");
    EXPECT_EQ(environments[0]["target_version"], "131.0.2903.40");

    std::map<std::string, bool> settings;
    for (auto const& setting : run.all("setting"))
        settings[setting["name"]] = setting["value"];
    EXPECT_EQ(settings,
        (std::map<std::string, bool> { { "dev_tools_enabled", false }, { "zoom_control_enabled", false }, { "scripts_enabled", true },
            { "web_messages_enabled", true }, { "external_drop_allowed", true }, { "status_bar_enabled", false } }));

    std::vector<std::string> filters;
    for (auto const& filter : run.all("filter")) {
        filters.push_back(filter["uri"]);
        EXPECT_EQ(filter["context"], 0); // every kind of request
        EXPECT_EQ(filter.value("source_kinds", 0u), 0xFFFFFFFFu); // from every frame and worker
    }
    EXPECT_EQ(filters,
        (std::vector<std::string> {
            "http://ipc.localhost/*", "https://ipc.localhost/*", "http://casement.localhost/*", "https://casement.localhost/*" }));

    // The message endpoint first, then the shell's scripts in their order,
    // all of them before the one navigation, to the start address.
    auto scripts = run.all("script");
    ASSERT_GE(scripts.size(), 6u);
    EXPECT_NE(scripts[0]["text"].get<std::string>().find("chrome.webview"), std::string::npos);
    std::vector<std::string> markers { "isCasement", "invokeKey", "__CASEMENT_PATTERN__", "__CASEMENT_EVENT_PLUGIN_INTERNALS__",
        "data-casement-drag-region", "__CASEMENT_API__" };
    size_t script_index = 0;
    for (auto const& marker : markers) {
        while (script_index < scripts.size() && scripts[script_index]["text"].get<std::string>().find(marker) == std::string::npos)
            ++script_index;
        EXPECT_LT(script_index, scripts.size()) << marker << " is missing or out of order";
    }
    for (auto const& script : scripts)
        EXPECT_FALSE(script["navigated"].get<bool>());
    auto navigations = run.all("navigate");
    ASSERT_EQ(navigations.size(), 1u);
    EXPECT_EQ(navigations[0]["uri"], kStartAddress);
    EXPECT_EQ(kStartAddress.size(), 47u);
    EXPECT_GT(run.first("navigate"), run.first("script"));

    // The web view fills the 1280 by 820 client area, and is let go of at the end.
    auto bounds = run.all("bounds");
    ASSERT_FALSE(bounds.empty());
    EXPECT_EQ(bounds.back()["right"].get<int>() - bounds.back()["left"].get<int>(), 1280);
    EXPECT_EQ(bounds.back()["bottom"].get<int>() - bounds.back()["top"].get<int>(), 820);
    EXPECT_EQ(run.all("close").size(), 1u);
}

TEST(ScriptedEngine, AnswersPageCallsAsOnLinux)
{
    std::string const granted = QUILLET_DEV_ORIGIN;
    auto steps = nlohmann::json::array({
        call("plugin%3Aapp%7Cversion", granted, "{}"),
        call("plugin%3Aapp%7Cversion", "https://evil.example", "{}"),
        call("plugin%3Awindow%7Cset_title", granted, R"({"title":"x"})"),
        { { "request", { { "method", "OPTIONS" }, { "uri", "http://ipc.localhost/plugin%3Aapp%7Cversion" } } } },
        { { "request", { { "method", "GET" }, { "uri", "http://casement.localhost/" } } } },
        { { "message",
            { { "source", kStartAddress },
                { "text",
                    R"({"cmd":"plugin:app|version","callback":11,"error":12,"payload":{},"options":{"customProtocolIpcBlocked":true},"__CASEMENT_INVOKE_KEY__":"{key}"})" } } } },
        { { "wait", 300 } },
        { { "close", true } },
    });
    auto run = run_program(steps);
    EXPECT_EQ(run.exit_code, 0u);
    auto responses = run.all("response");
    ASSERT_EQ(responses.size(), 5u);

    EXPECT_EQ(responses[0]["status"], 200);
    EXPECT_TRUE(has_header(responses[0], "Casement-Response: ok")) << responses[0]["headers"];
    EXPECT_TRUE(has_header(responses[0], "Access-Control-Allow-Origin: *"));
    EXPECT_TRUE(has_header(responses[0], "Access-Control-Expose-Headers: Casement-Response"));
    EXPECT_EQ(responses[0]["body"], "\"" QUILLET_VERSION "\"");

    EXPECT_EQ(responses[1]["status"], 200);
    EXPECT_TRUE(has_header(responses[1], "Casement-Response: error"));
    // A caller of another origin than the top-level document's is refused
    // before the grants are asked, as on Linux.
    EXPECT_EQ(responses[1]["body"],
        "\"Command plugin:app|version not allowed: the caller is not of the origin of the web view's top-level document\"");
    EXPECT_EQ(responses[2]["body"], "\"Command plugin:window|set_title not allowed by ACL\"");

    EXPECT_EQ(responses[3]["status"], 200);
    EXPECT_TRUE(has_header(responses[3], "Access-Control-Allow-Headers: *"));
    EXPECT_EQ(responses[3]["body"], "");

    EXPECT_EQ(responses[4]["status"], 200);
    EXPECT_TRUE(has_header(responses[4], "Content-Type: text/html")) << responses[4]["headers"];
    EXPECT_NE(responses[4]["body"].get<std::string>().find("<title>Quillet</title>"), std::string::npos);

    // The message transport answers with a script calling the page's callback.
    auto executed = run.all("execute");
    bool answered = false;
    for (auto const& script : executed) {
        auto text = script["text"].get<std::string>();
        answered = answered || (text.find("runCallback(11") != std::string::npos && text.find(QUILLET_VERSION) != std::string::npos);
    }
    EXPECT_TRUE(answered);
}

TEST(ScriptedEngine, AWrongKeyIsNeverExecuted)
{
    auto run = run_program(nlohmann::json::array({
        call("plugin%3Aapp%7Cversion", QUILLET_DEV_ORIGIN, "{}", "not-the-key-not-the-k"),
        { { "close", true } },
    }));
    EXPECT_EQ(run.exit_code, 0u);
    auto responses = run.all("response");
    ASSERT_EQ(responses.size(), 1u);
    // Finished, so the request does not stay open, but with no answer the
    // page could take for the command's.
    EXPECT_FALSE(responses[0].value("pending", false));
    EXPECT_FALSE(has_header(responses[0], "Casement-Response: ok"));
    EXPECT_EQ(responses[0]["body"].get<std::string>().find(QUILLET_VERSION), std::string::npos);
}

// A page's call as the engine hands it to the host: a fetch of a page of
// origin `page` from `source`, with exactly the headers given.
nlohmann::json page_fetch(std::string const& page, nlohmann::json headers, std::string const& body, std::string const& source = "top",
    std::string const& uri = "http://ipc.localhost/plugin%3Aapp%7Cversion")
{
    return { { "request",
        { { "method", "POST" }, { "uri", uri }, { "headers", std::move(headers) }, { "body", body }, { "cors", page },
            { "source", source } } } };
}

nlohmann::json call_headers(std::optional<std::string> origin, std::string const& type = "application/json")
{
    nlohmann::json headers { { "Content-Type", type }, { "Casement-Invoke-Key", "{key}" }, { "Casement-Callback", "1" },
        { "Casement-Error", "2" } };
    if (origin)
        headers["Origin"] = *origin;
    return headers;
}

// The command's own answer, which only a call that ran can carry.
bool ran(nlohmann::json const& response)
{
    return response.value("body", "").find(QUILLET_VERSION) != std::string::npos;
}

// A call the engine hands over without its Origin, or without the body the
// page sent, is never run: the host answers so that the page's fetch
// rejects, and the page then posts the call through the message channel,
// whose sender the engine names. A zero-byte body arrives as no content
// too, and is recovered the same way.
TEST(ScriptedEngine, CallsHandedOverIncompleteFailThePagesFetch)
{
    std::string const page = QUILLET_DEV_ORIGIN;
    auto lost_body = page_fetch(page, call_headers(page), "{\"a\":1}");
    lost_body["request"]["content"] = "lost";
    auto referer = call_headers(std::nullopt);
    referer["Referer"] = page + "/";
    struct Case {
        char const* name;
        nlohmann::json step;
    };
    Case const cases[] = {
        { "without Origin", page_fetch(page, call_headers(std::nullopt), "{}") },
        { "without Origin, with the page's Referer", page_fetch(page, referer, "{}") },
        { "body lost after the preflight", lost_body },
        { "zero-byte binary body", page_fetch(page, call_headers(page, "application/octet-stream"), "") },
    };
    auto steps = nlohmann::json::array();
    // A whole call first: the page reads its answer.
    steps.push_back(page_fetch(page, call_headers(page), "{}"));
    for (auto const& each : cases)
        steps.push_back(each.step);
    steps.push_back({ { "close", true } });
    auto run = run_program(steps);
    EXPECT_EQ(run.exit_code, 0u);
    EXPECT_TRUE(run.all("network").empty());
    auto responses = run.all("response");
    auto fetches = run.all("fetch");
    ASSERT_EQ(responses.size(), std::size(cases) + 1);
    ASSERT_EQ(fetches.size(), std::size(cases) + 1);
    EXPECT_TRUE(ran(responses[0])) << responses[0];
    EXPECT_FALSE(fetches[0]["rejected"].get<bool>()) << fetches[0];
    EXPECT_TRUE(fetches[0]["kind_readable"].get<bool>());
    for (size_t at = 0; at < std::size(cases); ++at) {
        EXPECT_FALSE(ran(responses[at + 1])) << cases[at].name << ": " << responses[at + 1];
        EXPECT_TRUE(fetches[at + 1]["rejected"].get<bool>()) << cases[at].name << ": " << responses[at + 1];
    }
}

// Whatever frame or worker sends it, a request to the shell's addresses
// reaches the host's handler and is answered there: none goes on to the
// network (where any local listener would read the invocation key). Only
// the top-level document's origin is served; workers never are.
TEST(ScriptedEngine, NoRequestToTheShellsAddressesReachesTheNetwork)
{
    std::string const page = QUILLET_DEV_ORIGIN;
    struct Case {
        char const* source;
        std::string origin;
        bool served;
        std::string uri { "http://ipc.localhost/plugin%3Aapp%7Cversion" };
    };
    Case const cases[] = {
        { "top", page, true },
        { "same-origin-frame", page, true },
        { "dedicated-worker", page, true },
        { "cross-origin-frame", "https://frame.example", false },
        { "shared-worker", page, false },
        { "service-worker", page, false },
        // The other form of the scheme's address, which the shell never uses.
        { "top", page, false, "https://ipc.localhost/plugin%3Aapp%7Cversion" },
    };
    auto steps = nlohmann::json::array();
    for (auto const& each : cases)
        steps.push_back(page_fetch(each.origin, call_headers(each.origin), "{}", each.source, each.uri));
    steps.push_back({ { "close", true } });
    auto run = run_program(steps);
    EXPECT_EQ(run.exit_code, 0u);
    for (auto const& leak : run.all("network"))
        ADD_FAILURE() << "reached the network: " << leak.dump();
    auto responses = run.all("response");
    ASSERT_EQ(responses.size(), std::size(cases));
    for (size_t at = 0; at < std::size(cases); ++at) {
        EXPECT_FALSE(responses[at].value("network", false)) << cases[at].source;
        EXPECT_EQ(ran(responses[at]), cases[at].served) << cases[at].source << " " << cases[at].uri << ": " << responses[at];
    }
}

// Whether a script the host ran delivers `event` to the page with every
// one of `fragments` in it.
bool delivered(Run const& run, std::string const& event, std::vector<std::string> const& fragments = {})
{
    for (auto const& script : run.all("execute")) {
        auto text = script["text"].get<std::string>();
        // A delivery to the page's listeners, not a listener's registration.
        bool all = text.find("casement://" + event) != std::string::npos && text.find("payload:") != std::string::npos;
        for (auto const& fragment : fragments)
            all = all && text.find(fragment) != std::string::npos;
        if (all)
            return true;
    }
    return false;
}

// Files dragged in from outside reach the page as the shell's drag events,
// as on Linux, through the engine's own drop target (which is never
// replaced): the engine neither refuses them nor opens a dropped file in
// place of the page, and drags inside the page still work.
TEST(ScriptedEngine, DroppedFilesReachThePageAndNotTheEngine)
{
    auto steps = nlohmann::json::array();
    int handler = 70;
    for (auto const* event : { "drag-enter", "drag-over", "drag-drop", "drag-leave" })
        steps.push_back(call("plugin%3Aevent%7Clisten", QUILLET_DEV_ORIGIN,
            std::string(R"({"event":"casement://)") + event + R"(","target":{"kind":"Any"},"handler":)" + std::to_string(++handler) + "}"));
    // The forwarder's form, posted by the page itself: anything else of it,
    // and a drop without files, is no drag event
    // (these come first: no drag event may come before the real drags).
    for (auto const* text : { "casement:file-drag enter 7 8 9", "casement:file-drag over x 8", "casement:file-drag  over 7 8",
             "casement:file-drag drop 7 8", "casement:file-drag over 7 99999999999", "casement:file-drag leave now" })
        steps.push_back({ { "message", { { "source", kStartAddress }, { "text", text } } } });
    steps.push_back(
        { { "drop", { { "paths", { "C:\\users\\Public\\notes.txt", "C:\\users\\Public\\photo one.png" } }, { "x", 40 }, { "y", 30 } } } });
    steps.push_back({ { "drop", { { "paths", { "C:\\users\\Public\\left.txt" } }, { "x", 50 }, { "y", 60 }, { "leave", true } } } });
    steps.push_back({ { "drag_in_page", { { "text", "a word of the page" } } } });
    // A link dragged in from a browser is never loaded in place of the page.
    steps.push_back({ { "drop", { { "link", "https://evil.example/" } } } });
    steps.push_back({ { "wait", 300 } });
    steps.push_back({ { "close", true } });
    auto run = run_program(steps);
    EXPECT_EQ(run.exit_code, 0u);
    for (auto const& response : run.all("response"))
        EXPECT_TRUE(has_header(response, "Casement-Response: ok")) << response["body"];

    auto targets = run.all("drop_target");
    ASSERT_EQ(targets.size(), 4u);
    for (auto const& target : targets)
        EXPECT_EQ(target["registered_on"], "engine_window");
    EXPECT_TRUE(run.all("engine_refused_drop").empty());
    EXPECT_TRUE(run.all("navigated_to_dropped_file").empty());
    EXPECT_TRUE(run.all("navigated_to_dropped_link").empty());
    EXPECT_EQ(run.all("navigate").size(), 1u);

    auto dropped = run.all("dropped");
    ASSERT_EQ(dropped.size(), 3u);
    EXPECT_EQ(dropped[0]["effect"], DROPEFFECT_COPY);
    // A drag inside the page is the page's own: the engine still takes it.
    auto in_page = run.all("dragged_in_page");
    ASSERT_EQ(in_page.size(), 1u);
    EXPECT_NE(in_page[0]["effect"], DROPEFFECT_NONE);

    // The same events and payloads as on Linux, positions in the client
    // area's pixels; the paths are known once the files are dropped.
    EXPECT_TRUE(delivered(run, "drag-enter", { "\"position\":{\"x\":40" }));
    EXPECT_TRUE(delivered(run, "drag-over", { "\"position\":{\"x\":40", "\"y\":30" }));
    EXPECT_TRUE(delivered(run, "drag-drop", { "notes.txt", "photo one.png", "\"x\":40", "\"y\":30" }));
    EXPECT_TRUE(delivered(run, "drag-enter", { "\"x\":50", "\"y\":60" }));
    EXPECT_TRUE(delivered(run, "drag-leave"));
    EXPECT_FALSE(delivered(run, "drag-drop", { "left.txt" }));
    EXPECT_FALSE(delivered(run, "drag-", { "\"x\":7" }));
    for (auto const& script : run.all("execute")) {
        auto text = script["text"].get<std::string>();
        // The first delivery of a drag event (not a listener's registration).
        if (text.find("casement://drag-") == std::string::npos || text.find("payload:") == std::string::npos)
            continue;
        EXPECT_NE(text.find("casement://drag-enter"), std::string::npos) << text;
        EXPECT_NE(text.find("\"x\":40"), std::string::npos) << text;
        break;
    }
}

// window.open and links to other targets open nothing, as on Linux, where
// no new web view is ever made for a page: no engine popup that would
// escape the start-up scripts and the download rules.
TEST(ScriptedEngine, NewWindowRequestsOpenNothing)
{
    auto run = run_program(nlohmann::json::array({
        { { "window_open", { { "uri", "https://evil.example/popup" }, { "user", false } } } },
        { { "window_open", { { "uri", QUILLET_DEV_ORIGIN "/other" }, { "user", true } } } },
        { { "close", true } },
    }));
    EXPECT_EQ(run.exit_code, 0u);
    auto requests = run.all("new_window");
    ASSERT_EQ(requests.size(), 2u);
    for (auto const& request : requests) {
        EXPECT_TRUE(request["handled"].get<bool>()) << request["uri"];
        EXPECT_FALSE(request["popup_opened"].get<bool>()) << request["uri"];
        EXPECT_FALSE(request["given_window"].get<bool>()) << request["uri"];
    }
    EXPECT_EQ(run.all("navigate").size(), 1u);
}

// The window menu's edit items act on the focused element of the page, as
// the engine's own editing commands, whatever engine window has the focus.
TEST(ScriptedEngine, EditItemsActOnThePage)
{
    auto bar = call("plugin%3Amenu%7Ccreate_default", QUILLET_DEV_ORIGIN, "{}");
    bar["request"]["keep"] = "bar";
    auto steps = nlohmann::json::array({
        bar,
        call("plugin%3Amenu%7Cset_as_window_menu", QUILLET_DEV_ORIGIN, R"({"rid":{bar.0},"window":null})"),
    });
    std::vector<std::pair<std::string, std::string>> const items {
        { "Copy", "Copy" },
        { "Cut", "Cut" },
        { "Paste", "Paste" },
        { "Select All", "SelectAll" },
        { "Undo", "Undo" },
        { "Redo", "Redo" },
    };
    for (auto const& [text, command] : items)
        steps.push_back({ { "menu", text } });
    steps.push_back({ { "wait", 300 } });
    steps.push_back({ { "close", true } });
    auto run = run_program(steps);
    EXPECT_EQ(run.exit_code, 0u);
    for (auto const& response : run.all("response"))
        EXPECT_TRUE(has_header(response, "Casement-Response: ok")) << response["body"];
    for (auto const& clicked : run.all("menu_clicked"))
        EXPECT_TRUE(clicked["found"].get<bool>());

    auto calls = run.all("devtools");
    std::vector<std::string> commands;
    for (auto const& each : calls) {
        EXPECT_EQ(each["method"], "Input.dispatchKeyEvent");
        auto const& parameters = each["parameters"];
        if (parameters.value("type", "") != "keyDown" && parameters.value("type", "") != "rawKeyDown")
            continue;
        ASSERT_TRUE(parameters.contains("commands")) << parameters.dump();
        for (auto const& command : parameters["commands"])
            commands.push_back(command);
    }
    std::vector<std::string> expected;
    for (auto const& [text, command] : items)
        expected.push_back(command);
    EXPECT_EQ(commands, expected);
}

// Keys pressed inside the web view reach the window menu's accelerators.
TEST(ScriptedEngine, KeysInTheWebViewReachTheWindowMenu)
{
    auto item = call("plugin%3Amenu%7Cnew", QUILLET_DEV_ORIGIN,
        R"({"kind":"MenuItem","options":{"id":"find","text":"Find","accelerator":"CmdOrCtrl+K"},"handler":"__CHANNEL__:55"})");
    item["request"]["keep"] = "item";
    auto file = call(
        "plugin%3Amenu%7Cnew", QUILLET_DEV_ORIGIN, R"({"kind":"Submenu","options":{"text":"File","items":[[{item.0},"MenuItem"]]}})");
    file["request"]["keep"] = "file";
    auto bar = call("plugin%3Amenu%7Cnew", QUILLET_DEV_ORIGIN, R"({"kind":"Menu","options":{"items":[[{file.0},"Submenu"]]}})");
    bar["request"]["keep"] = "bar";
    auto run = run_program(nlohmann::json::array({
        item,
        file,
        bar,
        call("plugin%3Amenu%7Cset_as_window_menu", QUILLET_DEV_ORIGIN, R"({"rid":{bar.0},"window":null})"),
        { { "accelerator", { { "key", 'J' }, { "control", true } } } },
        { { "accelerator", { { "key", 'K' }, { "control", true } } } },
        { { "wait", 300 } },
        { { "close", true } },
    }));
    EXPECT_EQ(run.exit_code, 0u);
    for (auto const& response : run.all("response"))
        EXPECT_TRUE(has_header(response, "Casement-Response: ok")) << response["body"];
    auto pressed = run.all("accelerator");
    ASSERT_EQ(pressed.size(), 2u);
    EXPECT_FALSE(pressed[0]["handled"].get<bool>());
    EXPECT_TRUE(pressed[1]["handled"].get<bool>());
    bool delivered = false;
    for (auto const& script : run.all("execute")) {
        auto text = script["text"].get<std::string>();
        delivered = delivered || (text.find("55") != std::string::npos && text.find("find") != std::string::npos);
    }
    EXPECT_TRUE(delivered);
}

// Points the user's Downloads folder elsewhere while it lives: the Wine
// prefix's own is a link to the real home folder.
class DownloadsFolderMoved {
public:
    explicit DownloadsFolderMoved(std::wstring const& folder)
    {
        wchar_t previous[MAX_PATH];
        DWORD size = sizeof(previous);
        if (RegGetValueW(HKEY_CURRENT_USER, kKey, kDownloads, RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND, nullptr, previous, &size)
            == ERROR_SUCCESS)
            m_previous = previous;
        set(folder);
    }
    ~DownloadsFolderMoved()
    {
        if (m_previous)
            set(*m_previous);
        else
            RegDeleteKeyValueW(HKEY_CURRENT_USER, kKey, kDownloads);
    }

private:
    static constexpr wchar_t kKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
    static constexpr wchar_t kDownloads[] = L"{374DE290-123F-4565-9164-39C4925E467B}";

    static void set(std::wstring const& folder)
    {
        RegSetKeyValueW(
            HKEY_CURRENT_USER, kKey, kDownloads, REG_EXPAND_SZ, folder.c_str(), static_cast<DWORD>((folder.size() + 1) * sizeof(wchar_t)));
    }

    std::optional<std::wstring> m_previous;
};

std::vector<nlohmann::json> downloads_of(std::vector<std::string> const& suggested)
{
    auto steps = nlohmann::json::array();
    for (auto const& path : suggested)
        steps.push_back({ { "download", { { "suggested", path } } } });
    steps.push_back({ { "close", true } });
    auto run = run_program(steps);
    EXPECT_EQ(run.exit_code, 0u);
    EXPECT_EQ(run.all("download_handler").size(), 1u);
    return run.all("download");
}

// A download lands in the user's Downloads folder, under a safe name that
// no file there has yet, without asking; without that folder it is
// cancelled.
TEST(ScriptedEngine, DownloadsLandInTheDownloadsFolderUnderAFreeSafeName)
{
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    std::filesystem::path folder = std::filesystem::path(temp) / (L"scripted-downloads-" + std::to_wstring(GetCurrentProcessId()));
    std::filesystem::create_directories(folder);
    // Already there, as a previous download of that name would be.
    std::ofstream(folder / L"report.pdf") << "saved before";
    std::string downloads = narrow(folder.wstring());

    struct Case {
        std::string suggested;
        std::string name;
    };
    Case const cases[] = {
        { "..\\..\\evil\\.hidden.exe", "hidden.exe" },
        { "C:\\users\\someone\\Downloads\\report.pdf", "report (1).pdf" },
        // The first is not on disk yet, but its name is given.
        { "report.pdf", "report (2).pdf" },
        { "notes.txt:hidden-stream", "notes.txt_hidden-stream" },
        { "C:/elsewhere/CON.txt", "_CON.txt" },
    };
    std::vector<nlohmann::json> outcomes;
    {
        DownloadsFolderMoved moved(folder.wstring());
        std::vector<std::string> suggested;
        for (auto const& c : cases)
            suggested.push_back(c.suggested);
        outcomes = downloads_of(suggested);
    }
    std::filesystem::remove_all(folder);
    ASSERT_EQ(outcomes.size(), std::size(cases));
    for (size_t at = 0; at < std::size(cases); ++at) {
        EXPECT_EQ(outcomes[at]["path"], downloads + "\\" + cases[at].name) << cases[at].suggested;
        EXPECT_FALSE(outcomes[at]["cancel"].get<bool>());
        // Saved without asking; the engine's download list still shows it.
        EXPECT_FALSE(outcomes[at]["handled"].get<bool>());
    }

    // A Downloads folder that is not there is no folder at all.
    {
        DownloadsFolderMoved moved(folder.wstring());
        outcomes = downloads_of({ "report.pdf" });
    }
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_TRUE(outcomes[0]["cancel"].get<bool>()) << outcomes[0]["path"];
}

// A posted call's text, as the page's sending script writes it on Windows:
// without the invocation key, since the engine names the sender.
std::string posted_call(std::string const& command, int callback, int error, std::string const& extra = "")
{
    return R"({"cmd":")" + command + R"(","callback":)" + std::to_string(callback) + R"(,"error":)" + std::to_string(error)
        + R"(,"payload":{},"options":{"customProtocolIpcBlocked":true})" + extra + "}";
}

// Whether a script in `scripts` settles `callback` and holds `fragment`.
bool settles(std::vector<nlohmann::json> const& scripts, int callback, std::string const& fragment)
{
    for (auto const& script : scripts) {
        auto text = script["text"].get<std::string>();
        if (text.find("runCallback(" + std::to_string(callback)) != std::string::npos && text.find(fragment) != std::string::npos)
            return true;
    }
    return false;
}

std::string const kOtherOrigin = "not of the origin of the web view's top-level document";

// The engine names the document behind every web message (its Source), and
// no page can post as another document: a posted call needs no invocation
// key, and one that carries a wrong one is served all the same. Whom it
// serves is decided by the sender's origin, as for requests.
TEST(ScriptedEngine, PostedCallsAreJudgedByTheSenderTheEngineNames)
{
    auto message = [](std::string const& source, std::string const& text) {
        return nlohmann::json { { "message", { { "source", source }, { "text", text } } } };
    };
    auto run = run_program(nlohmann::json::array({
        message(kStartAddress, posted_call("plugin:app|version", 11, 12)),
        message(kStartAddress, posted_call("plugin:app|version", 21, 22, R"(,"__CASEMENT_INVOKE_KEY__":"not-the-key-not-the-k")")),
        message("https://evil.example/", posted_call("plugin:app|version", 31, 32)),
        { { "wait", 300 } },
        { { "close", true } },
    }));
    EXPECT_EQ(run.exit_code, 0u);
    auto executed = run.all("execute");
    EXPECT_TRUE(settles(executed, 11, QUILLET_VERSION));
    EXPECT_TRUE(settles(executed, 21, QUILLET_VERSION));
    EXPECT_TRUE(settles(executed, 32, kOtherOrigin));
    EXPECT_FALSE(settles(executed, 31, QUILLET_VERSION));
}

// Frames of the top-level document post through their own message channel
// (the engine names the frame's document), are judged by their document's
// origin against the top-level document's, and hear their answers in their
// own document only: never the top-level document's or another frame's,
// and nothing once the frame is gone.
TEST(ScriptedEngine, FramesCallThroughTheirOwnChannelAndHearTheirOwnAnswers)
{
    std::string const same_origin = QUILLET_DEV_ORIGIN "/embedded.html";
    std::string const stranger = "https://frame.example/ad.html";
    auto frame = [](int id, std::string const& source) { return nlohmann::json { { "frame", { { "id", id }, { "source", source } } } }; };
    auto post = [](int id, std::string const& text) { return nlohmann::json { { "frame_message", { { "id", id }, { "text", text } } } }; };
    auto run = run_program(nlohmann::json::array({
        frame(1, same_origin),
        frame(2, stranger),
        post(1, posted_call("plugin:app|version", 41, 42)),
        post(2, posted_call("plugin:app|version", 51, 52)),
        // A frame removed before its answer comes hears nothing.
        frame(3, same_origin),
        { { "frame_message", { { "id", 3 }, { "text", posted_call("plugin:app|version", 71, 72) }, { "then_destroyed", true } } } },
        { { "wait", 300 } },
        // A frame that goes to another origin is judged by its new document.
        { { "frame_navigate", { { "id", 1 }, { "source", stranger } } } },
        post(1, posted_call("plugin:app|version", 61, 62)),
        { { "wait", 300 } },
        { { "close", true } },
    }));
    EXPECT_EQ(run.exit_code, 0u);
    EXPECT_EQ(run.all("frame_created_handler").size(), 1u);
    std::vector<nlohmann::json> in_frame[4];
    for (auto const& script : run.all("frame_execute")) {
        EXPECT_FALSE(script.value("destroyed", false)) << script;
        in_frame[script["frame"].get<int>()].push_back(script);
    }
    EXPECT_TRUE(in_frame[3].empty()) << in_frame[3][0];
    EXPECT_FALSE(settles(run.all("execute"), 71, "")) << "the removed frame's answer reached the top-level document";
    EXPECT_TRUE(settles(in_frame[1], 41, QUILLET_VERSION));
    EXPECT_TRUE(settles(in_frame[2], 52, kOtherOrigin));
    EXPECT_TRUE(settles(in_frame[1], 62, kOtherOrigin));
    EXPECT_FALSE(settles(in_frame[2], 51, QUILLET_VERSION));
    EXPECT_FALSE(settles(in_frame[1], 61, QUILLET_VERSION));
    for (int callback : { 41, 42, 51, 52, 61, 62 }) {
        EXPECT_FALSE(settles(run.all("execute"), callback, "")) << callback << " reached the top-level document";
        EXPECT_FALSE(settles(in_frame[callback < 50 || callback > 60 ? 2 : 1], callback, "")) << callback << " reached another frame";
    }
    // Answers of the frame's first document never run in its second.
    for (auto const& script : in_frame[1]) {
        if (script["text"].get<std::string>().find("runCallback(41") != std::string::npos) {
            EXPECT_EQ(script["document"], same_origin);
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: scripted_engine_test <Quillet Dev.exe beside the scripted engine>\n");
        return 2;
    }
    g_program = widen(argv[1]);
    return RUN_ALL_TESTS();
}
