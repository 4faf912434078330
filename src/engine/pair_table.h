#pragma once
// The touching collider pairs in key order, in one flat array. Every physics
// step walks all of them front to back for the stay reports, which a node
// tree makes a chase from pointer to pointer; the few pairs that begin in a
// step wait beside the array and are merged into it in one pass.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace sh::engine {

using PairKey = std::pair<std::uint64_t, std::uint64_t>;

/// Entry: a `key` (PairKey) and a `fixtures` count; 0 marks a pair that has
/// ended, kept until the next tidy.
template <class Entry>
class PairTable {
public:
    /// The newest entry of `k`, ended or not, or nullptr. Valid until the next add or tidy.
    Entry* find(const PairKey& k) {
        // The keys apart from the entries: a search reads a few hundred lines, not thousands.
        for (std::size_t i = addedKeys_.size(); i-- > 0;)
            if (addedKeys_[i] == k) return &added_[i];
        auto it = std::lower_bound(keys_.begin(), keys_.end(), k);
        return it != keys_.end() && *it == k ? &sorted_[std::size_t(it - keys_.begin())] : nullptr;
    }

    /// Adds the entry of a key that find does not know, or knows only as
    /// ended (one key has at most one entry that has not ended). `mayTidy` false while
    /// inOrder() is being walked: the array must not move then.
    void add(const Entry& e, bool mayTidy) {
        added_.push_back(e);
        addedKeys_.push_back(e.key);
        if (mayTidy && added_.size() >= kBatch) tidy();
    }

    /// Notes that an entry's count fell to 0, so that the next tidy drops it.
    void ended() { dirty_ = true; }

    /// Merges the added entries into key order and drops the ended ones.
    void tidy() {
        if (added_.empty() && !dirty_) return;
        std::sort(added_.begin(), added_.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
        scratch_.clear();
        scratch_.reserve(sorted_.size() + added_.size());
        keys_.clear();
        auto s = sorted_.begin(), a = added_.begin();
        const auto keep = [&](const Entry& e) {
            if (e.fixtures == 0) return;
            scratch_.push_back(e);
            keys_.push_back(e.key);
        };
        while (s != sorted_.end() && a != added_.end()) keep(s->key < a->key ? *s++ : *a++);
        for (; s != sorted_.end(); ++s) keep(*s);
        for (; a != added_.end(); ++a) keep(*a);
        sorted_.swap(scratch_);
        added_.clear();
        addedKeys_.clear();
        dirty_ = false;
    }

    /// The entries in key order as of the last tidy (none added since).
    std::vector<Entry>& inOrder() { return sorted_; }

    /// Calls f(entry) for every entry, added or in order.
    template <class F>
    void each(F&& f) {
        for (Entry& e : sorted_) f(e);
        for (Entry& e : added_) f(e);
    }

    std::size_t waiting() const { return added_.size(); }

private:
    // Added entries are looked up one by one until they are merged: a step
    // seldom begins more, and a first step of a full scene merges every so many.
    static constexpr std::size_t kBatch = 64;
    std::vector<Entry> sorted_, added_, scratch_;
    std::vector<PairKey> keys_, addedKeys_;  // theirs, in the same places
    bool dirty_ = false;  // some entry ended since the last tidy
};

}  // namespace sh::engine
