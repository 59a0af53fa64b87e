#include "e2e_fixture.h"
#include "xdnd_source.h"

#include <filesystem>
#include <fstream>
#include <thread>

namespace casement::e2e {

namespace {

// Page helpers for events through the bridge's own commands: listen(event,
// target) resolves to the listener's id and records every delivery in
// `received`, keyed by a tag.
std::string const event_helpers = R"js(
const received = {};
const listen = async (tag, event, target) => {
  received[tag] = [];
  const handler = bridge.transformCallback((record) => received[tag].push({ event: record.event, payload: record.payload }));
  return bridge.invoke('plugin:event|listen', { event, target, handler });
};
const settle = (ms = 300) => new Promise((resolve) => setTimeout(resolve, ms));
)js";

using EventEndToEnd = ProbeEndToEnd;

} // namespace

TEST_F(EventEndToEnd, ListenersReceiveWhatTheirTargetsMatch)
{
    start(event_helpers + R"js(
const ids = [
  await listen('window', 'ping', { kind: 'Window', label: 'main' }),
  await listen('webviewWindow', 'ping', { kind: 'WebviewWindow', label: 'main' }),
  await listen('anyLabel', 'ping', { kind: 'AnyLabel', label: 'main' }),
  await listen('app', 'ping', { kind: 'App' }),
  await listen('other', 'ping', { kind: 'Window', label: 'other' }),
  await listen('any', 'ping', { kind: 'Any' }),
];
await bridge.invoke('plugin:event|emit_to', { target: { kind: 'Window', label: 'main' }, event: 'ping', payload: 1 });
await bridge.invoke('plugin:event|emit_to', { target: { kind: 'AnyLabel', label: 'main' }, event: 'ping', payload: 2 });
await bridge.invoke('plugin:event|emit', { event: 'ping' });
await bridge.invoke('plugin:event|unlisten', { event: 'ping', eventId: ids[5] });
await bridge.invoke('plugin:event|emit', { event: 'ping', payload: 3 });
await settle();
const badName = await call('plugin:event|listen', { event: 'bad name', target: { kind: 'Any' }, handler: 1 });
report({ ids, received, badName });)js");
    auto seen = wait_report_json();
    ASSERT_TRUE(seen.is_object()) << seen;
    auto const& ids = seen["ids"];
    for (size_t i = 1; i < ids.size(); ++i)
        EXPECT_EQ(ids[i].get<uint32_t>(), ids[i - 1].get<uint32_t>() + 1);
    auto payloads = [&](char const* tag) {
        std::vector<nlohmann::json> values;
        for (auto const& record : seen["received"][tag]) {
            EXPECT_EQ(record["event"], "ping");
            values.push_back(record["payload"]);
        }
        return values;
    };
    using P = std::vector<nlohmann::json>;
    EXPECT_EQ(payloads("window"), (P { 1, 2, nullptr, 3 }));
    EXPECT_EQ(payloads("webviewWindow"), (P { 2, nullptr, 3 }));
    EXPECT_EQ(payloads("anyLabel"), (P { 1, 2, nullptr, 3 }));
    EXPECT_EQ(payloads("app"), (P { nullptr, 3 }));
    EXPECT_EQ(payloads("other"), (P { nullptr, 3 }));
    EXPECT_EQ(payloads("any"), (P { 1, 2, nullptr }));
    EXPECT_EQ(seen["badName"]["error"],
        "invalid args `event` for command `listen`: Event name must include only alphanumeric characters, `-`, `/`, `:` and `_`.");

    auto window = m_display.wait_window(m_program->pid(), startup_timeout);
    ASSERT_TRUE(window);
    m_display.request_close(window->id);
    EXPECT_EQ(m_program->wait_exit(exit_timeout), 0);
}

TEST_F(EventEndToEnd, AResizeReachesWindowListenersNotAnyLabelOnes)
{
    start(event_helpers + R"js(
await listen('window', 'casement://resize', { kind: 'Window', label: 'main' });
await listen('anyLabel', 'casement://resize', { kind: 'AnyLabel', label: 'main' });
report('listening');
await new Promise((resolve) => window.addEventListener('resize', resolve));
await settle();
report(received);)js");
    ASSERT_EQ(wait_report_json(), "listening");
    auto window = m_display.wait_window(m_program->pid(), startup_timeout);
    ASSERT_TRUE(window);
    m_display.resize(window->id, 1000, 700);
    auto seen = wait_report_json();
    ASSERT_TRUE(seen.is_object()) << seen;
    ASSERT_FALSE(seen["window"].empty());
    EXPECT_EQ(seen["window"].back()["payload"], nlohmann::json({ { "width", 1000 }, { "height", 700 } }));
    EXPECT_TRUE(seen["anyLabel"].empty());
    m_display.request_close(window->id);
    EXPECT_EQ(m_program->wait_exit(exit_timeout), 0);
}

// A close-requested listener aimed at the window keeps it open and hands the
// close to the page; once the page stops listening, a close goes through.
TEST_F(EventEndToEnd, ACloseIsHandedToAPageThatListensForIt)
{
    start(event_helpers + R"js(
const id = await listen('close', 'casement://close-requested', { kind: 'Window', label: 'main' });
await listen('any', 'casement://close-requested', { kind: 'Any' });
report('listening');
while (received.close.length === 0) await settle(50);
const destroy = await call('plugin:window|destroy', {});
await bridge.invoke('plugin:event|unlisten', { event: 'casement://close-requested', eventId: id });
report({ received, destroy });)js");
    ASSERT_EQ(wait_report_json(), "listening");
    auto window = m_display.wait_window(m_program->pid(), startup_timeout);
    ASSERT_TRUE(window);
    m_display.request_close(window->id);
    auto seen = wait_report_json();
    ASSERT_TRUE(seen.is_object()) << seen;
    EXPECT_EQ(seen["received"]["close"].size(), 1u);
    EXPECT_EQ(seen["received"]["any"].size(), 1u);
    EXPECT_EQ(seen["destroy"]["error"], "Command plugin:window|destroy not allowed by ACL");
    EXPECT_FALSE(m_program->wait_exit(std::chrono::milliseconds(500)));
    m_display.request_close(window->id);
    EXPECT_EQ(m_program->wait_exit(exit_timeout), 0);
}

TEST_F(EventEndToEnd, OnlyAnAnyListenerDoesNotKeepTheWindowOpen)
{
    start(event_helpers + R"js(
await listen('any', 'casement://close-requested', { kind: 'Any' });
report('listening');)js");
    ASSERT_EQ(wait_report_json(), "listening");
    auto window = m_display.wait_window(m_program->pid(), startup_timeout);
    ASSERT_TRUE(window);
    m_display.request_close(window->id);
    EXPECT_EQ(m_program->wait_exit(exit_timeout), 0);
}

// Files dragged onto the window are the shell's: the page hears of them as
// drag events with their paths and stays where it is.
TEST_F(EventEndToEnd, DroppedFilesReachThePageAsDragEvents)
{
    std::string const folder = make_scratch_folder();
    std::ofstream(folder + "/a note.txt") << "a";
    std::ofstream(folder + "/b.txt") << "b";
    start(event_helpers + R"js(
for (const name of ['drag-enter', 'drag-over', 'drag-drop', 'drag-leave'])
  await listen(name, 'casement://' + name, { kind: 'Window', label: 'main' });
report({ ready: location.href });
while (received['drag-drop'].length === 0) await settle(50);
await settle();
report({ received, href: location.href });)js");
    auto ready = wait_report_json();
    ASSERT_TRUE(ready.contains("ready")) << ready;
    auto window = m_display.wait_window(m_program->pid(), startup_timeout);
    ASSERT_TRUE(window);
    auto origin = client_origin(m_display, window->id);
    ASSERT_TRUE(origin);

    auto outcome
        = drag_files_onto(m_display, window->id, { origin->x + 300, origin->y + 200 }, { folder + "/a note.txt", folder + "/b.txt" });
    EXPECT_TRUE(outcome.accepted);
    EXPECT_TRUE(outcome.finished);
    auto seen = wait_report_json();
    remove_folder(folder);
    ASSERT_TRUE(seen.is_object()) << seen;
    EXPECT_EQ(seen["href"], ready["ready"]);
    nlohmann::json const paths = { folder + "/a note.txt", folder + "/b.txt" };
    ASSERT_EQ(seen["received"]["drag-enter"].size(), 1u) << seen;
    EXPECT_EQ(seen["received"]["drag-enter"][0]["payload"]["paths"], paths);
    EXPECT_EQ(seen["received"]["drag-enter"][0]["payload"]["position"], nlohmann::json({ { "x", 300 }, { "y", 200 } }));
    EXPECT_FALSE(seen["received"]["drag-over"].empty());
    ASSERT_EQ(seen["received"]["drag-drop"].size(), 1u);
    EXPECT_EQ(seen["received"]["drag-drop"][0]["payload"]["paths"], paths);
    EXPECT_EQ(seen["received"]["drag-drop"][0]["payload"]["position"], nlohmann::json({ { "x", 305 }, { "y", 205 } }));
    // A drop is not a leave.
    EXPECT_TRUE(seen["received"]["drag-leave"].empty());
}

} // namespace casement::e2e
