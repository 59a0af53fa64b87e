// The shell against its bare twins, in the real web view engine: each figure
// is measured on the shell (the e2e build of the program, serving pages from
// a loopback server) and on a bare WebKitGTK window with one custom scheme
// that answers at once (raw_scheme_page), taking turns so that a drift in the
// machine's speed falls on both alike. Some figures have a third
// contestant, the peer library webview/webview (bench/peer/webview_peer.cpp),
// measured in the same turns when the build has it. Prints one JSON object a
// line per figure and round: {"figure", "round", "shell", "bare"}, plus
// "peer" for those figures.
// A figure whose measurement fails in a round prints no line for it; the
// rest go on, and the exit code is 1.
// Usage: bench_report [ROUNDS [FIGURE...]] (every figure when none is named)
#include "../../tests/e2e/program.h"
#include "../../tests/e2e/test_server.h"

#include <algorithm>
#include <cstdio>
#include <dirent.h>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <thread>

using namespace casement::e2e;

namespace {

// A page that runs `body` (the body of an async function returning a
// number) and posts the number to the server.
std::string measuring_page(std::string const& body)
{
    return "<!doctype html><meta charset=utf-8><script>\nconst firstScript = performance.now();\n(async () => {\n" + body
        + "\n})().then((value) => fetch('/report', { method: 'POST', body: JSON.stringify(value) }),\n"
          "  (error) => fetch('/report', { method: 'POST', body: JSON.stringify('error: ' + error) }));\n</script>";
}

// The same request the bridge sends: a POST with JSON and four headers.
std::string const bare_call = "() => fetch('ipc://localhost/' + encodeURIComponent('plugin:app|version'), { method: 'POST', body: '{}', "
                              "headers: { 'Content-Type': 'application/json', 'Casement-Callback': '1', 'Casement-Error': '2', "
                              "'Casement-Invoke-Key': 'aaaaaaaaaaaaaaaaaaaa' } }).then((r) => r.json())";
std::string const shell_call = "() => window.__CASEMENT_INTERNALS__.invoke('plugin:app|version')";
// The peer's bound function with the same answer.
std::string const peer_call = "() => window.appVersion()";

// Candidate carriers, measured in the bare window against its custom scheme:
// a script message whose reply comes back as a promise, posted straight to a
// page-world handler, or through the isolated-world relay a bridge would need
// (raw_scheme_page.cpp says why).
std::string const direct_reply_call = "() => window.webkit.messageHandlers.bareReply.postMessage('{}').then((text) => JSON.parse(text))";
std::string const relayed_reply_call = "(() => {\n"
                                       "  const pending = new Map(); let next = 0;\n"
                                       "  window.addEventListener('bench-answer', (event) => {\n"
                                       "    const [id, reply] = event.detail; const resolve = pending.get(id);\n"
                                       "    pending.delete(id); resolve(JSON.parse(reply));\n"
                                       "  });\n"
                                       "  return () => new Promise((resolve) => {\n"
                                       "    const id = ++next; pending.set(id, resolve);\n"
                                       "    window.dispatchEvent(new CustomEvent('bench-call', { detail: [id, '{}'] }));\n"
                                       "  });\n"
                                       "})()";

// Microseconds per call, sequential calls in batches (the page's clock is
// too coarse for one call): the median batch.
std::string round_trip(std::string const& call)
{
    return "const call = " + call
        + ";\n"
          "for (let i = 0; i < 50; ++i) await call();\n"
          "const times = [];\n"
          "for (let b = 0; b < 30; ++b) {\n"
          "  const start = performance.now();\n"
          "  for (let i = 0; i < 40; ++i) await call();\n"
          "  times.push((performance.now() - start) / 40 * 1000);\n"
          "}\n"
          "times.sort((a, b) => a - b);\n"
          "return times[15];";
}

// Milliseconds for 10,000 calls made at once, all of them answered.
std::string concurrent(std::string const& call)
{
    return "const call = " + call
        + ";\n"
          "await call();\n"
          "const start = performance.now();\n"
          "const calls = [];\n"
          "for (let i = 0; i < 10000; ++i) calls.push(call());\n"
          "const answers = await Promise.all(calls);\n"
          "const elapsed = performance.now() - start;\n"
          "if (answers.length !== 10000 || answers.some((answer) => answer !== '1.0.0')) throw new Error('a call was lost');\n"
          "return elapsed;";
}

// Megabytes per second of a binary result of `bytes` bytes, read `reads`
// times one after the other (each one checked for its length).
std::string throughput(std::string const& setup, std::string const& read, size_t bytes, int reads)
{
    auto const count = std::to_string(bytes);
    return setup + "\nconst read = " + read
        + ";\n"
          "await read(); await read();\n"
          "const start = performance.now();\n"
          "for (let i = 0; i < "
        + std::to_string(reads)
        + "; ++i) {\n"
          "  const data = await read();\n"
          "  if (!(data instanceof ArrayBuffer) || data.byteLength !== "
        + count
        + ") throw new Error('a read gave ' + (data && data.byteLength) + ' bytes');\n"
          "}\n"
          "return "
        + std::to_string(reads) + " * " + count + " / ((performance.now() - start) / 1000) / 1e6;";
}

// Through the shell, the bytes are an image's pixels (the image is made once,
// before the clock starts), the binary answer of a call. On this edition
// that is the one way bytes reach a page: no command streams bytes through a
// page channel, and a parked payload is fetched with just such an answer.
std::string shell_binary_result(int width, int height)
{
    auto const w = std::to_string(width);
    auto const h = std::to_string(height);
    return throughput("const bridge = window.__CASEMENT_INTERNALS__;\n"
                      "const rid = await bridge.invoke('plugin:image|new', { rgba: new Array("
            + w + " * " + h + " * 4).fill(0), width: " + w + ", height: " + h + " });",
        "() => bridge.invoke('plugin:image|rgba', { rid })", static_cast<size_t>(width) * height * 4, 8);
}

// The same bytes as one bare custom-scheme response.
std::string bare_binary_result(int width, int height)
{
    size_t bytes = static_cast<size_t>(width) * height * 4;
    return throughput(
        "", "() => fetch('ipc://localhost/bytes/" + std::to_string(bytes) + "').then((response) => response.arrayBuffer())", bytes, 8);
}

// Candidate byte carriers, in the bare window: a script message's reply
// (raw_scheme_page.cpp's byte carriers) that carries `bytes` bytes as text,
// `form` "base64" or "latin1" (one code unit a byte), straight from the
// page's world ("direct") or through the isolated-world relay ("relayed"),
// turned into an ArrayBuffer by the page (or, with `relay_decodes`, by the
// relay, whose ArrayBuffer the page gets as a copy of its own). The reply
// cannot carry the bytes as bytes: an ArrayBuffer comes as an empty object,
// a typed array as a plain object with one member a byte. The first read's
// bytes are checked before the clock starts.
std::string reply_binary_result(std::string const& form, bool relayed, bool relay_decodes, size_t bytes)
{
    auto const message = "'" + form + " " + std::to_string(bytes) + "'";
    std::string setup = "const decode = {\n"
                        "  base64: (text) => Uint8Array.fromBase64(text).buffer,\n"
                        "  latin1: (text) => { const bytes = new Uint8Array(text.length);\n"
                        "    for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);\n"
                        "    return bytes.buffer; },\n"
                        "}['"
        + form + "'];\n";
    if (relayed) {
        setup += "const pending = new Map(); let next = 0;\n"
                 "window.addEventListener('bench-bytes-answer', (event) => {\n"
                 "  const [id, reply] = event.detail; const resolve = pending.get(id); pending.delete(id); resolve(reply);\n"
                 "});\n"
                 "const post = (text) => new Promise((resolve) => { const id = ++next; pending.set(id, resolve);\n"
                 "  window.dispatchEvent(new CustomEvent('bench-bytes', { detail: [id, text, "
            + std::string(relay_decodes ? "'decode'" : "''") + "] })); });\n";
    } else {
        setup += "const post = (text) => window.webkit.messageHandlers.bareBytes.postMessage(text);\n";
    }
    std::string read = relay_decodes ? "() => post(" + message + ").then((reply) => reply[1])"
                                     : "() => post(" + message + ").then((reply) => decode(reply[1]))";
    setup += "{\n  const first = new Uint8Array(await (" + read
        + ")());\n"
          "  for (let i = 0; i < first.length; ++i)\n"
          "    if (first[i] !== ((i * 7 + 1) & 255)) throw new Error('byte ' + i + ' is ' + first[i]);\n"
          "}";
    return throughput(setup, read, bytes, bytes > (size_t { 1 } << 20) ? 4 : 8);
}

// Events per second from the page to its own listener, 10,000 emitted at
// once: through the shell's event commands, or the page's own postMessage.
// Each event must arrive once and in the order it was emitted.
std::string events_in_flight(std::string const& listen, std::string const& emit)
{
    return "let seen = 0; let done; let fault = null;\n"
           "const finished = new Promise((resolve) => { done = resolve; });\n"
           "const take = (value) => { if (value !== seen && fault === null) fault = 'event ' + value + ' came as number ' + seen;\n"
           "  if (++seen === 10000) done(); };\n"
        + listen
        + "\nconst start = performance.now();\n"
          "for (let i = 0; i < 10000; ++i) "
        + emit
        + ";\n"
          "await finished;\n"
          "const elapsed = performance.now() - start;\n"
          "await new Promise((resolve) => setTimeout(resolve, 50));\n"
          "if (fault !== null || seen !== 10000) throw new Error(fault || seen + ' events arrived');\n"
          "return 10000 / (elapsed / 1000);";
}
std::string const shell_events = events_in_flight(
    "const events = window.__CASEMENT__.event;\nawait events.listen('bench', (event) => take(event.payload));", "events.emit('bench', i)");
std::string const bare_events
    = events_in_flight("window.addEventListener('message', (event) => take(event.data));", "window.postMessage(i, '*')");
// The peer's listener is registered natively and each emit is a bound call
// whose native side evaluates the delivery script (webview_peer.cpp).
std::string const peer_events
    = events_in_flight("await window.peerEvents.listen('bench', (event) => take(event.payload));", "window.emit('bench', i)");

// Milliseconds for one event to reach `listeners` listeners of the page:
// 50 emits one after the other, each awaited until every listener has it
// (the page's clock is too coarse for one), after 10 unclocked ones.
std::string fan_out(int listeners)
{
    auto const count = std::to_string(listeners);
    return "const events = window.__CASEMENT__.event;\n"
           "let seen = 0; let done = null;\n"
           "const listening = [];\n"
           "for (let i = 0; i < "
        + count + "; ++i) listening.push(events.listen('fan', () => { if (++seen === " + count
        + ") done(); }));\n"
          "await Promise.all(listening);\n"
          "const once = async (round) => {\n"
          "  seen = 0;\n"
          "  const arrived = new Promise((resolve) => { done = resolve; });\n"
          "  events.emit('fan', round);\n"
          "  await arrived;\n"
          "};\n"
          "for (let round = 0; round < 10; ++round) await once(round);\n"
          "const start = performance.now();\n"
          "for (let round = 0; round < 50; ++round) await once(round);\n"
          "return (performance.now() - start) / 50;";
}

// Milliseconds from the document's start to its first own script: the
// shell's start-up scripts run in between.
std::string const first_script = "return firstScript;";

struct Measured {
    double value { -1 };
    double launch_ms { -1 };
    double rss_kib { -1 };
    double rss_with_engine_kib { -1 };
};

long rss_kib_of(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    }
    return 0;
}

// The process and every process below it (the engine's web and network
// processes are children of the program).
std::set<pid_t> process_tree(pid_t root)
{
    std::set<pid_t> tree { root };
    bool grew = true;
    while (grew) {
        grew = false;
        DIR* proc = opendir("/proc");
        while (dirent* entry = proc ? readdir(proc) : nullptr) {
            pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
            if (pid <= 0 || tree.count(pid))
                continue;
            std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
            std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
            auto close = text.rfind(')');
            if (close == std::string::npos)
                continue;
            std::istringstream rest(text.substr(close + 2));
            char state;
            pid_t parent = 0;
            rest >> state >> parent;
            if (tree.count(parent)) {
                tree.insert(pid);
                grew = true;
            }
        }
        if (proc)
            closedir(proc);
    }
    return tree;
}

enum class Contestant { bare, shell, peer };

char const* name_of(Contestant contestant)
{
    switch (contestant) {
    case Contestant::bare:
        return "bare";
    case Contestant::shell:
        return "shell";
    case Contestant::peer:
        return "peer";
    }
    return "?";
}

std::optional<Measured> measure(TestServer& server, Contestant contestant, std::string const& page)
{
    server.page("/", page);
    std::string address = "http://127.0.0.1:" + std::to_string(CASEMENT_E2E_PORT) + "/";
    std::string program = CASEMENT_RAW_SCHEME_PROGRAM;
    if (contestant == Contestant::shell)
        program = CASEMENT_E2E_PROGRAM;
#ifdef CASEMENT_PEER_PROGRAM
    if (contestant == Contestant::peer)
        program = CASEMENT_PEER_PROGRAM;
#endif
    Program running(program, {}, contestant == Contestant::shell ? std::vector<std::string> {} : std::vector<std::string> { address });
    auto report = server.wait_report(std::chrono::seconds(180));
    if (!report)
        return std::nullopt;
    auto value = nlohmann::json::parse(report->body, nullptr, false);
    if (!value.is_number()) {
        std::fprintf(stderr, "%s page failed: %s\n", name_of(contestant), report->body.c_str());
        return std::nullopt;
    }
    Measured measured;
    measured.value = value.get<double>();
    measured.launch_ms = std::chrono::duration<double, std::milli>(report->received - running.started()).count();
    // Settled memory: what the process holds once its page has loaded.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    measured.rss_kib = static_cast<double>(rss_kib_of(running.pid()));
    double all = 0;
    for (pid_t pid : process_tree(running.pid()))
        all += static_cast<double>(rss_kib_of(pid));
    measured.rss_with_engine_kib = all;
    return measured;
}

void print(char const* figure, int round, double shell, double bare, std::optional<double> peer = {})
{
    nlohmann::json line { { "figure", figure }, { "round", round }, { "shell", shell }, { "bare", bare } };
    if (peer)
        line["peer"] = *peer;
    std::printf("%s\n", line.dump().c_str());
    std::fflush(stdout);
}

// Whether this build has the peer to measure.
constexpr bool has_peer()
{
#ifdef CASEMENT_PEER_PROGRAM
    return true;
#else
    return false;
#endif
}

} // namespace

int main(int argc, char** argv)
{
    int rounds = argc > 1 ? std::atoi(argv[1]) : 3;
    bool failed = false;
    TestServer server(CASEMENT_E2E_PORT);
    struct Figure {
        char const* name;
        std::string shell_page;
        std::string bare_page;
        // The "shell" page runs in the bare window too: a candidate measured
        // against the bare custom scheme.
        bool candidate { false };
        // Both pages run in the shell: one of its figures against another.
        bool both_in_shell { false };
        // The same measurement through the peer's binding; none when empty.
        std::string peer_page {};
    };
    std::vector<Figure> figures {
        // Against the engine's fastest carrier: a script message with reply
        // through an isolated-world relay, the form the shell must use.
        { "round_trip_us", measuring_page(round_trip(shell_call)), measuring_page(round_trip(relayed_reply_call)), false, false,
            measuring_page(round_trip(peer_call)) },
        { "concurrent_10000_ms", measuring_page(concurrent(shell_call)), measuring_page(concurrent(relayed_reply_call)), false, false,
            measuring_page(concurrent(peer_call)) },
        { "events_per_s", measuring_page(shell_events), measuring_page(bare_events), false, false, measuring_page(peer_events) },
        { "event_to_1000_listeners_ms", measuring_page(fan_out(1000)), measuring_page(fan_out(1)), false, true },
        { "first_script_ms", measuring_page(first_script), measuring_page(first_script) },
        { "binary_1mib_mb_per_s", measuring_page(shell_binary_result(512, 512)), measuring_page(bare_binary_result(512, 512)) },
        // 15.9 MiB: the largest image whose pixels, written as a JSON array of
        // zeros ("0," a byte), still fit a 32 MiB request.
        { "binary_16mib_mb_per_s", measuring_page(shell_binary_result(2048, 2040)), measuring_page(bare_binary_result(2048, 2040)) },
        { "reply_base64_direct_1mib_mb_per_s", measuring_page(reply_binary_result("base64", false, false, 1048576)),
            measuring_page(bare_binary_result(512, 512)), true },
        { "reply_base64_direct_16mib_mb_per_s", measuring_page(reply_binary_result("base64", false, false, 16711680)),
            measuring_page(bare_binary_result(2048, 2040)), true },
        { "reply_base64_relayed_1mib_mb_per_s", measuring_page(reply_binary_result("base64", true, false, 1048576)),
            measuring_page(bare_binary_result(512, 512)), true },
        { "reply_base64_relayed_16mib_mb_per_s", measuring_page(reply_binary_result("base64", true, false, 16711680)),
            measuring_page(bare_binary_result(2048, 2040)), true },
        { "reply_base64_relay_decodes_16mib_mb_per_s", measuring_page(reply_binary_result("base64", true, true, 16711680)),
            measuring_page(bare_binary_result(2048, 2040)), true },
        { "reply_latin1_relayed_1mib_mb_per_s", measuring_page(reply_binary_result("latin1", true, false, 1048576)),
            measuring_page(bare_binary_result(512, 512)), true },
        { "reply_latin1_relayed_16mib_mb_per_s", measuring_page(reply_binary_result("latin1", true, false, 16711680)),
            measuring_page(bare_binary_result(2048, 2040)), true },
        { "reply_direct_round_trip_us", measuring_page(round_trip(direct_reply_call)), measuring_page(round_trip(bare_call)), true },
        { "reply_relayed_round_trip_us", measuring_page(round_trip(relayed_reply_call)), measuring_page(round_trip(bare_call)), true },
        { "reply_relayed_concurrent_10000_ms", measuring_page(concurrent(relayed_reply_call)), measuring_page(concurrent(bare_call)),
            true },
    };
    std::set<std::string> const chosen(argv + std::min(argc, 2), argv + argc);
    for (int round = 1; round <= rounds; ++round) {
        for (auto const& figure : figures) {
            if (!chosen.empty() && !chosen.contains(figure.name))
                continue;
            auto bare = measure(server, figure.both_in_shell ? Contestant::shell : Contestant::bare, figure.bare_page);
            auto shell = measure(server, figure.candidate ? Contestant::bare : Contestant::shell, figure.shell_page);
            bool const with_peer = has_peer() && !figure.peer_page.empty();
            auto peer = with_peer ? measure(server, Contestant::peer, figure.peer_page) : std::nullopt;
            if (!bare || !shell || (with_peer && !peer)) {
                // What did come through still goes to the error output, and
                // the other figures go on.
                std::fprintf(stderr, "%s: measurement failed (bare %g, shell %g%s)\n", figure.name, bare ? bare->value : -1,
                    shell ? shell->value : -1, with_peer ? (", peer " + std::to_string(peer ? peer->value : -1)).c_str() : "");
                failed = true;
                continue;
            }
            print(figure.name, round, shell->value, bare->value, peer ? std::optional(peer->value) : std::nullopt);
            // The load-only page also gives the start and memory figures.
            if (std::string(figure.name) == "first_script_ms") {
                print("launch_to_loaded_ms", round, shell->launch_ms, bare->launch_ms);
                print("rss_kib", round, shell->rss_kib, bare->rss_kib);
                print("rss_with_engine_kib", round, shell->rss_with_engine_kib, bare->rss_with_engine_kib);
            }
        }
    }
    return failed ? 1 : 0;
}
