// The touching-pairs table: lookups before and after merging, key order, and
// the array holding still while it is walked.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "engine/pair_table.h"

namespace {

using sh::engine::PairKey;
using sh::engine::PairTable;

struct Entry {
    PairKey key;
    int fixtures = 1;
};

std::vector<PairKey> keysOf(std::vector<Entry>& v) {
    std::vector<PairKey> out;
    for (const Entry& e : v) out.push_back(e.key);
    return out;
}

TEST(PairTable, FindsEveryPairAndMergesInKeyOrderDroppingEnded) {
    // More than one batch at once, as a scene's first step begins them all.
    std::vector<PairKey> keys;
    for (std::uint64_t a = 1; a <= 20; ++a)
        for (std::uint64_t b = a + 1; b <= a + 10; ++b) keys.push_back({a, b});
    std::mt19937 rng(7);
    std::shuffle(keys.begin(), keys.end(), rng);
    PairTable<Entry> t;
    for (const PairKey& k : keys) {
        ASSERT_EQ(t.find(k), nullptr);
        t.add({k, 1}, true);
    }
    for (const PairKey& k : keys) ASSERT_NE(t.find(k), nullptr) << k.first << "," << k.second;
    // End every third pair; one of them begins again before the merge.
    for (std::size_t i = 0; i < keys.size(); i += 3) {
        t.find(keys[i])->fixtures = 0;
        t.ended();
    }
    t.find(keys[3])->fixtures = 1;
    t.tidy();
    EXPECT_EQ(t.waiting(), 0u);
    std::vector<PairKey> expected;
    for (std::size_t i = 0; i < keys.size(); ++i)
        if (i % 3 != 0 || i == 3) expected.push_back(keys[i]);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(keysOf(t.inOrder()), expected);
    EXPECT_EQ(t.find(keys[0]), nullptr);
    EXPECT_NE(t.find(keys[3]), nullptr);
}

TEST(PairTable, AddsWhileWalkedWaitBesideTheArray) {
    PairTable<Entry> t;
    t.add({{1, 2}, 1}, true);
    t.tidy();
    Entry* walked = &t.inOrder()[0];
    for (std::uint64_t b = 3; b < 203; ++b) t.add({{1, b}, 1}, false);
    EXPECT_EQ(&t.inOrder()[0], walked);  // not moved
    EXPECT_EQ(t.inOrder().size(), 1u);
    EXPECT_EQ(t.waiting(), 200u);
    EXPECT_NE(t.find({1, 150}), nullptr);
    t.tidy();
    EXPECT_EQ(t.inOrder().size(), 201u);
    EXPECT_TRUE(std::is_sorted(t.inOrder().begin(), t.inOrder().end(),
                               [](const Entry& a, const Entry& b) { return a.key < b.key; }));
}

TEST(PairTable, AKeyAddedAgainAfterItEndedKeepsOnlyTheNewEntry) {
    // Ended once in order and once while waiting, then added again each time.
    PairTable<Entry> t;
    t.add({{1, 2}, 1}, true);
    t.tidy();
    t.find({1, 2})->fixtures = 0;
    t.ended();
    t.add({{1, 2}, 5}, true);
    t.add({{3, 4}, 1}, true);
    t.find({3, 4})->fixtures = 0;
    t.ended();
    t.add({{3, 4}, 7}, true);
    EXPECT_EQ(t.find({1, 2})->fixtures, 5);
    EXPECT_EQ(t.find({3, 4})->fixtures, 7);
    t.tidy();
    ASSERT_EQ(t.inOrder().size(), 2u);
    EXPECT_EQ(t.find({1, 2})->fixtures, 5);
    EXPECT_EQ(t.find({3, 4})->fixtures, 7);
}

}  // namespace
