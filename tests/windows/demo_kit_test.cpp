// The Windows demo kit's program, unpacked from the kit with the scripted
// engine's WebView2Loader.dll put in place of Microsoft's: it starts at its
// own origin and serves the demo front end from inside itself, Self-check
// panel included, and answers that page's calls.
//
//     demo_kit_test.exe "PATH\Quillet Dev Demo.exe"

#include "scripted_engine_run.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <windows.h>

#include <string>
#include <vector>

namespace {

std::wstring g_program;

std::string const kOwnOrigin = "http://casement.localhost";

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
    auto run = run_scripted_program(g_program,
        nlohmann::json::array({
            get("/?desktop=1"),
            get("/selfcheck.js"),
            { { "request",
                { { "method", "POST" }, { "uri", "http://ipc.localhost/plugin%3Aapp%7Cversion" },
                    { "headers",
                        { { "Origin", kOwnOrigin }, { "Content-Type", "application/json" }, { "Casement-Invoke-Key", "{key}" },
                            { "Casement-Callback", "1" }, { "Casement-Error", "2" } } },
                    { "body", "{}" } } } },
            { { "close", true } },
        }));
    EXPECT_EQ(run.exit_code, 0u);

    auto navigations = run.all("navigate");
    ASSERT_EQ(navigations.size(), 1u) << nlohmann::json(navigations).dump();
    EXPECT_EQ(navigations[0]["uri"], kOwnOrigin + "/?desktop=1");

    auto responses = run.all("response");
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
    if (argc > 1)
        g_program = windows_path_argument(argv[1]);
    return RUN_ALL_TESTS();
}
