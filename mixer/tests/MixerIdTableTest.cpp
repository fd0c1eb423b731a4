/*
 * Checks CMixerIdTable's bucket choice, the order of its walk, replacement of known ids, and
 * removal.
 */
#include <gtest/gtest.h>

#include <vector>

#include "mixer/MixerIdTable.h"

namespace {

std::vector<DWORD> WalkOrder(const CMixerIdTable<int>& table) {
    std::vector<DWORD> ids;
    table.ForEach([&](DWORD id, int) { ids.push_back(id); });
    return ids;
}

TEST(MixerIdTable, BucketIsIdShiftedByFourModulo17) {
    struct Case {
        DWORD id;
        std::size_t bucket;
    };
    // Each expected bucket equals the id shifted right by four bits, modulo 17. For example, 0x1A0
    // gives 26, which gives bucket 9.
    const Case cases[] = {
        {0x0, 0}, {0xF, 0}, {0x10, 1}, {0x110, 0}, {0x120, 1}, {0x1A0, 9}, {0x80000000, 8}, {0xFFFFFFFF, 15},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CMixerIdTable<int>::BucketOf(c.id), c.bucket) << std::hex << c.id;
}

TEST(MixerIdTable, WalksBucketsInOrderEachFromItsHead) {
    CMixerIdTable<int> table;
    // 0x00 and 0x110 share bucket 0, 0x10 and 0x120 bucket 1; the later insert leads its bucket.
    for (DWORD id : {0x20u, 0x00u, 0x10u, 0x110u, 0x120u, 0x05u})
        table.Set(id, static_cast<int>(id));
    // Buckets are walked in ascending order, and each bucket runs from its latest insert. Bucket 0
    // gives 0x05, 0x110, 0x00; bucket 1 gives 0x120, 0x10; bucket 2 gives 0x20.
    EXPECT_EQ(WalkOrder(table), (std::vector<DWORD>{0x05, 0x110, 0x00, 0x120, 0x10, 0x20}));
    EXPECT_EQ(table.Count(), 6u);
}

TEST(MixerIdTable, StoringAKnownIdReplacesTheValueInPlace) {
    CMixerIdTable<int> table;
    table.Set(0x00, 1);
    table.Set(0x110, 2);
    table.Set(0x00, 3);  // stays behind 0x110, which went in later
    EXPECT_EQ(WalkOrder(table), (std::vector<DWORD>{0x110, 0x00}));
    EXPECT_EQ(*table.Lookup(0x00), 3);
    EXPECT_EQ(table.Count(), 2u);
}

TEST(MixerIdTable, RemoveTakesOutOnlyThatId) {
    CMixerIdTable<int> table;
    for (DWORD id : {0x00u, 0x110u, 0x220u})
        table.Set(id, 7);
    EXPECT_TRUE(table.Remove(0x110));
    EXPECT_FALSE(table.Remove(0x110));
    EXPECT_EQ(table.Lookup(0x110), nullptr);
    // The remaining entries of the bucket keep their order, newest first.
    EXPECT_EQ(WalkOrder(table), (std::vector<DWORD>{0x220, 0x00}));
    table.Clear();
    EXPECT_TRUE(table.IsEmpty());
    EXPECT_EQ(table.Lookup(0x00), nullptr);
}

}  // namespace
