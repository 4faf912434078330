#include "engine/content_json.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <thread>
#include <vector>

#include "engine/fast_json.h"

namespace pool = sh::engine::json_pool;
using sh::engine::ContentJson;

namespace {

struct Held {
    unsigned char* p;
    std::size_t bytes;
    unsigned char mark;
};

// Takes blocks of every size up to past the pool's largest, each filled with its own mark.
void takeEverySize(std::vector<Held>& out, unsigned char salt) {
    for (std::size_t bytes = 1; bytes <= pool::kLargest + 40; bytes += 3)
        for (int k = 0; k < 3; ++k) {
            auto* p = static_cast<unsigned char*>(pool::take(bytes));
            ASSERT_EQ(reinterpret_cast<std::uintptr_t>(p) % alignof(std::max_align_t), 0u);
            const auto mark = static_cast<unsigned char>(bytes * 7 + std::size_t(k) + salt);
            for (std::size_t i = 0; i < bytes; ++i) p[i] = mark;
            out.push_back({p, bytes, mark});
        }
}

// No block overlaps another: each still holds its own mark everywhere.
void expectIntact(const std::vector<Held>& held) {
    for (const Held& h : held)
        for (std::size_t i = 0; i < h.bytes; ++i) ASSERT_EQ(h.p[i], h.mark) << "a block of " << h.bytes << " bytes";
}

}  // namespace

TEST(ContentJsonPool, BlocksOfEverySizeNeverOverlapWhenFreedOnOtherThreadsAndTakenAgain) {
    std::vector<Held> held;
    takeEverySize(held, 0);
    expectIntact(held);
    // Another thread frees them and ends: its lists pass to whoever needs them next.
    std::thread([&] {
        for (const Held& h : held) pool::give(h.p, h.bytes);
    }).join();
    held.clear();
    std::vector<Held> other;
    std::thread([&] { takeEverySize(other, 1); }).join();
    takeEverySize(held, 2);
    expectIntact(held);
    expectIntact(other);
    for (const Held& h : held) pool::give(h.p, h.bytes);
    for (const Held& h : other) pool::give(h.p, h.bytes);
}

TEST(ContentJsonPool, DocumentsBuiltOnManyThreadsMatchTheLibrarysOwn) {
    const std::string text =
        R"({"objects": [{"id": "rabbit", "position": [1.5, -2, 0], "behaviours": [{"class": "tavsankontrol",
            "fields": {"speed": 4, "name": "a text longer than the small string buffer"}}]}, {"id": "b"}]})";
    const std::string expected = nlohmann::json::parse(text).dump();
    std::vector<ContentJson> built(4);
    std::vector<std::thread> threads;
    for (auto& doc : built)
        threads.emplace_back([&] {
            for (int i = 0; i < 50; ++i) {
                ContentJson d;
                ASSERT_TRUE(sh::engine::parseJsonFast(text, d));
                ContentJson copy = d;  // copies and merges allocate too
                copy["objects"][1].merge_patch(ContentJson::parse(R"({"tag": "Player"})"));
                doc = std::move(d);
            }
        });
    for (auto& t : threads) t.join();
    for (const auto& doc : built) EXPECT_EQ(doc.dump(), expected);
    built.clear();  // freed on this thread, built on the others
}
