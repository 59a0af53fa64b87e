#include "bridge/channel/channel_data_queue.h"

#include <gtest/gtest.h>

namespace casement {

namespace {

PayloadOwner owner(std::string web_view)
{
    return PayloadOwner::of(std::move(web_view), Url::parse("https://dev.quillet.norvane-apps.com/").release_value());
}

} // namespace

TEST(ChannelDataLimits, AWebViewParksABoundedNumberOfPayloads)
{
    ChannelDataQueue queue;
    for (size_t i = 0; i < kMaxParkedPayloadsPerWebView; ++i)
        ASSERT_TRUE(queue.park(owner("main"), RawBytes { 1 })) << i;
    EXPECT_FALSE(queue.park(owner("main"), RawBytes { 1 }));
    EXPECT_TRUE(queue.park(owner("other"), RawBytes { 1 }));
    // A fetch makes room again.
    ASSERT_TRUE(queue.take(0, owner("main")));
    EXPECT_TRUE(queue.park(owner("main"), RawBytes { 1 }));
}

TEST(ChannelDataLimits, AWebViewParksABoundedNumberOfBytes)
{
    ChannelDataQueue queue;
    auto half = kMaxParkedBytesPerWebView / 2;
    auto first = queue.park(owner("main"), RawBytes(half, 0));
    ASSERT_TRUE(first);
    ASSERT_TRUE(queue.park(owner("main"), ParkedJsonText { std::string(half, ' ') }));
    EXPECT_FALSE(queue.park(owner("main"), RawBytes(1, 0)));
    ASSERT_TRUE(queue.take(*first, owner("main")));
    EXPECT_TRUE(queue.park(owner("main"), RawBytes(half, 0)));
}

TEST(ChannelDataLimits, ForgettingAWebViewDropsItsPayloadsOnly)
{
    ChannelDataQueue queue;
    auto mine = queue.park(owner("main"), RawBytes { 1 });
    auto theirs = queue.park(owner("other"), RawBytes { 2 });
    queue.forget_web_view("main");
    EXPECT_FALSE(queue.take(*mine, owner("main")));
    EXPECT_TRUE(queue.take(*theirs, owner("other")));
    EXPECT_EQ(queue.size(), 0u);
    for (size_t i = 0; i < kMaxParkedPayloadsPerWebView; ++i)
        ASSERT_TRUE(queue.park(owner("main"), RawBytes { 1 })) << i;
}

} // namespace casement
