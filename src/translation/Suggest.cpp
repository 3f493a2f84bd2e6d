#include "Suggest.h"

#include "AnsiCodePage.h"
#include "LocaleKey.h"
#include "NameIndex.h"
#include "Prefetch.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <stdexcept>
#include <unordered_set>
#include <utility>

namespace translation {

namespace {

constexpr std::uint32_t kNone = Suggestion::kNone;

// The shortest text that may be similar to another: with fewer than 4 characters, no edit leaves 0.8.
constexpr std::size_t kShortest = 4;
// Up to this length (the longer of the two texts), a similarity of 0.8 allows one edit, which may leave no
// trigram in common; the deletion table answers there.
constexpr std::size_t kOneEdit = 5;

void Decode(std::string_view bytes, std::u32string& out) {
    out.clear();
    strio::ansi::AppendCharacters(bytes, out);
}

std::uint64_t Mix(std::uint64_t x) noexcept {
    x ^= x >> 30;
    x *= 0xBF58476D1CE4E5B9ull;
    x ^= x >> 27;
    x *= 0x94D049BB133111EBull;
    x ^= x >> 31;
    return x;
}

// Each character's bit among 64: a text's bits say which characters it holds. A character of one text whose bit
// the other lacks is missing from the other, and characters of different bits are different characters: the
// bits that either text lacks of the other's count edits that any alignment needs.
std::uint64_t CharacterBit(char32_t c) noexcept {
    return std::uint64_t{1} << ((static_cast<std::uint32_t>(c) * 0x9E3779B1u) >> 26);
}

std::uint64_t CharacterBits(std::u32string_view text) noexcept {
    std::uint64_t bits = 0;
    for (const char32_t c : text)
        bits |= CharacterBit(c);
    return bits;
}

// Characters are below 2^21, so three of them make one 63-bit number.
std::uint64_t TrigramHash(const char32_t* p) noexcept {
    return Mix(std::uint64_t{p[0]} | std::uint64_t{p[1]} << 21 | std::uint64_t{p[2]} << 42);
}

// The hash of a text of 5 characters without its character `skip`, or of a text of 4 with `skip` past its end.
std::uint64_t DeletionHash(std::u32string_view text, std::size_t skip) noexcept {
    char32_t c[4];
    for (std::size_t i = 0, k = 0; i < text.size() && k < 4; ++i)
        if (i != skip)
            c[k++] = text[i];
    return Mix(TrigramHash(c) ^ c[3]);
}

// Texts up to this length are indexed by all their trigrams; longer ones by every third.
constexpr std::size_t kAllTrigrams = 8;

// The fewest of the indexed trigrams of a text of `length` characters that a text of `asked` characters within
// `edits` edits holds (counted with repeats). An edit spoils at most three overlapping trigrams, and at most one of
// trigrams that do not overlap; where the text is the shorter one, the edits include deletions that spoil at most
// two of its trigrams, which leaves at least `longer` - 2 - 3 `edits`.
std::size_t TrigramsShared(std::size_t asked, std::size_t length, std::size_t edits) noexcept {
    const std::size_t longer = std::max(asked, length);
    if (length <= kAllTrigrams)
        return longer - 2 - std::min(longer - 2, 3 * edits);
    return length / 3 - std::min(length / 3, edits);
}

std::size_t EditDistance(std::u32string_view a, std::u32string_view b, std::size_t bound,
                         std::vector<std::uint32_t>& rows) {
    while (!a.empty() && !b.empty() && a.front() == b.front()) {
        a.remove_prefix(1);
        b.remove_prefix(1);
    }
    while (!a.empty() && !b.empty() && a.back() == b.back()) {
        a.remove_suffix(1);
        b.remove_suffix(1);
    }
    if (a.size() > b.size())
        std::swap(a, b);
    const std::size_t m = a.size();
    const std::size_t n = b.size();
    if (n - m > bound)
        return bound + 1;
    if (m == 0)
        return n;
    // Ukkonen's band: only the cells within `bound` of the diagonal can stay within it. A cell outside the band
    // of its row holds `over`.
    const auto over = static_cast<std::uint32_t>(bound + 1);
    rows.assign(2 * (n + 1), over);
    std::uint32_t* prev = rows.data();
    std::uint32_t* cur = prev + n + 1;
    for (std::size_t j = 0; j <= std::min(n, bound); ++j)
        prev[j] = static_cast<std::uint32_t>(j);
    for (std::size_t i = 1; i <= m; ++i) {
        const std::size_t from = i > bound ? i - bound : 1;
        const std::size_t to = std::min(n, i + bound);
        cur[from - 1] = from == 1 && i <= bound ? static_cast<std::uint32_t>(i) : over;
        std::uint32_t least = cur[from - 1];
        for (std::size_t j = from; j <= to; ++j) {
            std::uint32_t d = prev[j - 1] + (a[i - 1] != b[j - 1] ? 1 : 0);
            d = std::min({d, prev[j] + 1, cur[j - 1] + 1, over});
            cur[j] = d;
            least = std::min(least, d);
        }
        if (to < n)
            cur[to + 1] = over;
        if (least > bound)
            return bound + 1;
        std::swap(prev, cur);
    }
    return std::min<std::size_t>(prev[n], bound + 1);
}

} // namespace

bool Suggests(std::string_view original, std::string_view translated) {
    return !original.empty() && !IsUntranslatedCopy(original, translated);
}

std::string MatchText(const Suggestion& suggestion) {
    switch (suggestion.Kind) {
    case SuggestionKind::Exact:
        return "完全";
    case SuggestionKind::Similar:
        return std::to_string(suggestion.Percent) + "%";
    case SuggestionKind::None:
        break;
    }
    return {};
}

std::u32string DecodeCharacters(std::string_view bytes) {
    std::u32string out;
    Decode(bytes, out);
    return out;
}

std::size_t BoundedEditDistance(std::u32string_view a, std::u32string_view b, std::size_t bound) {
    std::vector<std::uint32_t> rows;
    return EditDistance(a, b, bound, rows);
}

TranslationMemory::TranslationMemory(EntryTexts original, EntryTexts translation, const TranslationPairs& pairs,
                                     std::size_t longList)
    : original_(original), translation_(translation), pairs_(pairs),
      longList_(static_cast<std::ptrdiff_t>(std::min<std::size_t>(longList, PTRDIFF_MAX))) {
    if (original.size() >= kNone)
        throw std::length_error("too many entries to suggest translations from");
    std::vector<std::uint32_t> suggesting;
    suggesting.reserve(original.size());
    for (std::size_t o = 0; o < original.size(); ++o) {
        const std::uint32_t t = pairs.OfOriginal[o];
        if (t != TranslationPairs::kNone && Suggests(original[o], translation[t]))
            suggesting.push_back(static_cast<std::uint32_t>(o));
    }
    std::vector<std::uint32_t> textOf; // each suggesting entry's text, numbered in order of first appearance
    std::vector<std::uint32_t> firstEntry = CollectTexts(suggesting, textOf);

    // Each text read once, in file order: its length and the hashes of the trigrams the index lists.
    const std::size_t texts = firstEntry.size();
    std::vector<std::uint32_t> lengths(texts);
    std::vector<std::uint32_t> hashStart(texts + 1, 0);
    std::vector<std::uint32_t> hashes;
    {
        // Room for as many as the bytes allow (no more characters than bytes), so that the list is never copied.
        std::size_t most = 0;
        for (std::size_t k = 0; k < texts; ++k) {
            const std::size_t bytes = original[firstEntry[k]].size();
            most +=
                bytes <= kAllTrigrams ? std::max<std::size_t>(bytes, 2) - 2 : std::max<std::size_t>(6, bytes / 3 + 1);
        }
        hashes.reserve(most);
    }
    std::vector<std::uint64_t> bits(texts);
    std::u32string chars;
    for (std::size_t k = 0; k < texts; ++k) {
        Decode(original[firstEntry[k]], chars);
        lengths[k] = static_cast<std::uint32_t>(chars.size());
        bits[k] = CharacterBits(chars);
        const std::size_t step = chars.size() <= kAllTrigrams ? 1 : 3;
        if (chars.size() >= kOneEdit)
            for (std::size_t i = 0; i + 3 <= chars.size(); i += step)
                hashes.push_back(static_cast<std::uint32_t>(TrigramHash(chars.data() + i)));
        if (hashes.size() >= kNone)
            throw std::length_error("too many characters to suggest translations from");
        hashStart[k + 1] = static_cast<std::uint32_t>(hashes.size());
    }

    const std::vector<std::uint32_t> byLength = NumberByLength(lengths, suggesting, textOf);
    bits_.resize(texts);
    for (std::size_t t = 0; t < texts; ++t)
        bits_[t] = bits[byLength[t]];
    BuildTrigrams(hashes, hashStart, byLength);
    BuildDeletions();
}

std::vector<std::uint32_t> TranslationMemory::NumberByLength(std::span<const std::uint32_t> lengths,
                                                             std::span<const std::uint32_t> suggesting,
                                                             std::span<const std::uint32_t> textOf) {
    const std::size_t texts = lengths.size();
    // Renumbered by length, then first appearance, so that the texts of a range of lengths are a range of numbers.
    std::vector<std::uint32_t> byLength(texts);
    for (std::size_t k = 0; k < texts; ++k)
        byLength[k] = static_cast<std::uint32_t>(k);
    std::stable_sort(byLength.begin(), byLength.end(),
                     [&lengths](std::uint32_t a, std::uint32_t b) { return lengths[a] < lengths[b]; });
    std::vector<std::uint32_t> number(texts);
    length_.resize(texts);
    for (std::size_t t = 0; t < texts; ++t) {
        number[byLength[t]] = static_cast<std::uint32_t>(t);
        length_[t] = lengths[byLength[t]];
    }
    for (Slot& slot : slots_)
        if (slot.text != 0)
            slot.text = number[slot.text - 1] + 1;
    entryStart_.assign(texts + 1, 0);
    for (std::uint32_t k : textOf)
        ++entryStart_[number[k] + 1];
    for (std::size_t t = 0; t < texts; ++t)
        entryStart_[t + 1] += entryStart_[t];
    entries_.resize(suggesting.size());
    {
        std::vector<std::uint32_t> next(entryStart_.begin(), entryStart_.end() - 1);
        for (std::size_t i = 0; i < suggesting.size(); ++i)
            entries_[next[number[textOf[i]]]++] = suggesting[i];
    }
    chosen_.resize(texts);
    for (std::uint32_t t = 0; t < texts; ++t)
        chosen_[t] = Choose(std::span<const std::uint32_t>(&t, 1));
    return byLength;
}

void TranslationMemory::BuildTrigrams(std::span<const std::uint32_t> hashes, std::span<const std::uint32_t> hashStart,
                                      std::span<const std::uint32_t> byLength) {
    const std::size_t texts = byLength.size();
    // The trigram lists, counted and then filled in the texts' numbers; about eight trigrams to a bucket.
    bucketStart_.assign(std::bit_ceil(std::max<std::size_t>(1024, hashes.size() / 8)) + 1, 0);
    bucketMask_ = static_cast<std::uint32_t>(bucketStart_.size() - 2);
    for (std::uint32_t hash : hashes)
        ++bucketStart_[(hash & bucketMask_) + 1];
    for (std::size_t b = 1; b < bucketStart_.size(); ++b)
        bucketStart_[b] += bucketStart_[b - 1];
    postings_.resize(hashes.size());
    {
        std::vector<std::uint32_t> next(bucketStart_.begin(), bucketStart_.end() - 1);
        for (std::uint32_t t = 0; t < texts; ++t)
            for (std::uint32_t h = hashStart[byLength[t]]; h < hashStart[byLength[t] + 1]; ++h)
                postings_[next[hashes[h] & bucketMask_]++] = t;
    }
}

std::vector<std::uint32_t> TranslationMemory::CollectTexts(std::span<const std::uint32_t> entries,
                                                           std::vector<std::uint32_t>& textOf) {
    slots_.assign(std::bit_ceil(std::max<std::size_t>(16, entries.size() * 2)), Slot{});
    slotMask_ = slots_.size() - 1;
    std::vector<std::uint32_t> firstEntry;
    textOf.resize(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::string_view bytes = original_[entries[i]];
        const std::size_t hash = table::NameIndex::Hash(bytes);
        const auto tag = static_cast<std::uint32_t>(hash >> 32);
        std::size_t s = hash & slotMask_;
        for (; slots_[s].text != 0; s = (s + 1) & slotMask_)
            if (slots_[s].tag == tag && original_[firstEntry[slots_[s].text - 1]] == bytes)
                break;
        if (slots_[s].text == 0) {
            firstEntry.push_back(entries[i]);
            slots_[s] = {tag, static_cast<std::uint32_t>(firstEntry.size())};
        }
        textOf[i] = slots_[s].text - 1;
    }
    return firstEntry;
}

void TranslationMemory::BuildDeletions() {
    std::u32string chars;
    for (std::uint32_t t = IdsOfLength(kShortest); t < IdsOfLength(kOneEdit + 1); ++t) {
        Decode(original_[entries_[entryStart_[t]]], chars);
        if (chars.size() == kShortest)
            deletions_.push_back({DeletionHash(chars, kShortest), t});
        else
            for (std::size_t skip = 0; skip < kOneEdit; ++skip)
                deletions_.push_back({DeletionHash(chars, skip), t});
    }
    std::sort(deletions_.begin(), deletions_.end(), [](const Deletion& a, const Deletion& b) {
        return a.hash < b.hash || (a.hash == b.hash && a.text < b.text);
    });
}

std::uint32_t TranslationMemory::IdsOfLength(std::size_t length) const noexcept {
    return static_cast<std::uint32_t>(std::lower_bound(length_.begin(), length_.end(), length) - length_.begin());
}

std::uint32_t TranslationMemory::Exact(std::string_view bytes) const noexcept {
    const std::size_t hash = table::NameIndex::Hash(bytes);
    const auto tag = static_cast<std::uint32_t>(hash >> 32);
    for (std::size_t s = hash & slotMask_; slots_[s].text != 0; s = (s + 1) & slotMask_) {
        const std::uint32_t t = slots_[s].text - 1;
        if (slots_[s].tag == tag && original_[entries_[entryStart_[t]]] == bytes)
            return t;
    }
    return kNone;
}

std::uint32_t TranslationMemory::Choose(std::span<const std::uint32_t> texts) const {
    if (texts.size() == 1 && entryStart_[texts[0] + 1] - entryStart_[texts[0]] == 1)
        return pairs_.OfOriginal[entries_[entryStart_[texts[0]]]];
    // Each translated text with the original's entries that give it, in file order: the longest run wins, then
    // the one that starts first.
    std::vector<std::pair<std::string_view, std::uint32_t>> given;
    for (std::uint32_t t : texts)
        for (std::uint32_t e = entryStart_[t]; e < entryStart_[t + 1]; ++e)
            given.emplace_back(translation_[pairs_.OfOriginal[entries_[e]]], entries_[e]);
    std::sort(given.begin(), given.end());
    std::size_t bestCount = 0;
    std::uint32_t bestEntry = kNone;
    for (std::size_t i = 0; i < given.size();) {
        std::size_t j = i;
        while (j < given.size() && given[j].first == given[i].first)
            ++j;
        if (j - i > bestCount || (j - i == bestCount && given[i].second < bestEntry)) {
            bestCount = j - i;
            bestEntry = given[i].second;
        }
        i = j;
    }
    return pairs_.OfOriginal[bestEntry];
}

Suggestion TranslationMemory::Suggest(std::string_view text) {
    return Suggest(text, own_);
}

Suggestion TranslationMemory::Suggest(std::string_view text, Asker& asker, std::string_view near) const {
    if (text.empty())
        return {};
    if (const std::uint32_t t = Exact(text); t != kNone)
        return {SuggestionKind::Exact, 100, chosen_[t]};
    Decode(text, asker.query_);
    if (asker.query_.size() < kShortest || length_.empty())
        return {};
    asker.queryBits_ = CharacterBits(asker.query_);
    if (asker.counts_.size() != length_.size())
        asker.counts_.assign(length_.size(), 0);
    asker.best_.clear();
    // A similar text known at the start narrows the search to the texts at least as similar.
    asker.seed_ = kNone;
    if (!near.empty() && near != text)
        if (const std::uint32_t seed = Exact(near); seed != kNone) {
            Consider(asker, seed);
            if (!asker.best_.empty())
                asker.seed_ = seed;
        }
    if (asker.query_.size() <= kOneEdit)
        SimilarByDeletions(asker);
    SimilarByTrigrams(asker);
    if (asker.best_.empty())
        return {};
    std::vector<std::uint32_t>& tied = asker.tied_;
    tied.clear();
    for (const Candidate& c : asker.best_)
        tied.push_back(c.text);
    std::sort(tied.begin(), tied.end());
    const Candidate& b = asker.best_.front();
    const auto percent = static_cast<std::uint8_t>(100 * (b.length - b.distance) / b.length);
    return {SuggestionKind::Similar, percent, tied.size() == 1 ? chosen_[tied[0]] : Choose(tied)};
}

std::size_t TranslationMemory::EditsAllowed(const Asker& asker, std::size_t longer) noexcept {
    std::size_t bound = longer / 5;
    // No worse than the best so far: distance / longer <= best distance / best longer.
    if (!asker.best_.empty())
        bound = std::min<std::size_t>(bound, longer * asker.best_.front().distance / asker.best_.front().length);
    return bound;
}

void TranslationMemory::Consider(Asker& asker, std::uint32_t text) const {
    if (text == asker.seed_) // compared before any other
        return;
    const std::u32string_view query = asker.query_;
    std::vector<Candidate>& best = asker.best_;
    const std::size_t longer = std::max<std::size_t>(query.size(), length_[text]);
    const std::size_t bound = EditsAllowed(asker, longer);
    // Before the text is read: the characters that either text lacks of the other's.
    const std::uint64_t bits = bits_[text];
    if (static_cast<std::size_t>(
            std::max(std::popcount(asker.queryBits_ & ~bits), std::popcount(bits & ~asker.queryBits_))) > bound)
        return;
    Decode(original_[entries_[entryStart_[text]]], asker.candidate_);
    const std::size_t distance = EditDistance(query, asker.candidate_, bound, asker.rows_);
    if (distance > bound)
        return;
    const Candidate c{text, static_cast<std::uint32_t>(distance), static_cast<std::uint32_t>(longer)};
    if (!best.empty() &&
        std::uint64_t{c.distance} * best.front().length > std::uint64_t{best.front().distance} * c.length)
        return;
    if (!best.empty() &&
        std::uint64_t{c.distance} * best.front().length < std::uint64_t{best.front().distance} * c.length)
        best.clear();
    best.push_back(c);
}

void TranslationMemory::SimilarByDeletions(Asker& asker) const {
    // A text of 4 characters is one of 5 without one character; two texts of 5 with one character replaced are
    // the same without it.
    const std::u32string_view query = asker.query_;
    std::vector<std::uint8_t>& counts = asker.counts_;
    std::vector<std::uint32_t>& touched = asker.touched_;
    touched.clear();
    const auto find = [&](std::uint64_t hash) {
        auto it = std::lower_bound(deletions_.begin(), deletions_.end(), hash,
                                   [](const Deletion& d, std::uint64_t h) { return d.hash < h; });
        for (; it != deletions_.end() && it->hash == hash; ++it) {
            const std::size_t longer = std::max<std::size_t>(query.size(), length_[it->text]);
            if (longer != kOneEdit || counts[it->text] != 0)
                continue;
            counts[it->text] = 1;
            touched.push_back(it->text);
        }
    };
    if (query.size() == kShortest)
        find(DeletionHash(query, kShortest));
    else
        for (std::size_t skip = 0; skip < kOneEdit; ++skip)
            find(DeletionHash(query, skip));
    for (std::uint32_t t : touched) {
        counts[t] = 0;
        Consider(asker, t);
    }
}

std::size_t TranslationMemory::OpenLists(Asker& asker, std::uint32_t low, std::uint32_t high, std::size_t fewest,
                                         std::size_t& skipped) const {
    const std::u32string_view query = asker.query_;
    const std::size_t m = query.size();
    // The query's buckets, each with how often its trigrams occur, and the part of its list within reach. The
    // buckets' places are asked for all at once, so that their reads from memory overlap.
    std::vector<std::uint32_t>& buckets = asker.buckets_;
    buckets.clear();
    for (std::size_t i = 0; i + 3 <= m; ++i)
        buckets.push_back(static_cast<std::uint32_t>(TrigramHash(query.data() + i)) & bucketMask_);
    for (std::uint32_t b : buckets)
        table::PrefetchAddress(&bucketStart_[b]);
    std::sort(buckets.begin(), buckets.end());
    std::vector<List>& lists = asker.lists_;
    lists.clear();
    for (std::size_t i = 0; i < buckets.size();) {
        std::size_t j = i;
        while (j < buckets.size() && buckets[j] == buckets[i])
            ++j;
        const std::uint32_t* first = postings_.data() + bucketStart_[buckets[i]];
        const std::uint32_t* last = postings_.data() + bucketStart_[buckets[i] + 1];
        table::PrefetchAddress(first);
        lists.push_back({static_cast<std::uint32_t>(j - i), first, last});
        i = j;
    }
    for (List& list : lists) {
        list.begin = std::lower_bound(list.begin, list.end, low);
        list.end = std::lower_bound(list.begin, list.end, high);
    }
    // A text within reach shares at least `fewest` of its indexed trigrams, so it is in one of the lists left after
    // any that hold fewer than `fewest` of the query's trigrams together. Long lists (a common ending in a
    // language's texts) are left out that way and looked into only for the texts found in the others.
    std::sort(lists.begin(), lists.end(),
              [](const List& a, const List& b) { return a.end - a.begin < b.end - b.begin; });
    std::size_t probed = lists.size();
    while (probed > 0 && lists[probed - 1].end - lists[probed - 1].begin > longList_ &&
           skipped + lists[probed - 1].repeats < fewest)
        skipped += lists[--probed].repeats;
    return probed;
}

void TranslationMemory::SimilarByTrigrams(Asker& asker) const {
    const std::size_t m = asker.query_.size();
    if (m < kOneEdit)
        return;
    // Lengths within reach: no more edits apart than the similarity allows (a fifth of the longer text, and no
    // more than the best text so far); pairs whose longer text has 5 characters or fewer are the deletion table's.
    const std::size_t shortest = std::max(m - EditsAllowed(asker, m), m <= kOneEdit ? kOneEdit + 1 : kOneEdit);
    std::size_t longest = m;
    while (longest + 1 - m <= EditsAllowed(asker, longest + 1))
        ++longest;
    if (shortest > longest)
        return;
    const std::uint32_t low = IdsOfLength(shortest);
    const std::uint32_t high = IdsOfLength(longest + 1);
    if (low >= high)
        return;
    std::size_t fewest = m;
    for (std::size_t n = shortest; n <= longest; ++n)
        fewest = std::min(fewest, TrigramsShared(m, n, EditsAllowed(asker, std::max(m, n))));

    std::size_t skipped = 0;
    const std::size_t probed = OpenLists(asker, low, high, fewest, skipped);
    const std::vector<List>& lists = asker.lists_;
    std::vector<std::uint8_t>& counts = asker.counts_;
    std::vector<std::uint32_t>& touched = asker.touched_;

    // Counted in bytes, to keep the counters in the processor's cache; a count that reaches kFull is enough for
    // any text.
    constexpr std::uint8_t kFull = 255;
    touched.clear();
    for (std::size_t l = 0; l < probed; ++l) {
        for (const std::uint32_t* p = lists[l].begin; p != lists[l].end;) {
            const std::uint32_t t = *p;
            std::uint32_t repeats = 0;
            for (; p != lists[l].end && *p == t; ++p)
                ++repeats;
            std::uint8_t& count = counts[t];
            if (count == 0)
                touched.push_back(t);
            count =
                static_cast<std::uint8_t>(std::min<std::uint32_t>(kFull, count + std::min(repeats, lists[l].repeats)));
        }
    }
    for (std::uint32_t t : touched) {
        std::size_t shared = counts[t];
        counts[t] = 0;
        if (shared + skipped < fewest)
            continue;
        const std::size_t needed =
            TrigramsShared(m, length_[t], EditsAllowed(asker, std::max<std::size_t>(m, length_[t])));
        if (shared < kFull && shared + skipped < needed)
            continue;
        for (std::size_t l = probed; l < lists.size() && shared < needed; ++l) {
            const auto [from, to] = std::equal_range(lists[l].begin, lists[l].end, t);
            shared += std::min<std::size_t>(static_cast<std::size_t>(to - from), lists[l].repeats);
        }
        if (shared >= needed || shared >= kFull)
            Consider(asker, t);
    }
}

std::size_t TranslationMemory::MemoryBytes() const noexcept {
    const auto bytes = [](const auto& v) { return v.capacity() * sizeof(v[0]); };
    return bytes(length_) + bytes(bits_) + bytes(entryStart_) + bytes(entries_) + bytes(chosen_) + bytes(slots_) +
           bytes(bucketStart_) + bytes(postings_) + bytes(deletions_) + bytes(own_.counts_) + bytes(own_.touched_) +
           bytes(own_.buckets_) + bytes(own_.lists_);
}

std::vector<std::vector<std::uint32_t>> TextsTranslatedTwoWays(EntryTexts original, EntryTexts translation,
                                                               const TranslationPairs& pairs) {
    // Each text's entries chained in file order from its first, found through a table of open addressing (the
    // first and the last entry of each text, plus one); a text whose later entry differs from the first is marked.
    struct Ends {
        std::uint32_t tag = 0;
        std::uint32_t first = 0;
        std::uint32_t last = 0;
    };
    std::vector<Ends> table(std::bit_ceil(std::max<std::size_t>(16, original.size() * 2)));
    const std::size_t mask = table.size() - 1;
    std::vector<std::uint32_t> next(original.size(), kNone);
    std::vector<std::uint32_t> twoWays; // first entries
    std::vector<bool> marked(original.size(), false);
    const auto translated = [&](std::uint32_t o) { return translation[pairs.OfOriginal[o]]; };
    for (std::uint32_t o = 0; o < original.size(); ++o) {
        const std::uint32_t t = pairs.OfOriginal[o];
        if (t == TranslationPairs::kNone || !Suggests(original[o], translation[t]))
            continue;
        const std::size_t hash = table::NameIndex::Hash(original[o]);
        const auto tag = static_cast<std::uint32_t>(hash >> 32);
        std::size_t s = hash & mask;
        for (; table[s].first != 0; s = (s + 1) & mask)
            if (table[s].tag == tag && original[table[s].first - 1] == original[o])
                break;
        Ends& ends = table[s];
        if (ends.first == 0) {
            ends = {tag, o + 1, o};
            continue;
        }
        const std::uint32_t first = ends.first - 1;
        next[ends.last] = o;
        ends.last = o;
        if (!marked[first] && translated(o) != translated(first)) {
            marked[first] = true;
            twoWays.push_back(first);
        }
    }
    std::sort(twoWays.begin(), twoWays.end());
    std::vector<std::vector<std::uint32_t>> groups;
    for (std::uint32_t first : twoWays) {
        std::vector<std::uint32_t>& group = groups.emplace_back();
        std::unordered_set<std::string_view> seen;
        for (std::uint32_t o = first; o != kNone; o = next[o])
            if (seen.insert(translated(o)).second)
                group.push_back(o);
    }
    return groups;
}

std::vector<Suggestion> SuggestTranslations(EntryTexts original, EntryTexts translation, const TranslationPairs& pairs,
                                            std::span<const std::string_view> texts) {
    TranslationMemory memory(original, translation, pairs);
    std::vector<Suggestion> suggestions;
    suggestions.reserve(texts.size());
    for (std::string_view text : texts)
        suggestions.push_back(memory.Suggest(text));
    return suggestions;
}

} // namespace translation
