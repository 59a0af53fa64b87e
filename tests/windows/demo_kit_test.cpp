// The Windows demo kit's program, unpacked from the kit with the scripted
// engine's WebView2Loader.dll put in place of Microsoft's: it starts at its
// own origin and serves the demo front end from inside itself, Self-check
// panel included, and answers that page's calls.
//
//     demo_kit_test.exe "PATH\Quillet Dev Demo.exe"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::wstring g_program;

std::string const kOwnOrigin = "http://casement.localhost";

// The log of one run of the program over `steps` (see scripted_engine/).
std::vector<nlohmann::json> run_demo(nlohmann::json const& steps, DWORD& exit_code)
{
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    // Wine hands out the same few process ids run after run: the tick count
    // keeps this run's files apart from any an earlier run left.
    std::wstring base = std::wstring(temp) + L"demo-kit-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(GetTickCount());
    std::wstring scenario = base + L".json";
    std::wstring log = base + L".log";
    DeleteFileW(log.c_str());
    std::ofstream(std::filesystem::path(scenario)) << steps.dump();
    SetEnvironmentVariableW(L"CASEMENT_SCRIPTED_ENGINE_SCENARIO", scenario.c_str());
    SetEnvironmentVariableW(L"CASEMENT_SCRIPTED_ENGINE_LOG", log.c_str());

    std::vector<nlohmann::json> entries;
    STARTUPINFOW startup {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process {};
    std::wstring command = L"\"" + g_program + L"\"";
    if (!CreateProcessW(g_program.c_str(), command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) {
        ADD_FAILURE() << "the program did not start (" << GetLastError() << ")";
        return entries;
    }
    if (WaitForSingleObject(process.hProcess, 60000) != WAIT_OBJECT_0) {
        ADD_FAILURE() << "the program did not end";
        TerminateProcess(process.hProcess, 99);
        WaitForSingleObject(process.hProcess, 5000);
    }
    GetExitCodeProcess(process.hProcess, &exit_code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    std::ifstream lines { std::filesystem::path(log) };
    for (std::string line; std::getline(lines, line);)
        entries.push_back(nlohmann::json::parse(line));
    DeleteFileW(scenario.c_str());
    DeleteFileW(log.c_str());
    return entries;
}

std::vector<nlohmann::json> all(std::vector<nlohmann::json> const& log, std::string const& event)
{
    std::vector<nlohmann::json> found;
    for (auto const& entry : log) {
        if (entry.value("event", "") == event)
            found.push_back(entry);
    }
    return found;
}

nlohmann::json get(std::string const& path)
{
    return { { "request", { { "method", "GET" }, { "uri", kOwnOrigin + path } } } };
}

bool contains(nlohmann::json const& response, std::string const& field, std::string const& text)
{
    return response.value(field, "").find(text) != std::string::npos;
}

} // namespace

TEST(DemoKit, StartsAtItsOwnOriginAndServesTheSelfCheckPage)
{
    DWORD exit_code = 1;
    auto log = run_demo(nlohmann::json::array({
                            get("/?desktop=1"),
                            get("/selfcheck.js"),
                            { { "request",
                                { { "method", "POST" }, { "uri", "http://ipc.localhost/plugin%3Aapp%7Cversion" },
                                    { "headers",
                                        { { "Origin", kOwnOrigin }, { "Content-Type", "application/json" },
                                            { "Casement-Invoke-Key", "{key}" }, { "Casement-Callback", "1" }, { "Casement-Error", "2" } } },
                                    { "body", "{}" } } } },
                            { { "close", true } },
                        }),
        exit_code);
    EXPECT_EQ(exit_code, 0u);

    auto navigations = all(log, "navigate");
    ASSERT_EQ(navigations.size(), 1u) << nlohmann::json(navigations).dump();
    EXPECT_EQ(navigations[0]["uri"], kOwnOrigin + "/?desktop=1");

    auto responses = all(log, "response");
    ASSERT_EQ(responses.size(), 3u);
    // The start page: the demo with its Self-check panel and script.
    EXPECT_EQ(responses[0]["status"], 200);
    EXPECT_TRUE(contains(responses[0], "headers", "Content-Type: text/html")) << responses[0]["headers"];
    EXPECT_TRUE(contains(responses[0], "body", "<title>Quillet demo</title>"));
    EXPECT_TRUE(contains(responses[0], "body", "id=\"self-check\""));
    EXPECT_TRUE(contains(responses[0], "body", "<script src=\"selfcheck.js\"></script>"));
    EXPECT_EQ(responses[1]["status"], 200);
    EXPECT_TRUE(contains(responses[1], "headers", "Content-Type: text/javascript")) << responses[1]["headers"];
    EXPECT_TRUE(contains(responses[1], "body", "window.__CASEMENT__"));
    // The panel's first check: a call of the page at the program's own origin.
    EXPECT_EQ(responses[2]["status"], 200);
    EXPECT_TRUE(contains(responses[2], "headers", "Casement-Response: ok")) << responses[2]["headers"];
    EXPECT_EQ(responses[2]["body"], "\"" QUILLET_VERSION "\"");
}

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (argc > 1) {
        std::string program = argv[1];
        if (!program.empty() && program[0] == '/')
            program = "Z:" + program;
        for (auto& c : program) {
            if (c == '/')
                c = '\\';
        }
        int length = MultiByteToWideChar(CP_UTF8, 0, program.c_str(), -1, nullptr, 0);
        g_program.resize(static_cast<size_t>(length));
        MultiByteToWideChar(CP_UTF8, 0, program.c_str(), -1, g_program.data(), length);
        g_program.resize(static_cast<size_t>(length - 1));
    }
    return RUN_ALL_TESTS();
}
