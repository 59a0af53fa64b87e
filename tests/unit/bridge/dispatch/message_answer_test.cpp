#include "bridge/dispatch/answer_scripts.h"
#include "bridge/channel/channel_names.h"
#include "bridge/channel/fetch_command.h"
#include "context/scripts/json_embedding.h"
#include "support/channel_test_support.h"

#include <gtest/gtest.h>

using namespace casement;
using namespace casement::testing;

namespace {

constexpr CallbackId kSuccessId = 11;
constexpr CallbackId kErrorId = 12;

std::string json_object_of_size(size_t size)
{
    return "{\"k\":\"" + std::string(size - 8, 'x') + "\"}";
}

std::string answer(CallbackId id, std::string_view expression)
{
    return "window.__CASEMENT_INTERNALS__.runCallback(" + std::to_string(id) + ", " + std::string(expression) + ")";
}

} // namespace

TEST(MessageAnswer, PicksDirectAnswerOrChannel)
{
    struct Case {
        char const* name;
        InvocationResult result;
        bool channel_allowed;
        std::string expected; // empty: parked and fetched
    };
    auto big_object = json_object_of_size(10241);
    Case const cases[] = {
        { "failure", InvocationResult::error("boom"), true, answer(kErrorId, R"("boom")") },
        { "small object", InvocationResult::ok_json(R"({"a":1})"), true, answer(kSuccessId, R"({"a":1})") },
        { "large object", InvocationResult::ok_json(json_object_of_size(9000)), true, "" },
        { "large object, blocked", InvocationResult::ok_json(json_object_of_size(9000)), false,
            answer(kSuccessId, json_object_of_size(9000)) },
        { "larger object, blocked", InvocationResult::ok_json(big_object), false, answer(kSuccessId, "JSON.parse('" + big_object + "')") },
        { "large string", InvocationResult::ok_value(std::string(9000, 'x')), true,
            answer(kSuccessId, "\"" + std::string(9000, 'x') + "\"") },
        { "empty text", InvocationResult::ok_json(""), true, answer(kSuccessId, "") },
        { "small bytes", InvocationResult::ok_bytes({ 1, 2 }), true, answer(kSuccessId, "new Uint8Array([1,2]).buffer") },
        { "small bytes, blocked", InvocationResult::ok_bytes({ 1, 2 }), false, answer(kSuccessId, "[1,2]") },
        { "large bytes", InvocationResult::ok_bytes(RawBytes(1024)), true, "" },
        { "large bytes, blocked", InvocationResult::ok_bytes(RawBytes(6000, 7)), false,
            answer(kSuccessId, "JSON.parse('" + byte_array_json(RawBytes(6000, 7)) + "')") },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        ChannelFixture f;
        EXPECT_TRUE(answer_on_message_transport(c.result, kSuccessId, kErrorId, c.channel_allowed, f.target()));
        auto scripts = f.page->scripts();
        ASSERT_EQ(scripts.size(), 1u);
        if (!c.expected.empty()) {
            EXPECT_EQ(scripts[0], c.expected);
            EXPECT_EQ(f.queue->size(), 0u);
            continue;
        }
        // The call's channel hands the fetched value on unwrapped.
        auto data_id = fetched_data_id(scripts[0]);
        ASSERT_TRUE(data_id) << scripts[0];
        EXPECT_TRUE(scripts[0].ends_with(").then((data) => " + answer(kSuccessId, "data") + ", (error) => console.error(error))"));
        HeaderMap headers { { std::string(kChannelDataIdHeader), std::to_string(*data_id) } };
        auto fetched = fetch_channel_data(*f.queue, headers, f.page_owner());
        EXPECT_EQ(fetched.kind(), c.result.kind());
        EXPECT_EQ(fetched.json_text(), c.result.json_text());
        EXPECT_EQ(fetched.bytes(), c.result.bytes());
    }
}

TEST(MessageAnswer, UnwritableFailureIsReportedToTheErrorCallback)
{
    ChannelFixture f;
    EXPECT_TRUE(answer_on_message_transport(
        InvocationResult::failure(nlohmann::json { { "path", "C:\\bad\xff" } }), kSuccessId, kErrorId, true, f.target()));
    auto scripts = f.page->scripts();
    ASSERT_EQ(scripts.size(), 1u);
    std::string const prefix = answer(kErrorId, "").substr(0, answer(kErrorId, "").size() - 1);
    ASSERT_TRUE(scripts[0].starts_with(prefix)) << scripts[0];
    auto message = nlohmann::json::parse(scripts[0].substr(prefix.size(), scripts[0].size() - prefix.size() - 1));
    ASSERT_TRUE(message.is_string());
    EXPECT_NE(message.get<std::string>().find("UTF-8"), std::string::npos) << message;
}

// A page whose script queue is full still hears that its call failed: the
// failure answer has a reserve of its own.
TEST(MessageAnswer, AnAnswerWithoutRoomFailsTheCall)
{
    ChannelFixture f;
    f.page->fill_queue();
    EXPECT_TRUE(answer_on_message_transport(InvocationResult::ok_json(R"({"a":1})"), kSuccessId, kErrorId, false, f.target()));
    EXPECT_TRUE(answer_on_message_transport(InvocationResult::ok_bytes({ 1, 2 }), kSuccessId, kErrorId, false, f.target()));
    auto scripts = f.page->scripts();
    std::string const failure = answer(kErrorId, R"("the result could not be delivered: too many scripts are waiting for this web view")");
    EXPECT_EQ(scripts, (std::vector<std::string> { failure, failure }));
}

TEST(MessageAnswer, NothingIsQueuedForAPageThatIsGone)
{
    ChannelFixture f;
    auto target = f.target();
    f.page.reset();
    EXPECT_FALSE(answer_on_message_transport(InvocationResult::ok_bytes(RawBytes(5000)), kSuccessId, kErrorId, true, target));
    EXPECT_FALSE(answer_on_message_transport(InvocationResult::error("x"), kSuccessId, kErrorId, true, target));
    EXPECT_EQ(f.queue->size(), 0u);
}

TEST(MessageAnswer, ChannelUseIsRefusedForTheFetchAndForBlockedPages)
{
    struct Case {
        std::string_view key;
        bool blocked;
        bool allowed;
    };
    Case const cases[] = {
        { "plugin:window|title", false, true },
        { "plugin:window|title", true, false },
        { "plugin:__CASEMENT_CHANNEL__|fetch", false, false },
        { "plugin:__CASEMENT_CHANNEL__|fetch|more", false, false },
        { "plugin:__CASEMENT_CHANNEL__|fetched", false, true },
        { "plugin:__CASEMENT_CHANNEL__", false, true },
        { "__CASEMENT_CHANNEL__|fetch", false, true },
    };
    for (auto const& c : cases)
        EXPECT_EQ(message_answer_may_use_channel(c.key, c.blocked), c.allowed) << c.key << " blocked=" << c.blocked;
}
