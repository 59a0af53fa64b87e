// The program's web process dies or hangs under a page: the window brings
// the page back by itself, ends a crash loop behind the program's own
// notice, and still closes while the page spins.

#include "e2e_fixture.h"
#include "x11_capture.h"
#include "x11_input.h"

#include <atomic>
#include <csignal>
#include <dirent.h>
#include <fstream>
#include <thread>

namespace casement::e2e {

namespace {

using namespace std::chrono_literals;

// The web processes among the descendants of `pid` (WebKit names its page
// processes WebKitWebProcess, which the kernel cuts to 15 characters).
std::vector<pid_t> web_processes_of(pid_t pid)
{
    std::map<pid_t, pid_t> parents;
    std::map<pid_t, std::string> names;
    DIR* folder = opendir("/proc");
    while (dirent* entry = folder ? readdir(folder) : nullptr) {
        pid_t process = static_cast<pid_t>(std::atoi(entry->d_name));
        if (process <= 0)
            continue;
        std::ifstream stat("/proc/" + std::to_string(process) + "/stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        size_t open = text.find('('), close = text.rfind(')');
        if (open == std::string::npos || close == std::string::npos || close + 4 >= text.size())
            continue;
        names[process] = text.substr(open + 1, close - open - 1);
        parents[process] = static_cast<pid_t>(std::atoi(text.c_str() + close + 4));
    }
    if (folder)
        closedir(folder);
    std::vector<pid_t> found;
    for (auto const& [process, name] : names) {
        if (name != "WebKitWebProces")
            continue;
        for (pid_t ancestor = parents[process]; ancestor > 1; ancestor = parents.contains(ancestor) ? parents[ancestor] : 0) {
            if (ancestor == pid) {
                found.push_back(process);
                break;
            }
        }
    }
    return found;
}

// Kills the program's web processes as the kernel's out-of-memory killer or
// a crash would; the moment of the kill.
std::chrono::steady_clock::time_point kill_web_processes(pid_t program)
{
    auto processes = web_processes_of(program);
    EXPECT_FALSE(processes.empty()) << "no web process of the program";
    auto now = std::chrono::steady_clock::now();
    for (pid_t process : processes)
        kill(process, SIGKILL);
    return now;
}

// Listeners of about 628 bytes each (the entry, a 250-byte name and a
// 250-byte label): 7,500 of them hold 4.5 MiB of the web view's 8 MiB, so a
// second document's would be refused if the first one's were kept.
constexpr int kFillerListeners = 7500;

// Each load of the page is a generation of its own, numbered by the server.
// The page makes its first call and reports it at once; then it fills the
// listener table, listens for `tick` afresh and hears itself, and reports
// that, with any delivery that came for a listener it never made (an event
// queued for the previous document). Then it keeps calls in flight: ticks
// to itself, without end.
std::string const generation_body = R"js(
const first = await call('plugin:app|version');
report({ generation, first });
const stale = [];
const ticks = new Proxy(Object.create(null), {
  get(target, key) {
    if (typeof key === 'string' && !(key in target)) stale.push(key);
    return target[key];
  }
});
Object.defineProperty(window, '__internal_unstable_listeners_object_id__', { value: Object.create(null) });
Object.defineProperty(window.__internal_unstable_listeners_object_id__, 'tick', { value: ticks });
let filled = 0;
const refused = [];
for (let start = 0; start < fillers; start += 250) {
  const batch = [];
  for (let i = start; i < Math.min(fillers, start + 250); i++) {
    const tail = String(i).padStart(6, '0');
    batch.push(call('plugin:event|listen',
      { event: 'f'.repeat(244) + tail, target: { kind: 'Window', label: 'l'.repeat(244) + tail }, handler: 1 }));
  }
  for (const answer of await Promise.all(batch)) 'ok' in answer ? filled++ : refused.push(answer.error);
}
const heard = [];
const handler = bridge.transformCallback((record) => heard.push(record.payload));
await bridge.invoke('plugin:event|listen', { event: 'tick', target: { kind: 'Window', label: 'main' }, handler });
const tick = () => bridge.invoke('plugin:event|emit_to', { target: { kind: 'Window', label: 'main' }, event: 'tick', payload: { generation } });
await tick();
while (heard.length === 0) await new Promise((resolve) => setTimeout(resolve, 20));
report({ generation, filled, refused: refused.slice(0, 2), heard: heard[0], stale });
for (let i = 0; i < 16; i++) (async () => { for (;;) await tick(); })();
)js";

class EngineRecoveryEndToEnd : public ProbeEndToEnd {
protected:
    // Serves the page, numbering its loads.
    void start_generations(std::string const& body, std::map<std::string, std::string> const& environment = {})
    {
        auto loads = std::make_shared<std::atomic<int>>(0);
        m_server.route("/", [loads, body](HttpRequest const&) {
            return HttpResponse { .body = probe_page("const generation = " + std::to_string(++*loads) + ";\n" + body) };
        });
        m_program.emplace(CASEMENT_E2E_PROGRAM, environment);
    }

    // The next report, which must come from generation `generation`.
    nlohmann::json report_of(int generation, std::chrono::milliseconds timeout = startup_timeout)
    {
        auto seen = wait_report_json(timeout);
        EXPECT_TRUE(seen.is_object() && seen.value("generation", 0) == generation) << seen << "\n" << m_program->standard_error();
        return seen;
    }

    std::string fillers() const { return "const fillers = " + std::to_string(kFillerListeners) + ";\n"; }
};

// Killed three times, each time more than 30 seconds after the last (two
// deaths within a minute are reloaded; a third would end in the notice).
TEST_F(EngineRecoveryEndToEnd, AKilledPageProcessComesBackAndTheBridgeWorksInTheNewDocument)
{
    constexpr int kKills = 3;
    start_generations(fillers() + generation_body, { { "ASAN_OPTIONS", "detect_leaks=0:abort_on_error=1:quarantine_size_mb=16" } });
    ASSERT_TRUE(report_of(1).contains("first"));
    auto ready = report_of(1, 120s);
    ASSERT_EQ(ready["filled"], kFillerListeners) << ready;

    std::vector<size_t> resident;
    std::optional<std::chrono::steady_clock::time_point> last_kill;
    for (int generation = 2; generation <= kKills + 1; ++generation) {
        if (last_kill)
            std::this_thread::sleep_until(*last_kill + 31s);
        // The page keeps sixteen calls in flight and events on their way.
        std::this_thread::sleep_for(300ms);
        auto killed = kill_web_processes(m_program->pid());
        last_kill = killed;
        auto first = report_of(generation);
        ASSERT_TRUE(first.contains("first")) << first;
        EXPECT_TRUE(first["first"].contains("ok")) << first;
        auto back = std::chrono::duration_cast<std::chrono::milliseconds>(m_last_report_time - killed);
        std::cout << "[ engine recovery ] kill to the reloaded page's first answered call: " << back.count() << " ms" << std::endl;
        RecordProperty("kill_to_first_call_ms_" + std::to_string(generation - 1), static_cast<int>(back.count()));

        auto seen = report_of(generation, 120s);
        EXPECT_EQ(seen["filled"], kFillerListeners) << seen;
        EXPECT_EQ(seen["refused"], nlohmann::json::array()) << seen;
        EXPECT_EQ(seen["heard"], nlohmann::json({ { "generation", generation } })) << seen;
        EXPECT_EQ(seen["stale"], nlohmann::json::array()) << seen;
        resident.push_back(m_program->resident_kib());
        std::cout << "[ engine recovery ] resident after reload " << generation - 1 << ": " << resident.back() / 1024 << " MiB"
                  << std::endl;
    }
    // Once the first reload has shown what a document costs, more reloads
    // add nothing lasting.
    EXPECT_LT(resident.back(), resident.front() + 16 * 1024);
    auto log = m_program->standard_error();
    EXPECT_NE(log.find("Quillet Dev: window `main`: the page process ended (crashed or was killed); reloading the page"), std::string::npos)
        << log;
}

// Three deaths within a minute: the program's own notice, whose button
// brings the page back.
TEST_F(EngineRecoveryEndToEnd, ACrashLoopEndsInTheProgramsNoticeWhoseButtonReloads)
{
    start_generations("report({ generation, first: await call('plugin:app|version') });");
    ASSERT_TRUE(report_of(1).contains("first"));
    for (int generation = 2; generation <= 3; ++generation) {
        kill_web_processes(m_program->pid());
        ASSERT_TRUE(report_of(generation).contains("first"));
    }
    kill_web_processes(m_program->pid());

    // The notice: its background and its button, and no load of the page.
    auto window = m_display.wait_window(m_program->pid(), startup_timeout);
    ASSERT_TRUE(window);
    Rgb const background { 243, 239, 230 };
    Rgb const button { 47, 93, 138 };
    auto same = [](Rgb a, Rgb b) { return a.red == b.red && a.green == b.green && a.blue == b.blue; };
    std::optional<ScreenPoint> on_button;
    size_t background_pixels = 0;
    for (auto deadline = std::chrono::steady_clock::now() + 15s; std::chrono::steady_clock::now() < deadline && !on_button;) {
        std::this_thread::sleep_for(200ms);
        auto picture = capture_window(m_display.native(), window->id);
        if (!picture)
            continue;
        long x_sum = 0, y_sum = 0, count = 0;
        background_pixels = 0;
        for (int y = 0; y < picture->height; ++y) {
            for (int x = 0; x < picture->width; ++x) {
                background_pixels += same(picture->at(x, y), background);
                if (same(picture->at(x, y), button))
                    x_sum += x, y_sum += y, ++count;
            }
        }
        if (count > 200 && background_pixels > static_cast<size_t>(picture->width * picture->height / 2)) {
            on_button = ScreenPoint { static_cast<int>(x_sum / count), static_cast<int>(y_sum / count) };
            write_ppm(*picture, CASEMENT_E2E_OUTPUT_FOLDER "/page-failure-screenshot.ppm");
        }
    }
    ASSERT_TRUE(on_button) << "the failure notice was not drawn\n" << m_program->standard_error();
    EXPECT_FALSE(m_server.wait_report(1s)) << "the page loaded again without the button";
    auto log = m_program->standard_error();
    EXPECT_NE(log.find("3 times within 60 s; showing the failure notice"), std::string::npos) << log;

    auto origin = client_origin(m_display, window->id);
    ASSERT_TRUE(origin);
    click(m_display, { origin->x + on_button->x, origin->y + on_button->y });
    EXPECT_TRUE(report_of(4).contains("first"));
}

// The page hands the close to its listener, then spins. WebKit finds it
// silent once it is sent input; after the grace the program offers to wait
// or reload. Reload brings the page back (it spins again); then closing the
// window while the offer is up ends the program within the bound, the page
// still spinning.
TEST_F(EngineRecoveryEndToEnd, AHungPageCannotKeepTheWindowOpen)
{
    start_generations(R"js(
const handler = bridge.transformCallback(() => {});
await bridge.invoke('plugin:event|listen', { event: 'casement://close-requested', target: { kind: 'Window', label: 'main' }, handler });
await report({ generation, spinning: true });
for (;;) {}
)js");
    auto window = m_display.wait_window(m_program->pid(), startup_timeout);
    ASSERT_TRUE(window);
    auto origin = client_origin(m_display, window->id);
    ASSERT_TRUE(origin);
    std::optional<WindowFacts> offer;
    for (int generation = 1; generation <= 2; ++generation) {
        ASSERT_TRUE(report_of(generation).contains("spinning"));
        click(m_display, { origin->x + 100, origin->y + 100 });
        press_keys(m_display, { "a" });
        offer = m_display.wait_window_titled(m_program->pid(), "The page is not responding", 30s);
        ASSERT_TRUE(offer) << m_program->standard_error();
        if (generation == 2)
            break;
        // Its buttons share its bottom row: Wait, then Reload.
        auto on_offer = client_origin(m_display, offer->id);
        ASSERT_TRUE(on_offer);
        click(m_display, { on_offer->x + offer->width * 3 / 4, on_offer->y + offer->height - 14 });
    }

    auto asked = std::chrono::steady_clock::now();
    m_display.request_close(window->id);
    auto code = m_program->wait_exit(10s);
    auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - asked);
    ASSERT_EQ(code, 0) << m_program->standard_error();
    std::cout << "[ engine recovery ] close of a hung page to the program's exit: " << took.count() << " ms" << std::endl;
    EXPECT_LT(took, 5s);
    auto log = m_program->standard_error();
    EXPECT_NE(log.find("the user chose to reload the page that does not respond"), std::string::npos) << log;
    EXPECT_NE(log.find("the page did not take the close request within 3 s; closing the window"), std::string::npos) << log;
    EXPECT_EQ(log.find("the page process ended"), std::string::npos) << "the window's own end of the hung process is no failure\n" << log;
}

} // namespace

} // namespace casement::e2e
