#include "e2e_fixture.h"

#include <atomic>
#include <fstream>
#include <iostream>
#include <mutex>
#include <set>

namespace casement::e2e {

namespace {

// One page drives the bridge hard while the test watches the program's
// memory between the rounds. The page waits at each checkpoint until the
// test has taken its reading (it polls "/go?<checkpoint>"), so a reading
// never overlaps a round.
std::string const load_helpers = R"js(
const checkpoint = async (name, value) => {
  await report({ checkpoint: name, value });
  while ((await (await fetch('/go?' + name)).text()) !== 'go')
    await new Promise((resolve) => setTimeout(resolve, 20));
};
// `count` calls in flight at once, each with its own argument; counts the
// answers that are exactly what was asked for. A round that has not been
// fully answered after 90 s reports what it has (a lost call shows as a
// missing answer, not as a hung test).
const concurrentCalls = async (count) => {
  const started = performance.now();
  let answered = 0, right = 0;
  const wrong = [];
  const calls = Array.from({ length: count }, (_, i) =>
    call('plugin:path|basename', { path: '/load/' + i + '.txt' }).then((answer) => {
      ++answered;
      if (answer.ok === i + '.txt') ++right;
      else if (wrong.length < 3) wrong.push({ i, answer });
    }));
  await within(Promise.all(calls), 90000);
  return { calls: count, answered, right, firstWrong: wrong, ms: Math.round(performance.now() - started) };
};
const listenCycles = async (cycles) => {
  const started = performance.now();
  let delivered = 0;
  for (let i = 0; i < cycles; ++i) {
    const handler = bridge.transformCallback(() => ++delivered);
    const id = await bridge.invoke('plugin:event|listen', { event: 'load-cycle', target: { kind: 'Any' }, handler });
    await bridge.invoke('plugin:event|unlisten', { event: 'load-cycle', eventId: id });
    bridge.unregisterCallback(handler);
  }
  // Every listener is gone: an emission reaches only a fresh one.
  let fresh = 0;
  const handler = bridge.transformCallback(() => ++fresh);
  await bridge.invoke('plugin:event|listen', { event: 'load-cycle', target: { kind: 'Any' }, handler });
  await bridge.invoke('plugin:event|emit', { event: 'load-cycle', payload: null });
  for (let i = 0; i < 100 && fresh === 0; ++i)
    await new Promise((resolve) => setTimeout(resolve, 20));
  return { cycles, delivered, fresh, ms: Math.round(performance.now() - started) };
};
)js";

struct Memory {
    size_t resident_kib { 0 };
    size_t peak_kib { 0 };
};

// The program's resident and peak resident set sizes (the web view's own
// processes are not counted).
Memory memory_of(pid_t pid)
{
    Memory memory;
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with("VmRSS:"))
            memory.resident_kib = std::stoul(line.substr(6));
        else if (line.starts_with("VmHWM:"))
            memory.peak_kib = std::stoul(line.substr(6));
    }
    return memory;
}

class LoadEndToEnd : public ProbeEndToEnd {
protected:
    void SetUp() override
    {
        ProbeEndToEnd::SetUp();
        m_server.route("/go", [released = m_released](HttpRequest const& request) {
            auto name = request.target.substr(request.target.find('?') + 1);
            std::lock_guard lock(released->mutex);
            return HttpResponse { .content_type = "text/plain", .body = released->names.contains(name) ? "go" : "wait" };
        });
    }

    // Waits for the page's checkpoint, reads the program's memory, lets the
    // page go on.
    std::pair<nlohmann::json, Memory> at_checkpoint(std::string const& name)
    {
        auto seen = wait_report_json(std::chrono::seconds(120));
        EXPECT_EQ(seen.value("checkpoint", ""), name) << seen.dump();
        auto memory = memory_of(m_program->pid());
        std::cout << "[ load ] " << name << ": " << seen.value("value", nlohmann::json()).dump() << ", resident "
                  << memory.resident_kib / 1024 << " MiB, peak " << memory.peak_kib / 1024 << " MiB" << std::endl;
        std::lock_guard lock(m_released->mutex);
        m_released->names.insert(name);
        return { seen.value("value", nlohmann::json()), memory };
    }

    // AddressSanitizer keeps freed memory in a quarantine (256 MiB by
    // default) before reusing it; a small one lets a growing footprint show.
    static std::map<std::string, std::string> small_quarantine()
    {
        return { { "ASAN_OPTIONS", "detect_leaks=0:abort_on_error=1:quarantine_size_mb=16" } };
    }

    // Checkpoints (names without spaces) the page may pass; shared with the
    // server's route, which may still answer while the fixture is torn down.
    struct Released {
        std::mutex mutex;
        std::set<std::string> names;
    };
    std::shared_ptr<Released> m_released = std::make_shared<Released>();
};

void expect_all_answered(nlohmann::json const& round, int count)
{
    ASSERT_TRUE(round.is_object()) << round.dump();
    EXPECT_EQ(round["calls"], count) << round.dump();
    EXPECT_EQ(round["answered"], count) << round.dump();
    EXPECT_EQ(round["right"], count) << round.dump();
}

void expect_no_listener_left(nlohmann::json const& round, int cycles)
{
    ASSERT_TRUE(round.is_object()) << round.dump();
    EXPECT_EQ(round["cycles"], cycles) << round.dump();
    EXPECT_EQ(round["delivered"], 0) << round.dump();
    EXPECT_EQ(round["fresh"], 1) << round.dump();
}

// 10,000 calls in flight at once are each answered with their own result;
// 1,000 listen/unlisten cycles leave no listener behind; and the program's
// memory after a second 1,000 cycles is within a generous bound of what it
// was after the first, so nothing grows per listener.
TEST_F(LoadEndToEnd, ConcurrentCallsAndListenCyclesStayBounded)
{
    constexpr int calls = 10'000;
    constexpr int cycles = 1'000;
    constexpr size_t growth_ceiling_mib = 96;
    m_server.page("/",
        probe_page(load_helpers + R"js(
await checkpoint('started', null);
await checkpoint('first-calls', await concurrentCalls()js"
            + std::to_string(calls) + R"js());
await checkpoint('first-cycles', await listenCycles()js"
            + std::to_string(cycles) + R"js());
await checkpoint('second-cycles', await listenCycles()js"
            + std::to_string(cycles) + R"js());)js"));
    m_program.emplace(CASEMENT_E2E_PROGRAM, small_quarantine());

    auto [started, at_start] = at_checkpoint("started");
    auto [first_calls, after_first_calls] = at_checkpoint("first-calls");
    expect_all_answered(first_calls, calls);
    auto [first_cycles, after_first_cycles] = at_checkpoint("first-cycles");
    expect_no_listener_left(first_cycles, cycles);
    auto [second_cycles, at_end] = at_checkpoint("second-cycles");
    expect_no_listener_left(second_cycles, cycles);

    // The first round sets the working size; the second must not add to it
    // more than the ceiling.
    EXPECT_LT(at_end.resident_kib, after_first_cycles.resident_kib + growth_ceiling_mib * 1024)
        << "resident " << after_first_cycles.resident_kib / 1024 << " MiB after the first round, " << at_end.resident_kib / 1024
        << " MiB after the second";
    RecordProperty("peak_resident_mib", std::to_string(at_end.peak_kib / 1024));
    RecordProperty("start_resident_mib", std::to_string(at_start.resident_kib / 1024));
}

} // namespace

} // namespace casement::e2e
