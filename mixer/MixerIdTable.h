#pragma once
// The map from a mixer's 32-bit line or control id to a value, with a fixed iteration order.
//
// Settings files list the controls in the order this table walks them, so files written by
// earlier versions of the program only stay comparable (and diffable) if the order never
// changes: 17 buckets, an id goes into bucket (id >> 4) % 17 at the head of the bucket's chain,
// and a walk runs through buckets 0 to 16, each from its head. Storing a value under an id that
// is already present replaces the value and keeps the entry where it is.

#include <array>
#include <cstddef>
#include <forward_list>
#include <utility>

#include "platform/core/WinTypes.h"

template <typename Value>
class CMixerIdTable {
public:
    static constexpr std::size_t kBuckets = 17;

    static constexpr std::size_t BucketOf(DWORD id) { return (id >> 4) % kBuckets; }

    // Stores value under id: a new id goes to the head of its bucket, a known id keeps its place.
    // Returns the stored value.
    Value& Set(DWORD id, Value value) {
        auto& bucket = m_buckets[BucketOf(id)];
        for (auto& entry : bucket) {
            if (entry.first == id) {
                entry.second = std::move(value);
                return entry.second;
            }
        }
        bucket.emplace_front(id, std::move(value));
        ++m_count;
        return bucket.front().second;
    }

    // The value stored under id, or null.
    Value* Lookup(DWORD id) {
        for (auto& entry : m_buckets[BucketOf(id)])
            if (entry.first == id)
                return &entry.second;
        return nullptr;
    }
    const Value* Lookup(DWORD id) const { return const_cast<CMixerIdTable*>(this)->Lookup(id); }

    // Removes id; false when it was not there.
    bool Remove(DWORD id) {
        auto& bucket = m_buckets[BucketOf(id)];
        for (auto before = bucket.before_begin(), it = bucket.begin(); it != bucket.end(); before = it++) {
            if (it->first == id) {
                bucket.erase_after(before);
                --m_count;
                return true;
            }
        }
        return false;
    }

    void Clear() {
        for (auto& bucket : m_buckets)
            bucket.clear();
        m_count = 0;
    }

    std::size_t Count() const { return m_count; }
    bool IsEmpty() const { return m_count == 0; }

    // Calls fn(id, value) for every entry in the table's walk order. fn must not add or remove
    // entries.
    template <typename Fn>
    void ForEach(Fn&& fn) const {
        for (const auto& bucket : m_buckets)
            for (const auto& entry : bucket)
                fn(entry.first, entry.second);
    }

private:
    std::array<std::forward_list<std::pair<DWORD, Value>>, kBuckets> m_buckets;
    std::size_t m_count = 0;
};
