#pragma once

#include "TranslationPairs.h"
#include "uTarvStrIo.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Suggestions for the texts still to translate, taken from the old translation: what an entry of its original
// with the same text was translated as, else what the most similar text was translated as. Only an entry whose
// translation is one (paired, and no untranslated copy: TranslationPairs.h) suggests anything.
namespace translation {

// The texts of a list's entries, whichever kind of list it is; the list must outlive it.
class EntryTexts {
public:
    EntryTexts(const strio::StrList& list) noexcept // NOLINT: stands for the list
        : list_(&list), size_(list.size()), text_(&TextOf<strio::StrList>) {}
    EntryTexts(const strio::PackedStrList& list) noexcept // NOLINT: stands for the list
        : list_(&list), size_(list.size()), text_(&TextOf<strio::PackedStrList>) {}

    std::string_view operator[](std::size_t i) const noexcept { return text_(list_, i); }
    std::size_t size() const noexcept { return size_; }

private:
    template <typename List> static std::string_view TextOf(const void* list, std::size_t i) noexcept {
        return (*static_cast<const List*>(list))[i].Text;
    }
    const void* list_;
    std::size_t size_;
    std::string_view (*text_)(const void*, std::size_t) noexcept;
};

// Whether an entry of the original, paired with a translation's entry, suggests its translated text: the original's
// text is not empty and the translated one is no untranslated copy of it.
bool Suggests(std::string_view original, std::string_view translated);

enum class SuggestionKind : std::uint8_t { None, Exact, Similar };

struct Suggestion {
    static constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();
    SuggestionKind Kind = SuggestionKind::None;
    // The similarity in whole percent, rounded down (a similarity of 0.799 is never shown as 80%); 100 for an
    // exact one.
    std::uint8_t Percent = 0;
    std::uint32_t Translation = kNone; // the old translation's entry whose text is suggested, or kNone

    friend bool operator==(const Suggestion&, const Suggestion&) = default;
};

// What the to-do list's column 一致 shows: "完全", the percentage such as "86%", or nothing; UTF-8.
std::string MatchText(const Suggestion& suggestion);

// Texts are compared as characters, decoded as strio::ansi::ToUtf16 decodes them, a surrogate pair counted as
// one character.
std::u32string DecodeCharacters(std::string_view bytes);

// The edit distance (insertions, deletions, replacements of one character each) of `a` and `b` where it is at
// most `bound`, else bound + 1. Costs about (2 bound + 1) times the shorter length.
std::size_t BoundedEditDistance(std::u32string_view a, std::u32string_view b, std::size_t bound);

// The translated texts of an old translation, looked up by the text of its original's entries.
//  - Exact: the entries whose text equals the text asked for, byte for byte, whatever their IDs; of their
//    translations the one given most often, then the one given first in the original's file order.
//  - Similar, where no text is equal: the entries whose text is the most similar to the one asked for, with a
//    similarity of at least 0.8, chosen among as above. Similarity = 1 - (edit distance in characters) / (the
//    longer text's length in characters). Texts shorter than 4 characters get none.
// Empty texts neither get nor give a suggestion.
//
// The similar search compares a text with few entries: candidates come from an index of the character trigrams
// of the original's distinct texts, and only those sharing enough trigrams to be within the distance allowed are
// compared, with the distance bounded; a text whose characters (a bit for each among 64) differ from the query's
// by more than the edits allowed is not even read. The memory does not change once made: threads may ask at once, each
// with an Asker of its own, which keeps the counters and buffers of a search between its asks.
class TranslationMemory {
public:
    class Asker {
        friend class TranslationMemory;
        struct List {
            std::uint32_t repeats = 0; // how often the query holds the bucket's trigrams
            const std::uint32_t* begin = nullptr;
            const std::uint32_t* end = nullptr;
        };
        struct Candidate {
            std::uint32_t text = 0;
            std::uint32_t distance = 0;
            std::uint32_t length = 0;
        };
        std::vector<std::uint8_t> counts_; // indexed trigrams in common with the text asked for, per text
        std::vector<std::uint32_t> touched_;
        std::vector<std::uint32_t> buckets_;
        std::vector<List> lists_;
        std::vector<Candidate> best_;
        std::u32string query_;
        std::uint64_t queryBits_ = 0; // the query's characters, as CharacterBits gives them
        std::u32string candidate_;
        std::vector<std::uint32_t> rows_; // the edit distance's two rows
        std::vector<std::uint32_t> tied_;
        std::uint32_t seed_ = std::numeric_limits<std::uint32_t>::max(); // the text compared first, or none
    };

    // `original` and `translation` must outlive the memory. A trigram list with more than `longList` texts of the
    // lengths within reach of a text asked for is left out of the first count where it can be, and looked into
    // only for the texts found in the others.
    TranslationMemory(EntryTexts original, EntryTexts translation, const TranslationPairs& pairs,
                      std::size_t longList = 512);

    // One thread at a time through the memory's own asker; any number, each through its own.
    Suggestion Suggest(std::string_view text);
    // With `near`: a text that the one asked for is likely to be like (the text that an updated entry replaced).
    // Where the memory holds it and it is similar enough, the search starts from it and looks only for texts at
    // least as similar. The suggestion is the same as without it.
    Suggestion Suggest(std::string_view text, Asker& asker, std::string_view near = {}) const;

    // Bytes held by the index and its look-up tables.
    std::size_t MemoryBytes() const noexcept;

private:
    using Candidate = Asker::Candidate;
    using List = Asker::List;

    // Numbers the distinct texts of `entries` in order of first appearance into the look-up table, with each
    // entry's number in `textOf`; returns each text's first entry.
    std::vector<std::uint32_t> CollectTexts(std::span<const std::uint32_t> entries, std::vector<std::uint32_t>& textOf);
    // Numbers the texts by length, then first appearance (`lengths` and the numbers of `textOf` in that order), and
    // files the suggesting entries under them; returns the first numbers in the order of the new ones.
    std::vector<std::uint32_t> NumberByLength(std::span<const std::uint32_t> lengths,
                                              std::span<const std::uint32_t> suggesting,
                                              std::span<const std::uint32_t> textOf);
    // The trigram lists from each text's trigram hashes (text k's from hashStart[k] on, k in first numbering).
    void BuildTrigrams(std::span<const std::uint32_t> hashes, std::span<const std::uint32_t> hashStart,
                       std::span<const std::uint32_t> byLength);
    void BuildDeletions();
    std::uint32_t Exact(std::string_view bytes) const noexcept;
    // The entry chosen among the entries of the given distinct texts: the translation given most often, then
    // first in file order; its old translation's entry.
    std::uint32_t Choose(std::span<const std::uint32_t> texts) const;
    void SimilarByTrigrams(Asker& asker) const;
    // The query's trigram lists, within the texts numbered `low` to `high`, in lists_ from the shortest; returns how
    // many to count, the others (long ones, holding fewer than `fewest` of the query's trigrams together, that many
    // in `skipped`) to look into only for the texts found in the first.
    std::size_t OpenLists(Asker& asker, std::uint32_t low, std::uint32_t high, std::size_t fewest,
                          std::size_t& skipped) const;
    void SimilarByDeletions(Asker& asker) const;
    void Consider(Asker& asker, std::uint32_t text) const;
    // The most edits a text compared with the query may be apart from it, where the longer of the two has `longer`
    // characters: a fifth of that, and no more than the best text so far allows.
    static std::size_t EditsAllowed(const Asker& asker, std::size_t longer) noexcept;
    std::uint32_t IdsOfLength(std::size_t length) const noexcept; // the first distinct text at least that long

    EntryTexts original_;
    EntryTexts translation_;
    const TranslationPairs& pairs_;
    std::ptrdiff_t longList_;

    // The distinct texts of the entries that suggest, numbered by length in characters, then by first entry.
    std::vector<std::uint32_t> length_;     // each text's length in characters, ascending
    std::vector<std::uint32_t> entryStart_; // each text's entries: entries_[entryStart_[t] .. entryStart_[t + 1])
    std::vector<std::uint32_t> entries_;    // the original's entries, in file order within each text
    std::vector<std::uint32_t> chosen_;     // each text's suggested translation entry
    std::vector<std::uint64_t> bits_;       // each text's characters, a bit for each (a bit may stand for several)

    // Byte texts to their number: open addressing, each slot the high bits of the text's hash and number + 1.
    struct Slot {
        std::uint32_t tag = 0;
        std::uint32_t text = 0;
    };
    std::vector<Slot> slots_;
    std::size_t slotMask_ = 0;

    // The trigram index: each trigram's bucket lists the texts (of 5 characters or more) that hold it, once per
    // occurrence, in ascending number, so that the texts of a range of lengths are one range of each list. A text
    // of up to 8 characters is listed under each of its trigrams; a longer one under every third, which keeps
    // the index to a third of its characters: within the edit distance allowed, enough of those trigrams that do
    // not overlap are left intact to find it by. Trigrams share a bucket where their hashes meet; that only adds
    // candidates, never loses one.
    std::vector<std::uint32_t> bucketStart_;
    std::vector<std::uint32_t> postings_;
    std::uint32_t bucketMask_ = 0;

    // For texts of 4 and 5 characters, where one edit is all that a similarity of 0.8 allows and trigrams prove
    // nothing: the hash of each text of 4 characters, and of each of the 4-character texts that one deletion makes
    // of a text of 5, sorted, each with its text.
    struct Deletion {
        std::uint64_t hash = 0;
        std::uint32_t text = 0;
    };
    std::vector<Deletion> deletions_;

    Asker own_;
};

// The original's texts translated in more than one way: for each text of the original whose entries that suggest
// (as TranslationMemory takes them) have different translations, the first entry of each translation, in file
// order; the groups in the order of their first entries.
std::vector<std::vector<std::uint32_t>> TextsTranslatedTwoWays(EntryTexts original, EntryTexts translation,
                                                               const TranslationPairs& pairs);

// One suggestion for each of `texts`.
std::vector<Suggestion> SuggestTranslations(EntryTexts original, EntryTexts translation, const TranslationPairs& pairs,
                                            std::span<const std::string_view> texts);

} // namespace translation
