// What one web view can make the native side hold, by bytes: listeners
// (names and labels bounded too), calls in progress, parked payloads and
// open resources, each against its own budget; and that budget itself.

#include "base/byte_budget.h"
#include "bridge/channel/channel_data_queue.h"
#include "bridge/modules/event/listener_table.h"
#include "bridge/modules/image/image.h"
#include "bridge/resources/resource_table.h"

#include "support/bridge_test_support.h"
#include "support/fake_page_script_sink.h"

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

using namespace casement;
using namespace casement::testing;

namespace {

constexpr size_t kMiB = size_t { 1 } << 20;

TEST(ByteBounds, EventNamesAndTargetLabelsAreAFewHundredBytesAtMost)
{
    struct Case {
        size_t bytes;
        std::string name_error;
        std::string label_error;
    };
    std::vector<Case> const cases {
        { 256, "", "" },
        { 257, "Event name must be at most 256 bytes long.", "field `label`: must be at most 256 bytes long" },
        { 4 * kMiB, "Event name must be at most 256 bytes long.", "field `label`: must be at most 256 bytes long" },
    };
    for (auto const& c : cases) {
        auto name = EventName::parse(std::string(c.bytes, 'n'));
        EXPECT_EQ(name.is_error() ? name.error().message() : "", c.name_error) << c.bytes;
        auto target = EventTarget::from_json({ { "kind", "Window" }, { "label", std::string(c.bytes, 'l') } });
        EXPECT_EQ(target.is_error() ? target.error().message() : "", c.label_error) << c.bytes;
    }
}

TEST(ByteBounds, ListenersOfAWebViewHoldEightMiBAtMost)
{
    struct Case {
        size_t name_bytes;
        size_t label_bytes;
        // 8 MiB over 128 bytes a listener plus its name and label.
        size_t accepted;
    };
    for (auto const& c : std::vector<Case> { { 256, 256, 13107 }, { 0, 0, 65536 }, { 100, 28, 32768 } }) {
        EventListeners listeners;
        auto main = std::make_shared<FakePageScriptSink>("main");
        auto event = EventName::parse(std::string(c.name_bytes, 'e')).release_value();
        auto target = EventTarget::labelled(EventTarget::Kind::Window, std::string(c.label_bytes, 'w'));
        size_t accepted = 0;
        std::optional<EventId> last;
        for (;;) {
            auto id = listeners.listen(main, event, target, 7);
            if (id.is_error()) {
                EXPECT_EQ(id.error().message(), "the listeners of this web view hold too many bytes (at most 8388608); remove some first");
                break;
            }
            last = id.value();
            if (++accepted > c.accepted)
                break;
        }
        EXPECT_EQ(accepted, c.accepted) << c.name_bytes << " " << c.label_bytes;
        // Another web view has a budget of its own; a removal makes room.
        EXPECT_FALSE(listeners.listen(std::make_shared<FakePageScriptSink>("other"), event, target, 7).is_error());
        ASSERT_TRUE(last);
        listeners.unlisten(event, *last);
        EXPECT_FALSE(listeners.listen(main, event, target, 7).is_error());
        EXPECT_TRUE(listeners.listen(main, event, target, 7).is_error());
        // So does a new document.
        listeners.forget_web_view("main");
        EXPECT_FALSE(listeners.listen(main, event, target, 7).is_error());
    }
}

TEST(ByteBounds, ParkedPayloadsOfAWebViewHold64MiBAtMost)
{
    ChannelDataQueue queue;
    auto owner = PayloadOwner::of("main", url("https://dev.quillet.norvane-apps.com/"));
    // Four of the largest binary results (an image's 15.9 MiB of pixels) fit, one more MiB does not.
    size_t const result = 15 * kMiB + 9 * kMiB / 10;
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(queue.park(owner, RawBytes(result, 0))) << i;
    EXPECT_FALSE(queue.park(owner, RawBytes(kMiB, 0)));
}

// A command that holds every call until released, so that calls pile up.
class HoldingProbe final : public Module {
public:
    HoldingProbe()
    {
        m_commands.add(
            "worker",
            [released = m_released](CommandCall const&) -> ErrorOr<InvocationResult> {
                released.wait();
                return InvocationResult::ok_null();
            },
            CommandExecution::WorkerPool);
    }
    std::string_view name() const override { return "probe"; }
    ModuleCommand const* find_command(std::string_view command) const override { return m_commands.find(command); }
    void release() { m_release.set_value(); }

private:
    std::promise<void> m_release;
    std::shared_future<void> m_released { m_release.get_future().share() };
    CommandTable m_commands;
};

TEST(ByteBounds, CallsOfAWebViewInProgressHold64MiBAtMost)
{
    auto bridge = make_bridge(probe_grants());
    auto probe = std::make_shared<HoldingProbe>();
    bridge->register_module(probe);
    Caller caller;
    // Answered on the caller's thread (a refusal) or a worker's.
    struct Answers {
        std::mutex lock;
        std::vector<std::string> texts;
        void add(std::string text)
        {
            std::lock_guard guard(lock);
            texts.push_back(std::move(text));
        }
        std::vector<std::string> all()
        {
            std::lock_guard guard(lock);
            return texts;
        }
    };
    auto answers = std::make_shared<Answers>();
    auto send = [&](size_t value_bytes) {
        nlohmann::json body = { { "value", std::string(value_bytes, 'v') } };
        bridge->handle_custom_protocol(caller.context(), post("plugin%3Aprobe%7Cworker", body.dump()),
            [answers](ProtocolResponse response) { answers->add(body_text(response)); });
    };
    // Each call holds a little more than its 4 MiB string: the sixteenth does not fit.
    for (int i = 0; i < 15; ++i)
        send(4 * kMiB);
    EXPECT_TRUE(answers->all().empty());
    send(4 * kMiB);
    auto refused = answers->all();
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused.back(),
        "\"the calls of this web view in progress hold too many bytes (at most 67108864); try again once some have been answered\"");
    // Small calls still fit beside them.
    send(1000);
    EXPECT_EQ(answers->all().size(), 1u);
    probe->release();
    bridge->shutdown();
    EXPECT_EQ(answers->all().size(), 17u);
}

TEST(ByteBudget, BudgetsAreKeptPerOwnerUntilTheChargeGoes)
{
    auto budgets = ByteBudgets::create(100);
    auto first = budgets->charge("main", 60);
    ASSERT_TRUE(first);
    EXPECT_FALSE(budgets->charge("main", 41));
    auto moved = std::move(*first);
    auto second = budgets->charge("main", 40);
    EXPECT_TRUE(second);
    EXPECT_EQ(budgets->used("main"), 100u);
    EXPECT_TRUE(budgets->charge("other", 100));
    EXPECT_EQ(budgets->used("other"), 0u);
    moved.release();
    EXPECT_EQ(budgets->used("main"), 40u);
    second.reset();
    EXPECT_EQ(budgets->used("main"), 0u);

    // A reserve beyond the limit, for this charge only.
    auto full = budgets->charge("main", 100);
    EXPECT_FALSE(budgets->charge("main", 1));
    auto reserved = budgets->charge("main", 10, 10);
    EXPECT_TRUE(reserved);
    EXPECT_FALSE(budgets->charge("main", 1, 10));
    EXPECT_FALSE(budgets->charge("main", 1));
}

TEST(ByteBudget, ResourcesOfAWebViewHold64MiBAtMostAndPixelsKeepTheirShare)
{
    ResourceTable table;
    std::string const refusal = "the resources open in this web view hold too many bytes (at most 67108864); close some first";
    auto pixels = table.charge("main", 64 * kMiB - kResourceIdBytes);
    ASSERT_FALSE(pixels.is_error());
    auto image = Image::create(Image::Pixels(4, 0), 1, 1, pixels.release_value());
    ASSERT_FALSE(image.is_error());
    auto rid = table.add("main", image.value());
    ASSERT_FALSE(rid.is_error());
    auto refused = table.add("main", std::make_shared<Resource>());
    ASSERT_TRUE(refused.is_error());
    EXPECT_EQ(refused.error().message(), refusal);
    EXPECT_EQ(table.charge("main", 1).error().message(), refusal);
    EXPECT_FALSE(table.add("other", std::make_shared<Resource>()).is_error());

    // Closing the id gives back the id's share only while the pixels live
    // on (as a menu item's icon).
    auto icon = image.value()->shared_rgba();
    image = Image::create(Image::Pixels(4, 0), 1, 1);
    ASSERT_FALSE(table.close("main", rid.value()).is_error());
    EXPECT_EQ(table.bytes_used("main"), 64 * kMiB - kResourceIdBytes);
    icon.reset();
    EXPECT_EQ(table.bytes_used("main"), 0u);
}

} // namespace
