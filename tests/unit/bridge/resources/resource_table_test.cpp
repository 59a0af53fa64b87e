#include "bridge/resources/resource_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string_view>
#include <thread>
#include <vector>

using namespace casement;

namespace {

constexpr std::string_view kOwner = "main";

struct Thing : Resource {
    explicit Thing(int v)
        : value(v)
    {
    }
    int value;
};

struct OtherThing : Resource { };

ResourceId add(ResourceTable& table, std::shared_ptr<Resource> resource)
{
    auto rid = table.add(kOwner, std::move(resource));
    EXPECT_FALSE(rid.is_error());
    return rid.is_error() ? 0 : rid.value();
}

TEST(ResourceTable, GetsWhatWasAddedUntilClosed)
{
    ResourceTable table;
    auto thing = std::make_shared<Thing>(7);
    auto rid = add(table, thing);
    auto got = table.get<Thing>(kOwner, rid);
    ASSERT_FALSE(got.is_error());
    EXPECT_EQ(got.value().get(), thing.get());
    EXPECT_TRUE(table.names(kOwner, rid, thing.get()));

    ASSERT_FALSE(table.close(kOwner, rid).is_error());
    auto after = table.get<Thing>(kOwner, rid);
    ASSERT_TRUE(after.is_error());
    EXPECT_EQ(after.error().message(), "The resource id " + std::to_string(rid) + " is invalid.");
    EXPECT_FALSE(table.names(kOwner, rid, thing.get()));
    EXPECT_EQ(table.size(), 0u);
}

TEST(ResourceTable, UnknownAndDoublyClosedIdsAreInvalid)
{
    ResourceTable table;
    EXPECT_EQ(table.close(kOwner, 0).error().message(), "The resource id 0 is invalid.");
    EXPECT_EQ(table.get<Thing>(kOwner, 4294967295u).error().message(), "The resource id 4294967295 is invalid.");
    auto rid = add(table, std::make_shared<Thing>(1));
    ASSERT_FALSE(table.close(kOwner, rid).is_error());
    EXPECT_TRUE(table.close(kOwner, rid).is_error());
}

TEST(ResourceTable, AnIdOfAnotherTypeIsInvalid)
{
    ResourceTable table;
    auto rid = add(table, std::make_shared<OtherThing>());
    auto got = table.get<Thing>(kOwner, rid);
    ASSERT_TRUE(got.is_error());
    EXPECT_EQ(got.error().message(), "The resource id " + std::to_string(rid) + " is invalid.");
    EXPECT_FALSE(table.get<OtherThing>(kOwner, rid).is_error());
}

TEST(ResourceTable, IdsAreNeverReusedAfterClose)
{
    ResourceTable table;
    std::set<ResourceId> seen;
    for (int round = 0; round < 100; ++round) {
        auto rid = add(table, std::make_shared<Thing>(round));
        EXPECT_NE(rid, 0u);
        EXPECT_TRUE(seen.insert(rid).second) << rid;
        ASSERT_FALSE(table.close(kOwner, rid).is_error());
    }
}

TEST(ResourceTable, ClosingLeavesObjectsAliveForOtherHolders)
{
    ResourceTable table;
    std::weak_ptr<Thing> watched;
    std::shared_ptr<Thing> other_holder;
    {
        auto thing = std::make_shared<Thing>(42);
        watched = thing;
        auto rid = add(table, thing);
        other_holder = table.get<Thing>(kOwner, rid).value();
        ASSERT_FALSE(table.close(kOwner, rid).is_error());
    }
    ASSERT_FALSE(watched.expired());
    EXPECT_EQ(other_holder->value, 42);
    other_holder.reset();
    EXPECT_TRUE(watched.expired());
}

TEST(ResourceTable, ConcurrentAddsAndClosesGetDistinctIds)
{
    ResourceTable table;
    constexpr int kThreads = 4;
    constexpr int kPerThread = 500;
    std::vector<std::vector<ResourceId>> ids(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i) {
                auto rid = table.add(kOwner, std::make_shared<Thing>(i));
                if (rid.is_error())
                    continue;
                ids[t].push_back(rid.value());
                if (i % 2 == 0)
                    (void)table.close(kOwner, rid.value());
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    std::vector<ResourceId> all;
    for (auto const& list : ids)
        all.insert(all.end(), list.begin(), list.end());
    ASSERT_EQ(all.size(), size_t { kThreads * kPerThread });
    std::sort(all.begin(), all.end());
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
    EXPECT_EQ(table.size(), size_t { kThreads * kPerThread / 2 });
}

// An id is the web view's that created it: to any other it is unknown, and
// it goes with its web view.
TEST(ResourceTable, IdsBelongToTheirWebView)
{
    ResourceTable table;
    auto thing = std::make_shared<Thing>(3);
    auto rid = add(table, thing);
    auto other_rid = table.add("other", std::make_shared<Thing>(4)).value();

    EXPECT_EQ(table.get<Thing>("other", rid).error().message(), "The resource id " + std::to_string(rid) + " is invalid.");
    EXPECT_FALSE(table.names("other", rid, thing.get()));
    EXPECT_TRUE(table.close("other", rid).is_error());
    EXPECT_FALSE(table.get<Thing>(kOwner, rid).is_error());

    table.forget_owner(kOwner);
    EXPECT_TRUE(table.get<Thing>(kOwner, rid).is_error());
    EXPECT_EQ(table.get<Thing>("other", other_rid).value()->value, 4);
    EXPECT_EQ(table.size(), 1u);
}

TEST(ResourceTable, AWebViewHoldsABoundedNumberOfIds)
{
    ResourceTable table;
    for (size_t i = 0; i < kMaxResourcesPerWebView; ++i)
        ASSERT_FALSE(table.add(kOwner, std::make_shared<Thing>(0)).is_error()) << i;
    auto refused = table.add(kOwner, std::make_shared<Thing>(0));
    ASSERT_TRUE(refused.is_error());
    EXPECT_NE(refused.error().message().find("too many resources"), std::string::npos);
    // Other web views are not held back, and a closed id makes room.
    EXPECT_FALSE(table.add("other", std::make_shared<Thing>(0)).is_error());
    ASSERT_FALSE(table.close(kOwner, 1).is_error());
    EXPECT_FALSE(table.add(kOwner, std::make_shared<Thing>(0)).is_error());
}

} // namespace
