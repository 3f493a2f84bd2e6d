/*
 * Numbers repeated entries in one pass over the shared positions: each is looked up among those
 * before it, then added to the table. The number comes from the nearest earlier match, so the
 * third of three equal entries gets 2 + 1 = 3.
 */
#include "Occurrences.h"

#include "LocaleKey.h"

#include <limits>
#include <string>
#include <string_view>

namespace translation {

std::vector<std::uint32_t> CountOccurrences(std::size_t count, std::span<const std::uint32_t> shared,
                                            const std::function<strio::StrEntryView(std::size_t)>& entry) {
    constexpr std::uint32_t kEnd = std::numeric_limits<std::uint32_t>::max();
    std::vector<std::uint32_t> occurrence(count, 1);
    const std::size_t n = shared.size();
    std::size_t buckets = 1;
    // A power of two, so that the mask below can pick the bucket: 5 shared entries get 16.
    while (buckets < 2 * n)
        buckets *= 2;
    std::vector<std::uint32_t> head(buckets, kEnd);
    std::vector<std::uint32_t> next(n, kEnd);
    std::vector<std::uint64_t> hashes(n);
    std::string key;
    std::string other;
    const std::hash<std::string_view> hash;
    for (std::size_t i = 0; i < n; ++i) {
        const strio::StrEntryView e = entry(shared[i]);
        key.clear();
        table::AppendFoldKey(e.Id, key);
        hashes[i] = hash(key) * 0x9E3779B97F4A7C15ull ^ hash(e.Text);
        std::uint32_t& bucket = head[hashes[i] & (buckets - 1)];
        for (std::uint32_t j = bucket; j != kEnd; j = next[j]) {
            const strio::StrEntryView earlier = entry(shared[j]);
            // Equal hashes prove nothing, so text and key are compared too; the key is folded only
            // once the cheaper tests pass.
            if (hashes[j] != hashes[i] || earlier.Text != e.Text)
                continue;
            other.clear();
            table::AppendFoldKey(earlier.Id, other);
            if (other == key) {
                occurrence[shared[i]] = occurrence[shared[j]] + 1; // the chain holds the latest first
                break;
            }
        }
        // The chains link places in `shared`, not entry numbers; `bucket` refers into `head`, so
        // its old value is kept first.
        next[i] = bucket;
        bucket = static_cast<std::uint32_t>(i);
    }
    return occurrence;
}

} // namespace translation
