// Where the shell's time from document start to the page's first script goes
// (bench_report's first_script_ms): the bare window (raw_scheme_page), then
// its twin startup_window with the shell's start-up work added one piece at a
// time (the relay and message endpoint, then start-up script groups 1 to 6
// as the main window of the e2e build gets them, then the shell's web
// context and view set-up), and the shell itself, each launched anew for
// every load, taking turns. Prints the median of each variant and its step
// from the one before.
// Usage: startup_shares [ROUNDS]
#include "../../tests/e2e/program.h"
#include "../../tests/e2e/test_server.h"
#include "bridge/modules/event/event_module.h"
#include "bridge/scripts/module_page_scripts.h"
#include "bridge/scripts/startup_script_parts.h"
#include "bridge/scripts/startup_scripts.h"
#include "bridge/transport/invocation_key.h"
#include "context/page_api_scripts.h"
#include "context/scripts/endpoint_scripts.h"
#include "page/embedded_page_scripts.h"
#include "page/wire_format.h"
#include "platform/platform.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>

using namespace casement;
using namespace casement::e2e;

namespace {

// One row of the final table. The flags pick the program to launch, setup is the JSON its twin
// window reads, and the vectors gain one entry per round. For a marked variant, steps must name
// one more entry than setup has mark scripts, because main adds the page's own first-script time
// as the last mark.
struct Variant {
    std::string name;
    bool shell { false };
    bool bare { false };
    nlohmann::json setup = nlohmann::json::object();
    bool fresh_data_folder { false };
    std::vector<double> times {};
    std::vector<double> launch_ms {};
    // Marked variants: the page world's clock after each step, as a mark
    // script between the steps reads it.
    std::vector<std::string> steps {};
    // One inner vector a round, parallel to steps, holding clock readings since the document's
    // start rather than step lengths.
    std::vector<std::vector<double>> marks {};
};

// The braces build a JSON object, since each inner pair starts with a string key.
nlohmann::json page_script(std::string text)
{
    return { { "world", "" }, { "text", std::move(text) } };
}

// The first mark to run creates the array and later ones append to it, so the scripts' order alone
// says which step a reading belongs to.
nlohmann::json const mark_script = page_script("(self.__startupMarks || (self.__startupMarks = [])).push(performance.now())");

// Builds the variants in the order they are launched and printed. Any TRY that fails ends the
// whole run, since main exits on the error.
ErrorOr<std::vector<Variant>> variants()
{
    std::array<uint8_t, 16> key_bytes {};
    // The builder and the relay script below both get the text of this one key.
    auto key = InvocationKey::from_bytes(key_bytes);
    auto builder = TRY(StartupScriptBuilder::create(key.text_for_page_script(), { .os_name = "linux", .call_replies = true }));
    // These four module scripts are what group 5 counts below, so adding or removing one means
    // changing that count too.
    builder.add_module_script(page_scripts::opener_link_click());
    builder.add_module_script(TRY(build_path_module_script("/", ":")));
    builder.add_module_script(event_module_page_script());
    builder.add_module_script(TRY(build_drag_region_script("linux")));
    auto page_api = TRY(build_page_api_scripts());
    for (auto const& script : page_api)
        builder.add_page_api_script(script);
    // The groups slice this list by position: with three page API scripts, group 5 takes indexes 4
    // to 7 and group 6 takes 8 to 10. The counts must add up to the list's size, or scripts are
    // left out or read past the end.
    auto list = TRY(builder.build_for_web_view({ .window_label = "main", .web_view_label = "main" }));
    // The list's groups: 1, 2, 3, 4 one script each, then the module
    // scripts (the opener's link clicks, path, event, drag regions), then
    // the page API's.
    std::vector<std::pair<std::string, size_t>> const groups {
        { "group 1 marker and bridge", 1 },
        { "group 2 sending", 1 },
        { "group 3 labels", 1 },
        { "group 4 main init", 1 },
        { "group 5 module scripts", 4 },
        { "group 6 page API", page_api.size() },
    };

    // Three elements in each entry keep this a JSON array of arrays; pairs that start with a
    // string would turn into an object.
    nlohmann::json const handlers = { { std::string(wire::relay_message_handler), std::string(wire::relay_world), false },
        { std::string(wire::relay_call_handler), std::string(wire::relay_world), true } };
    nlohmann::json const relay = { { "world", std::string(wire::relay_world) },
        { "text", relay_script(key.text_for_page_script(), platform::kMaxPageMessageBytes) } };
    nlohmann::json const endpoint = page_script(relayed_message_endpoint_script(platform::kMaxPageMessageBytes));

    // Every script, with a mark ahead of the first page-world script and
    // after each group.
    Variant marked { .name = "twin window, every script, marked" };
    // The relay runs in its own world, so the first mark can follow it and still come ahead of the
    // first page-world script, the endpoint.
    marked.setup = { { "scripts", { relay, mark_script, endpoint, mark_script } }, { "message_handlers", handlers } };
    marked.steps = { "document start to the first page-world script", "relay's message endpoint" };
    nlohmann::json all = { { "scripts", { relay, endpoint } }, { "message_handlers", handlers } };
    // Runs on across the groups and is not reset between them, so each group starts where the last
    // one ended.
    size_t next = 0;
    for (auto const& [name, count] : groups) {
        for (size_t i = 0; i < count; ++i) {
            // Both variants take the same text in the same order, so they differ in the mark
            // scripts alone.
            marked.setup["scripts"].push_back(page_script(list[next].text));
            all["scripts"].push_back(page_script(list[next].text));
            ++next;
        }
        marked.setup["scripts"].push_back(mark_script);
        marked.steps.push_back(name);
    }
    // No mark script belongs to this step. Two marks around the endpoint and one after each of six
    // groups make eight, and the page's own time is the ninth, matching nine steps.
    marked.steps.push_back("last start-up script to the page's first script");

    Variant marked_twin { .name = "twin window, one mark", .setup = { { "scripts", { mark_script } } } };
    marked_twin.steps = { "document start to the first page-world script", "mark to the page's first script" };

    std::vector<Variant> result;
    result.push_back({ .name = "bare window (raw_scheme_page)", .bare = true });
    result.push_back({ .name = "twin window, nothing added" });
    result.push_back(std::move(marked_twin));
    result.push_back({ .name = "twin window, every script", .setup = all });
    result.push_back(std::move(marked));
    // The same scripts, the page world's joined into one.
    nlohmann::json joined = all;
    std::string joined_text;
    // Starts at 1 to leave out the relay, which has to stay in its own world. The newline ends a
    // trailing line comment, and the semicolon keeps a script that opens with a parenthesis from
    // being read as a call on the one before.
    for (size_t i = 1; i < all["scripts"].size(); ++i)
        joined_text += all["scripts"][i]["text"].get<std::string>() + "\n;\n";
    joined["scripts"] = { relay, page_script(joined_text) };
    result.push_back({ .name = "twin window, every script, joined", .setup = joined });
    // Set only after the earlier variants have copied the JSON, so they stay without these two
    // settings, while warm and the variants that take their set-up from it or from this point on
    // have them.
    all["shell_settings"] = true;
    all["policy_handler"] = true;
    auto warm = all;
    warm["warm_first"] = true;
    result.push_back({ .name = "twin window, every script, empty document first", .setup = warm });
    result.push_back({ .name = "+ shell settings, policies, policy handler", .setup = all });
    result.push_back({ .name = "+ persistent data folder", .setup = all, .fresh_data_folder = true });
    result.push_back({ .name = "shell (quillet-dev-e2e)", .shell = true });
    return result;
}

// Takes its own copy, so sorting leaves the caller's round order alone. An even count gives the
// upper of the two middle values: 1, 2, 3, 4 gives 3.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// The mean of the middle half: the page's clock counts whole milliseconds,
// and a busy machine adds long outliers.
double middle_mean(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    // Drops a quarter, rounded down, at each end: five values keep the middle three, eight keep
    // four, and fewer than four keep all.
    size_t const from = values.size() / 4, to = values.size() - values.size() / 4;
    double sum = 0;
    for (size_t i = from; i < to; ++i)
        sum += values[i];
    return to > from ? sum / static_cast<double>(to - from) : 0;
}

// The clock is read in the first statement, ahead of the work of building and sending the report.
// Variants without mark scripts report an empty list.
std::string const page
    = "<!doctype html><meta charset=utf-8><script>\nconst firstScript = performance.now();\n"
      "fetch('/report', { method: 'POST', body: JSON.stringify({ first: firstScript, marks: self.__startupMarks || [] }) });\n"
      "</script>";

} // namespace

int main(int argc, char** argv)
{
    int rounds = argc > 1 ? std::atoi(argv[1]) : 5;
    auto made = variants();
    if (made.is_error()) {
        std::fprintf(stderr, "%s\n", made.error().message().c_str());
        return 1;
    }
    auto list = made.release_value();
    TestServer server(CASEMENT_E2E_PORT);
    server.page("/", page);
    std::string const address = "http://127.0.0.1:" + std::to_string(CASEMENT_E2E_PORT) + "/";
    std::string const scratch = make_scratch_folder();
    // Rounds are the outer loop, so that a drift in the machine's speed spreads over all variants
    // instead of falling on one.
    for (int round = 0; round < rounds; ++round) {
        for (auto& variant : list) {
            std::string data_folder;
            if (variant.fresh_data_folder) {
                data_folder = make_scratch_folder();
                // Made anew each round and overwritten in the set-up, so no round finds data an
                // earlier one stored; a second attempt in the same round does reuse the folder.
                variant.setup["data_folder"] = data_folder;
            }
            std::string const setup_path = scratch + "/variant.json";
            // The temporary stream closes at the end of this statement, so the file is complete
            // before the program starts. Every variant overwrites the same file.
            std::ofstream(setup_path) << variant.setup.dump();
            std::optional<Report> report;
            std::chrono::steady_clock::time_point launched;
            // A launch that never reports (the machine is shared) is tried once more.
            for (int attempt = 0; attempt < 2 && !report; ++attempt) {
                Program running(variant.shell ? CASEMENT_E2E_PROGRAM
                        : variant.bare        ? CASEMENT_RAW_SCHEME_PROGRAM
                                              : CASEMENT_STARTUP_WINDOW_PROGRAM,
                    {},
                    variant.shell      ? std::vector<std::string> {}
                        : variant.bare ? std::vector<std::string> { address }
                                       : std::vector<std::string> { address, setup_path });
                report = server.wait_report(std::chrono::seconds(30));
                // Taken from the latest attempt, so a failed first wait of 30 seconds does not
                // count in the launch time.
                launched = running.started();
            }
            if (!data_folder.empty())
                remove_folder(data_folder);
            // Returning here leaves the scratch folder in place, so the set-up file named in the
            // message still exists.
            if (!report) {
                std::fprintf(stderr, "%s: no report (its set-up: %s)\n", variant.name.c_str(), setup_path.c_str());
                return 1;
            }
            // With exceptions off, malformed text parses to a discarded value, which the object
            // check below turns away.
            auto result = nlohmann::json::parse(report->body, nullptr, false);
            if (!result.is_object()) {
                std::fprintf(stderr, "%s: bad report %s\n", variant.name.c_str(), report->body.c_str());
                return 1;
            }
            variant.times.push_back(result["first"].get<double>());
            // Counts from the program's start to the report's arrival, so unlike the first-script
            // time it includes starting the process.
            variant.launch_ms.push_back(std::chrono::duration<double, std::milli>(report->received - launched).count());
            if (!variant.steps.empty()) {
                auto marks = result["marks"].get<std::vector<double>>();
                marks.push_back(variant.times.back());
                // A mark missing or made twice would shift every later reading under the wrong
                // step name, so the run stops instead.
                if (marks.size() != variant.steps.size()) {
                    std::fprintf(stderr, "%s: %zu marks\n", variant.name.c_str(), marks.size());
                    return 1;
                }
                variant.marks.push_back(marks);
            }
        }
        std::fprintf(stderr, "round %d done\n", round + 1);
    }
    remove_folder(scratch);
    std::printf("first script, ms after the document's start, %d launches each: median, mean of the middle half, [all]\n", rounds);
    for (auto const& variant : list) {
        std::printf("%-46s %6.1f %6.1f  [", variant.name.c_str(), median(variant.times), middle_mean(variant.times));
        for (double time : variant.times)
            std::printf(" %.0f", time);
        std::printf(" ]  launch to report %.0f ms\n", median(variant.launch_ms));
        for (size_t step = 0; step < variant.steps.size(); ++step) {
            std::vector<double> lengths;
            // Turns clock readings into step lengths: marks 12, 15, 20 give 12, 3, 5. The median
            // is taken for each step on its own, so the printed steps need not add up to the
            // variant's total.
            for (auto const& marks : variant.marks)
                lengths.push_back(marks[step] - (step ? marks[step - 1] : 0));
            std::printf("    %-50s %6.1f %6.1f\n", variant.steps[step].c_str(), median(lengths), middle_mean(lengths));
        }
    }
    return 0;
}
