#include "bridge/channel/fetch_command.h"
#include "support/channel_test_support.h"

#include <gtest/gtest.h>

using namespace casement;
using namespace casement::testing;

namespace {

HeaderMap data_id_header(std::string value)
{
    return HeaderMap { { "Casement-Channel-Id", std::move(value) } };
}

void expect_error(InvocationResult const& result, std::string_view message)
{
    ASSERT_EQ(result.kind(), InvocationResult::Kind::Failure);
    EXPECT_EQ(result.failure_value(), nlohmann::json(message));
}

} // namespace

TEST(ChannelFetch, HandsOutEachPayloadOnce)
{
    ChannelFixture f;
    EXPECT_EQ(f.queue->park(f.page_owner(), ParkedJsonText { "[1]" }), 0u);
    EXPECT_EQ(f.queue->park(f.page_owner(), RawBytes { 9 }), 1u);

    auto bytes = fetch_channel_data(*f.queue, data_id_header("+1"), f.page_owner());
    ASSERT_EQ(bytes.kind(), InvocationResult::Kind::Bytes);
    EXPECT_EQ(bytes.bytes(), RawBytes { 9 });
    expect_error(fetch_channel_data(*f.queue, data_id_header("1"), f.page_owner()), "data not found");

    // Header names are matched without regard to case.
    HeaderMap lower_case { { "casement-channel-id", "0" } };
    auto json = fetch_channel_data(*f.queue, lower_case, f.page_owner());
    ASSERT_EQ(json.kind(), InvocationResult::Kind::Json);
    EXPECT_EQ(json.json_text(), "[1]");
    expect_error(fetch_channel_data(*f.queue, data_id_header("0"), f.page_owner()), "data not found");
    expect_error(fetch_channel_data(*f.queue, data_id_header("2"), f.page_owner()), "data not found");
}

TEST(ChannelFetch, RefusesOtherPagesWithoutConsumingTheEntry)
{
    ChannelFixture f;
    uint32_t data_id = f.queue->park(f.page_owner(), ParkedJsonText { "{}" }).value();
    PayloadOwner const strangers[] = {
        PayloadOwner::of("other", parse_url(kDocumentOrigin)),
        PayloadOwner::of("main", parse_url("https://app.quillet.norvane-apps.com")),
        PayloadOwner::of("main", parse_url("http://dev.quillet.norvane-apps.com")),
        PayloadOwner::of("main", parse_url("https://dev.quillet.norvane-apps.com:8443")),
        PayloadOwner::of("MAIN", parse_url(kDocumentOrigin)),
    };
    for (auto const& stranger : strangers)
        expect_error(fetch_channel_data(*f.queue, data_id_header(std::to_string(data_id)), stranger), "data not found");

    // The owner's fetch may come from any address of its origin.
    auto result = fetch_channel_data(*f.queue, data_id_header(std::to_string(data_id)),
        PayloadOwner::of("main", parse_url("https://dev.quillet.norvane-apps.com:443/some/page?x=1")));
    ASSERT_EQ(result.kind(), InvocationResult::Kind::Json);
    EXPECT_EQ(result.json_text(), "{}");
}

TEST(ChannelFetch, OpaqueOriginsNeverMatch)
{
    ChannelFixture f;
    auto sandboxed = PayloadOwner::of("main", parse_url("data:text/html,hi"));
    ASSERT_EQ(sandboxed.origin, "null");
    uint32_t data_id = f.queue->park(sandboxed, RawBytes { 1 }).value();
    expect_error(fetch_channel_data(*f.queue, data_id_header(std::to_string(data_id)), sandboxed), "data not found");
}

TEST(ChannelFetch, RefusesUnusableDataIdHeaders)
{
    ChannelFixture f;
    f.queue->park(f.page_owner(), RawBytes { 1 });
    for (std::string value : { "", "+", "-0", "0 ", " 0", "0x0", "4294967296", "1e0", "\xef\xbc\x90", "0\t" })
        expect_error(fetch_channel_data(*f.queue, data_id_header(value), f.page_owner()), "missing channel id header");
    expect_error(fetch_channel_data(*f.queue, HeaderMap {}, f.page_owner()), "missing channel id header");
    expect_error(fetch_channel_data(*f.queue, HeaderMap { { "Casement-Channel", "0" } }, f.page_owner()), "missing channel id header");
    EXPECT_EQ(f.queue->size(), 1u);
}
