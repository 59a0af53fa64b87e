// Measures a page's round trip through the real web view: a bridge call of
// the shell ("plugin:app|version") against a bare custom-scheme request of
// the same shape answered with no shell logic, in alternating runs, and
// prints the medians and the median ratio.
#include "../../tests/e2e/program.h"
#include "../../tests/e2e/test_server.h"

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <vector>

using namespace casement::e2e;

namespace {

constexpr int warmup = 50;
constexpr int batches = 30;
constexpr int batch_size = 40;

// Runs `call` (a function returning a promise) in sequence, in batches, and
// reports each batch's mean time per call: the page's clock is too coarse
// (about a millisecond) to time single calls.
std::string timing_page(std::string const& call)
{
    return "<!doctype html><meta charset=utf-8><script>\n"
           "const call = "
        + call
        + ";\n"
          "(async () => {\n"
          "  for (let i = 0; i < "
        + std::to_string(warmup)
        + "; ++i) await call();\n"
          "  const times = [];\n"
          "  for (let b = 0; b < "
        + std::to_string(batches)
        + "; ++b) {\n"
          "    const start = performance.now();\n"
          "    for (let i = 0; i < "
        + std::to_string(batch_size)
        + "; ++i) await call();\n"
          "    times.push((performance.now() - start) / "
        + std::to_string(batch_size)
        + ");\n"
          "  }\n"
          "  fetch('/report', { method: 'POST', body: JSON.stringify(times) });\n"
          "})().catch((e) => fetch('/report', { method: 'POST', body: JSON.stringify(String(e)) }));\n"
          "</script>";
}

double median_of(Report const& report)
{
    auto times = nlohmann::json::parse(report.body, nullptr, false);
    if (!times.is_array() || times.empty()) {
        std::fprintf(stderr, "page failed: %s\n", report.body.c_str());
        return -1;
    }
    std::vector<double> values = times.get<std::vector<double>>();
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Serves `page`, starts `program` on it and waits for the page's timings.
std::optional<double> measure(
    TestServer& server, std::string const& program, std::vector<std::string> const& arguments, std::string const& page)
{
    server.page("/", page);
    Program running(program, {}, arguments);
    auto report = server.wait_report(std::chrono::seconds(120));
    if (!report)
        return std::nullopt;
    return median_of(*report);
}

} // namespace

// An argument replaces the shell's call (a JavaScript function returning a
// promise), to time parts of the bridge against the same floor.
int main(int argc, char** argv)
{
    TestServer server(CASEMENT_E2E_PORT);
    // The same request the bridge sends: a POST with JSON and four headers.
    std::string raw_call = "() => fetch('ipc://localhost/' + encodeURIComponent('plugin:app|version'), { method: 'POST', body: '{}', "
                           "headers: { 'Content-Type': 'application/json', 'Casement-Callback': '1', 'Casement-Error': '2', "
                           "'Casement-Invoke-Key': 'aaaaaaaaaaaaaaaaaaaa' } }).then((r) => r.json())";
    std::string bridge_call = argc > 1 ? argv[1] : "() => window.__CASEMENT_INTERNALS__.invoke('plugin:app|version')";

    // The two programs take turns, so that a drift in the machine's speed
    // falls on both alike; the ratio is taken pair by pair.
    constexpr int rounds = 5;
    std::string address = "http://127.0.0.1:" + std::to_string(CASEMENT_E2E_PORT) + "/";
    std::vector<double> raws, shells, ratios;
    for (int round = 0; round < rounds; ++round) {
        auto raw = measure(server, CASEMENT_RAW_SCHEME_PROGRAM, { address }, timing_page(raw_call));
        auto shell = measure(server, CASEMENT_E2E_PROGRAM, {}, timing_page(bridge_call));
        if (!raw || *raw <= 0 || !shell || *shell <= 0) {
            std::fprintf(stderr, "measurement failed\n");
            return 1;
        }
        raws.push_back(*raw);
        shells.push_back(*shell);
        ratios.push_back(*shell / *raw);
        std::printf("round %d: raw custom scheme %.1f us, shell bridge call %.1f us, ratio %.2f\n", round + 1, *raw * 1000, *shell * 1000,
            *shell / *raw);
    }
    auto middle = [](std::vector<double> values) {
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    };
    std::printf("round trip, medians over %d rounds of %d batches of %d calls: raw %.1f us, shell %.1f us, ratio %.2f\n", rounds, batches,
        batch_size, middle(raws) * 1000, middle(shells) * 1000, middle(ratios));
    return 0;
}
