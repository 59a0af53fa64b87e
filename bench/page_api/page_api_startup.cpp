// Measures what the global page API costs every page: the size of its three
// scripts, and the time a page load spends running the start-up scripts with
// and without them (group 6), in the real web view engine.
//
// The page served to a bare WebKitGTK window (raw_scheme_page) evaluates each
// variant of the main window's start-up list into fresh frames, as a page
// load does before the page's own first script, alternating the variants in
// batches (the page's clock is too coarse to time one load), and reports the
// mean time per load of every batch. Prints the medians and their difference:
// the start-up cost from document start to the global object being ready.
#include "../../tests/e2e/program.h"
#include "../../tests/e2e/test_server.h"
#include "bridge/transport/invocation_key.h"
#include "bridge/modules/event/event_module.h"
#include "bridge/scripts/module_page_scripts.h"
#include "bridge/scripts/startup_script_parts.h"
#include "bridge/scripts/startup_scripts.h"
#include "context/page_api_scripts.h"

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>

using namespace casement;
using namespace casement::e2e;

namespace {

constexpr int warmup_batches = 5;
constexpr int batches = 40;
constexpr int loads_per_batch = 20;

// The start-up list of the main window, with or without the page API.
ErrorOr<nlohmann::json> startup_list(std::vector<std::string> const& page_api)
{
    std::array<uint8_t, 16> key_bytes {};
    auto key = InvocationKey::from_bytes(key_bytes);
    auto builder = TRY(StartupScriptBuilder::create(key.text_for_page_script(), { .os_name = std::string("linux") }));
    builder.add_module_script(TRY(build_path_module_script("/", ":")));
    builder.add_module_script(event_module_page_script());
    builder.add_module_script(TRY(build_drag_region_script("linux")));
    for (auto const& script : page_api)
        builder.add_page_api_script(script);
    auto list = nlohmann::json::array();
    for (auto const& script : TRY(builder.build_for_web_view({ .window_label = "main", .web_view_label = "main" })))
        list.push_back(script.text);
    return list;
}

std::string timing_page(nlohmann::json const& variants)
{
    return "<!doctype html><meta charset=utf-8><body><script>\n"
           "const variants = "
        + variants.dump()
        + ";\n"
          "const times = { without: [], with: [] };\n"
          "const ready = [];\n"
          "function batch(name) {\n"
          "  const frames = [];\n"
          "  for (let i = 0; i < "
        + std::to_string(loads_per_batch)
        + "; ++i) {\n"
          "    const frame = document.createElement('iframe'); document.body.append(frame); frames.push(frame.contentWindow);\n"
          "    // What the web-view layer installs ahead of the list.\n"
          "    Object.defineProperty(frame.contentWindow, 'ipc', { value: Object.freeze({ postMessage() {} }) });\n"
          "  }\n"
          "  const start = performance.now();\n"
          "  for (const target of frames) for (const text of variants[name]) target.eval(text);\n"
          "  const took = (performance.now() - start) / frames.length;\n"
          "  ready.push(name === 'with' ? typeof frames[0].__CASEMENT__.log : typeof frames[0].__CASEMENT__);\n"
          "  for (const target of frames) target.frameElement.remove();\n"
          "  return took;\n"
          "}\n"
          "for (let b = 0; b < "
        + std::to_string(warmup_batches + batches)
        + "; ++b) {\n"
          "  for (const name of b % 2 ? ['with', 'without'] : ['without', 'with']) {\n"
          "    const took = batch(name);\n"
          "    if (b >= "
        + std::to_string(warmup_batches)
        + ") times[name].push(took);\n"
          "  }\n"
          "}\n"
          "fetch('/report', { method: 'POST', body: JSON.stringify({ times, ready: [...new Set(ready)] }) });\n"
          "</script>";
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main()
{
    auto page_api = build_page_api_scripts();
    if (page_api.is_error()) {
        std::fprintf(stderr, "%s\n", page_api.error().message().c_str());
        return 1;
    }
    size_t total = 0;
    char const* names[] = { "core bundle", "log module", "opener module" };
    for (size_t i = 0; i < page_api.value().size(); ++i) {
        std::printf("%s: %zu bytes\n", names[i], page_api.value()[i].size());
        total += page_api.value()[i].size();
    }
    std::printf("page API scripts (group 6): %zu bytes\n", total);

    auto without = startup_list({});
    auto with = startup_list(page_api.value());
    if (without.is_error() || with.is_error())
        return 1;
    size_t list_bytes = 0;
    for (auto const& text : without.value())
        list_bytes += text.get<std::string>().size();
    std::printf("the rest of the start-up list: %zu bytes\n", list_bytes);

    TestServer server(CASEMENT_E2E_PORT);
    server.page("/", timing_page({ { "without", without.value() }, { "with", with.value() } }));
    Program running(CASEMENT_RAW_SCHEME_PROGRAM, {}, { "http://127.0.0.1:" + std::to_string(CASEMENT_E2E_PORT) + "/" });
    auto report = server.wait_report(std::chrono::seconds(300));
    if (!report) {
        std::fprintf(stderr, "the page did not report\n");
        return 1;
    }
    auto result = nlohmann::json::parse(report->body, nullptr, false);
    if (!result.is_object() || result["ready"] != nlohmann::json({ "undefined", "object" })) {
        std::fprintf(stderr, "page failed: %s\n", report->body.c_str());
        return 1;
    }
    auto without_ms = median(result["times"]["without"].get<std::vector<double>>());
    auto with_ms = median(result["times"]["with"].get<std::vector<double>>());
    std::printf("start-up scripts per page load, medians of %d batches of %d loads: without group 6 %.0f us, with %.0f us, "
                "page API start-up cost %.0f us\n",
        batches, loads_per_batch, without_ms * 1000, with_ms * 1000, (with_ms - without_ms) * 1000);
    return 0;
}
