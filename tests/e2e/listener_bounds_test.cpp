// A page that registers listeners with huge labels and event names to make
// the shell hold them: each is refused before it costs memory.

#include "e2e_fixture.h"

#include <atomic>
#include <fstream>

namespace casement::e2e {

namespace {

using ListenerBoundsEndToEnd = ProbeEndToEnd;

} // namespace

// Sixteen listens with 4 MiB target labels (and one with a 4 MiB event name)
// were once all accepted and grew the program by about 100 MiB.
TEST_F(ListenerBoundsEndToEnd, HugeListenerLabelsAndNamesAreRefused)
{
    auto released = std::make_shared<std::atomic<bool>>(false);
    m_server.route(
        "/go", [released](HttpRequest const&) { return HttpResponse { .content_type = "text/plain", .body = *released ? "go" : "wait" }; });
    start(R"js(
const huge = 'l'.repeat(4 * 1024 * 1024);
const listen = (event, label) => call('plugin:event|listen', { event, target: { kind: 'Webview', label }, handler: 7 });
// A few refusals before the first reading, so that what the allocator keeps
// for good after bodies of this size is counted there.
const warmUp = [];
for (let i = 0; i < 4; i++) warmUp.push(await listen('saved', huge));
const name = await listen(huge, 'main');
report({ checkpoint: 'before' });
while ((await (await fetch('/go')).text()) !== 'go') await new Promise((resolve) => setTimeout(resolve, 50));
const labels = [];
for (let i = 0; i < 16; i++) labels.push(await listen('saved', huge + i));
report({ warmUp, labels, name, after: await listen('saved', 'main') });)js",
        // AddressSanitizer's quarantine would hold the refused bodies a while.
        {}, { { "ASAN_OPTIONS", "detect_leaks=0:abort_on_error=1:quarantine_size_mb=16" } });

    auto before = wait_report_json();
    ASSERT_EQ(before, nlohmann::json({ { "checkpoint", "before" } }));
    size_t const start_kib = m_program->resident_kib();
    *released = true;
    auto seen = wait_report_json(std::chrono::seconds(120));
    size_t const end_kib = m_program->resident_kib();
    ASSERT_TRUE(seen.is_object()) << seen;

    nlohmann::json const label_refusal
        = { { "error", "invalid args `target` for command `listen`: field `label`: must be at most 256 bytes long" } };
    ASSERT_EQ(seen["warmUp"].size(), 4u) << seen;
    ASSERT_EQ(seen["labels"].size(), 16u) << seen;
    for (auto const& answer : seen["warmUp"])
        EXPECT_EQ(answer, label_refusal);
    for (auto const& answer : seen["labels"])
        EXPECT_EQ(answer, label_refusal);
    EXPECT_EQ(seen["name"],
        nlohmann::json({ { "error", "invalid args `event` for command `listen`: Event name must be at most 256 bytes long." } }));
    EXPECT_TRUE(seen["after"].contains("ok")) << seen;
    std::cout << "[ listener bounds ] resident " << start_kib / 1024 << " MiB before, " << end_kib / 1024 << " MiB after" << std::endl;
    EXPECT_LT(end_kib, start_kib + 8 * 1024) << "resident " << start_kib / 1024 << " MiB before the listens, " << end_kib / 1024
                                             << " MiB after";
}

} // namespace casement::e2e
