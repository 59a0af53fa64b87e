#include "bridge/modules/resources/resource_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <thread>
#include <vector>

using namespace casement;

namespace {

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
    auto rid = table.add(std::move(resource));
    EXPECT_FALSE(rid.is_error());
    return rid.is_error() ? 0 : rid.value();
}

TEST(ResourceTable, GetsWhatWasAddedUntilClosed)
{
    ResourceTable table;
    auto thing = std::make_shared<Thing>(7);
    auto rid = add(table, thing);
    auto got = table.get<Thing>(rid);
    ASSERT_FALSE(got.is_error());
    EXPECT_EQ(got.value().get(), thing.get());
    EXPECT_TRUE(table.names(rid, thing.get()));

    ASSERT_FALSE(table.close(rid).is_error());
    auto after = table.get<Thing>(rid);
    ASSERT_TRUE(after.is_error());
    EXPECT_EQ(after.error().message(), "The resource id " + std::to_string(rid) + " is invalid.");
    EXPECT_FALSE(table.names(rid, thing.get()));
    EXPECT_EQ(table.size(), 0u);
}

TEST(ResourceTable, UnknownAndDoublyClosedIdsAreInvalid)
{
    ResourceTable table;
    EXPECT_EQ(table.close(0).error().message(), "The resource id 0 is invalid.");
    EXPECT_EQ(table.get<Thing>(4294967295u).error().message(), "The resource id 4294967295 is invalid.");
    auto rid = add(table, std::make_shared<Thing>(1));
    ASSERT_FALSE(table.close(rid).is_error());
    EXPECT_TRUE(table.close(rid).is_error());
}

TEST(ResourceTable, AnIdOfAnotherTypeIsInvalid)
{
    ResourceTable table;
    auto rid = add(table, std::make_shared<OtherThing>());
    auto got = table.get<Thing>(rid);
    ASSERT_TRUE(got.is_error());
    EXPECT_EQ(got.error().message(), "The resource id " + std::to_string(rid) + " is invalid.");
    EXPECT_FALSE(table.get<OtherThing>(rid).is_error());
}

TEST(ResourceTable, IdsAreNeverReusedAfterClose)
{
    ResourceTable table;
    std::set<ResourceId> seen;
    for (int round = 0; round < 100; ++round) {
        auto rid = add(table, std::make_shared<Thing>(round));
        EXPECT_NE(rid, 0u);
        EXPECT_TRUE(seen.insert(rid).second) << rid;
        ASSERT_FALSE(table.close(rid).is_error());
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
        other_holder = table.get<Thing>(rid).value();
        ASSERT_FALSE(table.close(rid).is_error());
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
                auto rid = table.add(std::make_shared<Thing>(i));
                if (rid.is_error())
                    continue;
                ids[t].push_back(rid.value());
                if (i % 2 == 0)
                    (void)table.close(rid.value());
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

} // namespace
