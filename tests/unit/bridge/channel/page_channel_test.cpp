#include "bridge/channel/fetch_command.h"
#include "context/scripts/json_embedding.h"
#include "bridge/channel/page_channel.h"
#include "support/channel_test_support.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>

using namespace casement;
using namespace casement::testing;

namespace {

constexpr CallbackId kChannelId = 7;

std::string run_callback(std::string_view expression)
{
    return "window.__CASEMENT_INTERNALS__.runCallback(7, " + std::string(expression) + ")";
}

// A JSON string value whose text is exactly `size` bytes.
nlohmann::json json_of_text_size(size_t size)
{
    return nlohmann::json(std::string(size - 2, 'x'));
}

InvocationResult fetch(ChannelFixture const& f, uint32_t data_id)
{
    HeaderMap headers { { "Casement-Channel-Id", std::to_string(data_id) } };
    return fetch_channel_data(*f.queue, headers, f.page_owner());
}

} // namespace

TEST(PageChannel, InlinesSmallPayloadsAndParksTheRest)
{
    struct Case {
        InvocationBody body;
        bool parked;
    };
    Case const cases[] = {
        { json_of_text_size(8191), false },
        { json_of_text_size(8192), true },
        { RawBytes(1023, 0x41), false },
        { RawBytes(1024, 0x41), true },
    };
    for (auto const& c : cases) {
        ChannelFixture f;
        auto channel = PageChannel::for_call_result(f.target(), kChannelId);
        ASSERT_TRUE(channel.send(c.body));
        auto scripts = f.page->scripts();
        ASSERT_EQ(scripts.size(), 1u);
        auto const* json_body = std::get_if<nlohmann::json>(&c.body);
        auto const* bytes = std::get_if<RawBytes>(&c.body);
        SCOPED_TRACE(json_body ? json_body->dump().size() : bytes->size());
        if (!c.parked) {
            EXPECT_EQ(f.queue->size(), 0u);
            EXPECT_EQ(scripts[0], run_callback(json_body ? json_body->dump() : "new Uint8Array(" + byte_array_json(*bytes) + ").buffer"));
            continue;
        }
        auto data_id = fetched_data_id(scripts[0]);
        ASSERT_TRUE(data_id) << scripts[0];
        EXPECT_TRUE(scripts[0].ends_with(").then((data) => " + run_callback("data") + ", (error) => console.error(error))"));
        auto result = fetch(f, *data_id);
        if (json_body) {
            ASSERT_EQ(result.kind(), InvocationResult::Kind::Json);
            EXPECT_EQ(result.json_text(), json_body->dump());
        } else {
            ASSERT_EQ(result.kind(), InvocationResult::Kind::Bytes);
            EXPECT_EQ(result.bytes(), *bytes);
        }
    }
}

TEST(PageChannel, PageCreatedChannelNumbersItsMessages)
{
    ChannelFixture f;
    {
        auto channel = PageChannel::page_created(f.target(), kChannelId);
        EXPECT_TRUE(channel.send(nlohmann::json { { "a", 1 } }));
        EXPECT_TRUE(channel.send(RawBytes { 1, 2 }));
        EXPECT_TRUE(channel.send(json_of_text_size(9000)));
    }
    auto scripts = f.page->scripts();
    ASSERT_EQ(scripts.size(), 4u);
    EXPECT_EQ(scripts[0], run_callback(R"({message: {"a":1}, index: 0})"));
    EXPECT_EQ(scripts[1], run_callback("{message: new Uint8Array([1,2]).buffer, index: 1}"));
    EXPECT_EQ(fetched_data_id(scripts[2]), 0u);
    EXPECT_TRUE(
        scripts[2].ends_with(").then((data) => " + run_callback("{message: data, index: 2}") + ", (error) => console.error(error))"))
        << scripts[2];
    EXPECT_EQ(scripts[3], run_callback("{end: true, index: 3}"));
}

TEST(PageChannel, EndMarkerFollowsTheLastCopyOnce)
{
    ChannelFixture f;
    auto first = std::make_optional(PageChannel::page_created(f.target(), kChannelId));
    auto second = std::make_optional(*first);
    EXPECT_TRUE(first->send(nlohmann::json(1)));
    EXPECT_TRUE(second->send(nlohmann::json(2)));
    first.reset();
    EXPECT_EQ(f.page->scripts().size(), 2u);

    auto moved = std::move(*second);
    second.reset();
    EXPECT_EQ(f.page->scripts().size(), 2u);
    EXPECT_TRUE(moved.send(nlohmann::json(3)));
    {
        [[maybe_unused]] auto dropped = std::move(moved);
    }

    auto scripts = f.page->scripts();
    ASSERT_EQ(scripts.size(), 4u);
    EXPECT_EQ(end_marker_index(scripts[3]), 3u);
}

TEST(PageChannel, ChannelWithoutMessagesEndsAtIndexZero)
{
    ChannelFixture f;
    {
        auto channel = PageChannel::page_created(f.target(), kChannelId);
    }
    EXPECT_EQ(f.page->scripts(), std::vector<std::string> { run_callback("{end: true, index: 0}") });
}

TEST(PageChannel, CallResultChannelHasNoEndMarker)
{
    ChannelFixture f;
    {
        PageChannel::for_call_result(f.target(), kChannelId).send(nlohmann::json::object());
    }
    EXPECT_EQ(f.page->scripts(), std::vector<std::string> { run_callback("{}") });
}

TEST(PageChannel, FailedSendsLeaveNothingParked)
{
    ChannelFixture f;
    auto channel = PageChannel::page_created(f.target(), kChannelId);
    // A value that cannot be written costs no index.
    EXPECT_FALSE(channel.send(nlohmann::json("not utf-8 \xc3")));
    EXPECT_TRUE(channel.send(nlohmann::json(1)));
    EXPECT_EQ(f.page->scripts(), std::vector<std::string> { run_callback("{message: 1, index: 0}") });

    f.page->stop_accepting();
    EXPECT_FALSE(channel.send(RawBytes(5000)));
    EXPECT_EQ(f.queue->size(), 0u);

    f.page.reset(); // the web view is gone
    EXPECT_FALSE(channel.send(RawBytes(5000)));
    EXPECT_FALSE(channel.send(nlohmann::json(1)));
    EXPECT_EQ(f.queue->size(), 0u);
}

TEST(PageChannel, ConcurrentSendersGetDistinctIndexesAndDataIds)
{
    constexpr int kThreads = 4;
    constexpr int kSendsPerThread = 20;
    ChannelFixture f;
    {
        auto channel = PageChannel::page_created(f.target(), kChannelId);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([channel] {
                for (int i = 0; i < kSendsPerThread; ++i) {
                    // Every other message is large enough to be parked.
                    EXPECT_TRUE(channel.send(i % 2 ? InvocationBody(RawBytes(2000)) : InvocationBody(nlohmann::json(i))));
                }
            });
        }
        for (auto& thread : threads)
            thread.join();
    }
    auto scripts = f.page->scripts();
    constexpr int kMessages = kThreads * kSendsPerThread;
    ASSERT_EQ(scripts.size(), kMessages + 1u);
    std::set<uint64_t> indexes;
    std::set<uint32_t> data_ids;
    for (auto const& script : scripts) {
        if (auto index = message_index(script))
            indexes.insert(*index);
        if (auto data_id = fetched_data_id(script))
            data_ids.insert(*data_id);
    }
    EXPECT_EQ(indexes.size(), static_cast<size_t>(kMessages));
    EXPECT_EQ(*indexes.rbegin(), kMessages - 1u);
    EXPECT_EQ(data_ids.size(), kMessages / 2u);
    EXPECT_EQ(*data_ids.rbegin(), kMessages / 2u - 1);
    EXPECT_EQ(end_marker_index(scripts.back()), static_cast<uint64_t>(kMessages));
}
