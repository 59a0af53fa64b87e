// Parked payloads of pages at the program's own local origin, whose custom
// scheme has an opaque origin by the URL standard.

#include "bridge/channel/channel_names.h"
#include "bridge/channel/fetch_command.h"
#include "support/channel_test_support.h"

#include <gtest/gtest.h>

namespace casement::testing {

namespace {

HeaderMap data_id_header(uint32_t data_id)
{
    return HeaderMap { { std::string(kChannelDataIdHeader), std::to_string(data_id) } };
}

bool fetched(ChannelDataQueue& queue, uint32_t data_id, PayloadOwner const& requester)
{
    return fetch_channel_data(queue, data_id_header(data_id), requester).kind() != InvocationResult::Kind::Failure;
}

} // namespace

TEST(ChannelLocalOrigin, ALocalPageFetchesWhatWasParkedForIt)
{
    ChannelDataQueue queue;
    // Parked for a call that the document posted (full address), fetched
    // with the bare origin of the custom-protocol request.
    auto parked_for = PayloadOwner::of("main", parse_url("casement://localhost/index.html?x=1"));
    auto data_id = queue.park(parked_for, ParkedJsonText { "[1]" }).value();
    EXPECT_TRUE(fetched(queue, data_id, PayloadOwner::of("main", parse_url("casement://localhost"))));
}

TEST(ChannelLocalOrigin, NoOtherPageFetchesALocalPagesPayload)
{
    std::string_view const strangers[] = {
        "casement://localhost:8080",
        "casement://user@localhost",
        "casement://127.0.0.1",
        "other://localhost",
        "http://casement.localhost",
        "http://localhost",
        "data:text/html,hi",
    };
    for (auto stranger : strangers) {
        ChannelDataQueue queue;
        auto data_id = queue.park(PayloadOwner::of("main", parse_url("casement://localhost/")), RawBytes { 1 }).value();
        EXPECT_FALSE(fetched(queue, data_id, PayloadOwner::of("main", parse_url(stranger)))) << stranger;
        EXPECT_FALSE(fetched(queue, data_id, PayloadOwner::of("other", parse_url("casement://localhost")))) << stranger;
        EXPECT_EQ(queue.size(), 1u) << stranger;
    }
}

TEST(ChannelLocalOrigin, OtherOpaqueOriginsStillMatchNothing)
{
    ChannelDataQueue queue;
    auto other = PayloadOwner::of("main", parse_url("other://localhost/"));
    auto data_id = queue.park(other, RawBytes { 1 }).value();
    EXPECT_FALSE(fetched(queue, data_id, other));
}

} // namespace casement::testing
