/*
 * Checks how translations of earlier texts are suggested for new ones, from the single lookup up
 * to the to-do list written out of a carry. PairTranslation matches the entries of the two lists,
 * TranslationMemory answers from those pairs, and AddSuggestions puts its answers into a carried
 * translation. Fixed cases pin the rules for exact matches, similarity and ties. Seeded random
 * texts then compare the index with EveryEntry, a plain search that applies the same rules to
 * every entry, and BoundedEditDistance with a plain Distance. Texts are written in UTF-8 or as
 * characters and converted to the ANSI code page before they are looked up.
 */
#include "Suggest.h"

#include "AnsiCodePage.h"
#include "Carry.h"
#include "CsvTable.h"
#include "Entries.h"
#include "Merge.h"
#include "TranslatorLists.h"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <map>
#include <random>

using namespace table;
using namespace translation;

namespace {

using tabletest::Entries;
using tabletest::List;

// "完全:translation", "86%:translation" or "" for the suggestion made for `text`; UTF-8.
std::string Suggested(const strio::StrList& original, const strio::StrList& translation, const std::string& text) {
    const TranslationPairs pairs = PairTranslation(original, translation);
    TranslationMemory memory(original, translation, pairs);
    const Suggestion s = memory.Suggest(strio::ansi::FromUtf8(text));
    if (s.Kind == SuggestionKind::None)
        return "";
    // The suggestion holds an index into the translation list, not into the original, so the text
    // is read from there; with duplicate or reordered IDs the two indexes differ.
    return MatchText(s) + ":" + strio::ansi::ToUtf8(translation[s.Translation].Text);
}

// One lookup: the lists that make up the memory, the text asked for, and the answer in the form
// Suggested returns, where an empty string means no suggestion.
struct SuggestCase {
    const char* name;
    Entries original, translation;
    std::string text; // the row's current text
    std::string suggested;
};

// 50 characters; the same with 7 of them replaced (similarity 1 - 7/50 = 0.86); with 9 replaced and 2 added
// (1 - 11/52 = 0.788).
const std::string k50 =
    "あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめもやゆよらりるれろわをんアイウエ";
const std::string k50less7 =
    "あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめもやゆよらりるれろ１２３４５６７";
const std::string k52less11 =
    "あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめもやゆよら１２３４５６７８９０Ａ";

// Similarity is 1 minus the edits over the length of the longer text, and 0.8 is still enough.
// "ABCE" against "ABCDE" is 1 edit of 5 characters, so 80%; "ABCX" against "ABCD" is 1 of 4, so
// 75% and nothing. Lengths count characters, not bytes: "ABCD示" against "ABCD表" differs in 2 of 6
// bytes, which would fall short at 66%.
const SuggestCase kCases[] = {
    {"the same text under another ID", {{"A", "はい"}}, {{"A", "Yes"}}, "はい", "完全:Yes"},
    {"of two translations of one text, the one given more often",
     {{"A", "閉じる"}, {"B", "閉じる"}, {"C", "閉じる"}},
     {{"A", "Close"}, {"B", "Shut"}, {"C", "Shut"}},
     "閉じる",
     "完全:Shut"},
    {"of two translations given as often, the first in the original's order",
     {{"A", "閉じる"}, {"B", "閉じる"}},
     {{"B", "Shut"}, {"A", "Close"}},
     "閉じる",
     "完全:Close"},
    {"an exact text wins over a more similar looking one",
     {{"A", "ファイルを開く"}, {"B", "ファイルを開く。"}},
     {{"A", "Open file"}, {"B", "Open the file."}},
     "ファイルを開く。",
     "完全:Open the file."},
    {"a similar text at 0.86 (7 of 50 characters replaced)", {{"A", k50}}, {{"A", "long"}}, k50less7, "86%:long"},
    {"at 0.79 (11 edits, 52 characters) nothing", {{"A", k50}}, {{"A", "long"}}, k52less11, ""},
    {"at exactly 0.8 (1 of 5)", {{"A", "ABCDE"}}, {{"A", "abcde"}}, "ABCDX", "80%:abcde"},
    {"the most similar, not the first",
     {{"A", "ABCDEFGHIJ"}, {"B", "ABCDEFGHIX"}},
     {{"A", "two off"}, {"B", "one off"}},
     "ABCDEFGHXX",
     "90%:one off"},
    {"of equally similar texts, the translation given most often",
     {{"A", "ABCDEFGHIJ"}, {"B", "ABCDEFGHIK"}, {"C", "ABCDEFGHIL"}, {"D", "ABCDEFGHIK"}},
     {{"A", "rare"}, {"B", "often"}, {"C", "often"}, {"D", "often"}},
     "ABCDEFGHIZ",
     "90%:often"},
    {"of equally similar texts whose translations are given as often, the first in the original's order",
     {{"A", "ABCDEFGHIJ"}, {"B", "ABCDEFGHIK"}, {"C", "ABCDEFGHIL"}, {"D", "ABCDEFGHIM"}},
     {{"A", "second"}, {"B", "first"}, {"C", "second"}, {"D", "first"}},
     "ABCDEFGHIZ",
     "90%:second"},
    {"a text of 3 characters gets no similar one", {{"A", "ABC"}}, {{"A", "abc"}}, "ABX", ""},
    {"a text of 4 characters gets one of 5 with one more", {{"A", "ABCDE"}}, {{"A", "abcde"}}, "ABCE", "80%:abcde"},
    {"...but not one of 4 with one replaced", {{"A", "ABCD"}}, {{"A", "abcd"}}, "ABCX", ""},
    {"double-byte characters count as one: 1 of 5 characters, though 2 of 6 bytes",
     {{"A", "ABCD表"}},
     {{"A", "table"}},
     "ABCD示",
     "80%:table"},
    {"...and a text of 3 double-byte characters (6 bytes) gets no similar one",
     {{"A", "表示中"}},
     {{"A", "shown"}},
     "表示了",
     ""},
    {"half-width katakana is one byte and one character", {{"A", "ｱｲｳｴｵ"}}, {{"A", "aiueo"}}, "ｱｲｳｴｶ", "80%:aiueo"},
    {"an untranslated copy suggests nothing", {{"A", "はい"}}, {{"A", "はい"}}, "はい", ""},
    {"an empty translation suggests nothing", {{"A", "はい"}}, {{"A", ""}}, "はい", ""},
    {"an entry without a translation suggests nothing", {{"A", "はい"}}, {{"B", "Yes"}}, "はい", ""},
    {"a copy of a text without Japanese letters is a translation", {{"A", "OK"}}, {{"A", "OK"}}, "OK", "完全:OK"},
    {"an empty text gets nothing", {{"A", ""}}, {{"A", "x"}}, "", ""},
    {"duplicate IDs are paired in turn", {{"A", "一"}, {"A", "二"}}, {{"A", "one"}, {"A", "two"}}, "二", "完全:two"},
};

class SuggestCases : public testing::TestWithParam<SuggestCase> {};

TEST_P(SuggestCases, suggests) {
    const SuggestCase& c = GetParam();
    EXPECT_EQ(Suggested(List(c.original), List(c.translation), c.text), c.suggested);
}

// Each case's description becomes part of its test name. The index at the end keeps names apart
// should two descriptions become the same: "at exactly 0.8 (1 of 5)", the seventh case, ends up as
// "at_exactly_0_8__1_of_5__6".
INSTANTIATE_TEST_SUITE_P(Table, SuggestCases, testing::ValuesIn(kCases), [](const auto& info) {
    std::string name;
    // GoogleTest takes only ASCII letters, digits and underscores in these names, so everything
    // else turns into "_". The cast matters because isalnum is undefined for negative values other
    // than EOF.
    for (char ch : std::string(info.param.name))
        name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    return name + "_" + std::to_string(info.index);
});

TEST(MatchText, shows_full_or_the_percentage_or_nothing) {
    EXPECT_EQ(MatchText({SuggestionKind::Exact, 100, 0}), "完全");
    EXPECT_EQ(MatchText({SuggestionKind::Similar, 86, 0}), "86%");
    EXPECT_EQ(MatchText({}), "");
}

// The plain Levenshtein distance.
std::size_t Distance(std::u32string_view a, std::u32string_view b) {
    // A single row stands for the whole table: after round i, row[j] is the distance between the
    // first i characters of a and the first j of b. Before the first round that is j, since j
    // characters must be added to an empty text.
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        // The value up and to the left, from the previous round; row[0] is overwritten on the next
        // line, so it has to be read first.
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            // The previous round's value in this column, saved because it is overwritten here and
            // becomes the diagonal of the next column.
            const std::size_t up = row[j];
            // In order: remove a character of a, add one of b, or replace one, which costs nothing
            // where the two are equal.
            row[j] = std::min({up + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1] ? 1 : 0)});
            diagonal = up;
        }
    }
    return row[b.size()];
}

// The length runs from 0 to maxLength inclusive, so empty texts turn up too. The alphabet must not
// be empty, as its size is a divisor.
std::u32string RandomText(std::mt19937& random, std::size_t maxLength, std::u32string_view alphabet) {
    std::u32string text(random() % (maxLength + 1), U' ');
    for (char32_t& c : text)
        c = alphabet[random() % alphabet.size()];
    return text;
}

// Three letters and at most 12 characters give distances on both sides of the bounds 0 to 7.
// Beyond the bound the exact distance is not reported: a distance of 5 with a bound of 3 must give
// 4. The fixed seed makes a failing round repeatable.
TEST(BoundedEditDistance, is_the_distance_where_within_the_bound_else_one_more) {
    std::mt19937 random(7);
    for (int i = 0; i < 20000; ++i) {
        const std::u32string a = RandomText(random, 12, U"abc");
        const std::u32string b = RandomText(random, 12, U"abc");
        const std::size_t bound = random() % 8;
        const std::size_t d = Distance(a, b);
        ASSERT_EQ(BoundedEditDistance(a, b, bound), d <= bound ? d : bound + 1) << i;
    }
}

// ソ and 表 take two bytes each and the half-width ｱ one, so 6 bytes become 4 characters. 0x81 opens
// a double-byte character that the text ends before completing; it becomes one U+FFFD instead of
// being dropped.
TEST(DecodeCharacters, counts_a_double_byte_character_and_a_lone_lead_byte_as_one) {
    EXPECT_EQ(DecodeCharacters(strio::ansi::FromUtf8("aソｱ表")), U"aソｱ表");
    EXPECT_EQ(DecodeCharacters("a\x81"), U"a\uFFFD");
}

// Each character is narrowed to one UTF-16 unit, so this works only for characters up to U+FFFF,
// as those of the alphabets used below are.
std::string Bytes(std::u32string_view chars) {
    return strio::ansi::FromUtf16(std::u16string(chars.begin(), chars.end()));
}

// The rule read plainly, every text compared with every entry (`decoded`: the original's texts as characters): the
// suggestion for `text`.
Suggestion EveryEntry(const strio::StrList& original, const std::vector<std::u32string>& decoded,
                      const strio::StrList& translation, const TranslationPairs& pairs, const std::string& text) {
    const std::u32string chars = DecodeCharacters(text);
    std::vector<std::size_t> best; // the entries that suggest, the best of them
    // The best similarity so far is kept as a fraction, bestDistance of bestLonger, so that no
    // rounding decides between two entries.
    std::size_t bestDistance = 0, bestLonger = 1;
    bool exact = false;
    for (std::size_t o = 0; o < original.size(); ++o) {
        // Entries without a translation, with an empty original or with an untranslated copy never
        // suggest, and an empty text is never answered.
        const std::uint32_t t = pairs.OfOriginal[o];
        if (t == TranslationPairs::kNone || original[o].Text.empty() ||
            IsUntranslatedCopy(original[o].Text, translation[t].Text) || text.empty())
            continue;
        // The first equal text throws out the similar ones gathered before it; later equal texts
        // join it, so that their translations can be counted against each other.
        if (original[o].Text == text) {
            if (!exact)
                best.clear();
            exact = true;
            best.push_back(o);
            continue;
        }
        const std::u32string& other = decoded[o];
        const std::size_t longer = std::max(chars.size(), other.size());
        const std::size_t d = Distance(chars, other);
        // Once an equal text is found, similar ones no longer count. The last condition is
        // similarity below 0.8 in whole numbers: 1 edit of 5 gives 5 > 5, which is false, so
        // exactly 0.8 stays in.
        if (exact || chars.size() < 4 || 5 * d > longer)
            continue;
        // Compares d / longer with bestDistance / bestLonger by multiplying crosswise. With 1 of 5
        // as the best, 1 of 10 gives 1 * 5 < 1 * 10 and takes over.
        if (best.empty() || d * bestLonger < bestDistance * longer) {
            best.clear();
            bestDistance = d;
            bestLonger = longer;
        }
        // Also true for an entry that has just become the best, which is how it gets into the
        // emptied list. Ties may differ in length: 2 of 10 equals 1 of 5.
        if (d * bestLonger == bestDistance * longer)
            best.push_back(o);
    }
    if (best.empty())
        return {};
    std::map<std::string, std::pair<int, std::size_t>> given; // translation: minus its count, its first entry
    for (std::size_t o : best) {
        // try_emplace leaves a known translation as it is, so the entry stored is the first that
        // gave it, while the count goes on falling.
        auto [it, added] = given.try_emplace(translation[pairs.OfOriginal[o]].Text, 0, o);
        --it->second.first;
    }
    // Ranks hold counts of -1 or less, so this start loses to any of them. The smallest pair is
    // the translation given most often and, among equals, the one whose entry comes first: "often"
    // given three times from entry 1 is {-3, 1} and beats "rare" at {-1, 0}.
    std::pair<int, std::size_t> first{1, 0};
    for (const auto& [translated, rank] : given)
        first = std::min(first, rank);
    // The percentage is rounded down: 1 edit of 8 characters gives 700 / 8, so 87.
    return {exact ? SuggestionKind::Exact : SuggestionKind::Similar,
            static_cast<std::uint8_t>(exact ? 100 : 100 * (bestLonger - bestDistance) / bestLonger),
            pairs.OfOriginal[first.second]};
}

// Asks the index and EveryEntry for `queries` texts, half of them random, half an entry's text with up to three
// characters replaced, added or removed; returns the number of similar suggestions.
int CheckAgainstEveryEntry(const strio::StrList& original, const strio::StrList& translation, int queries,
                           const std::function<std::u32string()>& randomText, std::u32string_view alphabet,
                           std::mt19937& random, std::size_t longList = 512) {
    const TranslationPairs pairs = PairTranslation(original, translation);
    TranslationMemory memory(original, translation, pairs, longList);
    std::vector<std::u32string> decoded;
    for (const strio::StrEntry& e : original)
        decoded.push_back(DecodeCharacters(e.Text));
    int similar = 0;
    // One Asker serves all queries, so anything it carries over from one text must not change the
    // answer for the next.
    TranslationMemory::Asker asker;
    for (int q = 0; q < queries; ++q) {
        std::u32string chars = randomText();
        // A text to start from: the one edited, or any.
        const std::string& near = original[random() % original.size()].Text;
        if (q % 2 == 0) {
            chars = DecodeCharacters(near);
            // No edits at all is possible and leaves an entry's own text, which tries the exact
            // match among the similar ones.
            for (int edits = static_cast<int>(random() % 4); edits > 0; --edits) {
                const std::size_t at = chars.empty() ? 0 : random() % chars.size();
                const char32_t c = alphabet[random() % alphabet.size()];
                const unsigned kind = random() % 3;
                // An empty text can only grow: removing and replacing need a character, so for
                // those kinds it stays empty.
                if (kind == 0)
                    chars.insert(at, 1, c);
                else if (!chars.empty() && kind == 1)
                    chars.erase(at, 1);
                else if (!chars.empty())
                    chars[at] = c;
            }
        }
        const std::string text = Bytes(chars);
        const Suggestion expected = EveryEntry(original, decoded, translation, pairs, text);
        // Both ways of asking must agree with the plain search. In odd rounds `near` has nothing
        // to do with the text, so it may serve as a starting point but must not affect the result.
        EXPECT_EQ(memory.Suggest(text), expected) << q << ": " << strio::ansi::ToUtf8(text);
        EXPECT_EQ(memory.Suggest(text, asker, near), expected)
            << q << ": " << strio::ansi::ToUtf8(text) << " from " << strio::ansi::ToUtf8(near);
        // Counted so that the callers can require a minimum; without it, texts too far apart would
        // let the comparison pass with hardly a similar match tried.
        if (expected.Kind == SuggestionKind::Similar)
            ++similar;
    }
    return similar;
}

// Random texts of a few letters, where many are near each other: the filters are tried at every length, with
// untranslated copies and entries without a translation among them.
TEST(TranslationMemory, finds_what_comparing_with_every_entry_finds) {
    std::mt19937 random(11);
    const std::u32string alphabet = U"abcア表";
    const auto randomText = [&] { return RandomText(random, 16, alphabet); };
    strio::StrList original, translation;
    for (int i = 0; i < 400; ++i) {
        // 400 entries share 300 possible IDs, so duplicates occur and are paired in turn. Only 40
        // different translations are handed out, so ties are also settled by how often one was
        // given.
        const std::string id = "ID" + std::to_string(random() % 300);
        original.push_back({id, Bytes(RandomText(random, 14, alphabet))});
        const int kind = static_cast<int>(random() % 8);
        if (kind != 0)
            translation.push_back({id, kind == 1 ? original.back().Text : "t" + std::to_string(random() % 40)});
    }
    EXPECT_GT(CheckAgainstEveryEntry(original, translation, 800, randomText, alphabet, random), 120);
}

// Texts that share their beginning, and lists of more than 8 texts taken as long: the lists of the common
// trigrams are left out of the first count.
TEST(TranslationMemory, finds_the_same_where_long_lists_are_left_out_of_the_first_count) {
    std::mt19937 random(5);
    const std::u32string alphabet = U"abcdefghアイウ表示";
    // All 600 entries begin with the same five characters, so each of the three trigrams in them
    // lists every entry, far more than the 8 allowed here.
    const auto randomText = [&] { return U"しますか？" + RandomText(random, 14, alphabet); };
    strio::StrList original, translation;
    for (int i = 0; i < 600; ++i) {
        original.push_back({"ID" + std::to_string(i), Bytes(randomText())});
        translation.push_back({"ID" + std::to_string(i), "t" + std::to_string(random() % 100)});
    }
    EXPECT_GT(CheckAgainstEveryEntry(original, translation, 300, randomText, alphabet, random, 8), 50);
}

// "ID ID ..." of each group, the first entry of each translation.
std::vector<std::string> TwoWays(const Entries& original, const Entries& translation) {
    const strio::StrList o = List(original), t = List(translation);
    std::vector<std::string> out;
    for (const std::vector<std::uint32_t>& group : TextsTranslatedTwoWays(o, t, PairTranslation(o, t))) {
        std::string ids;
        // The groups hold indexes into the original, which are turned into IDs here to keep the
        // expected values readable.
        for (std::uint32_t e : group)
            ids += (ids.empty() ? "" : " ") + o[e].Id;
        out.push_back(ids);
    }
    return out;
}

// D repeats A's "Close" and is left out, and 開く has one translation throughout, so it forms no
// group. In the second call the groups follow the order in which their texts first appear.
TEST(TextsTranslatedTwoWays, names_the_first_entry_of_each_translation_once_per_text) {
    EXPECT_EQ(TwoWays({{"A", "閉じる"}, {"B", "開く"}, {"C", "閉じる"}, {"D", "閉じる"}, {"E", "開く"}, {"F", "開く"}},
                      {{"A", "Close"}, {"B", "Open"}, {"C", "Shut"}, {"D", "Close"}, {"E", "Open"}, {"F", "Open"}}),
              std::vector<std::string>({"A C"}));
    EXPECT_EQ(TwoWays({{"A", "はい"}, {"B", "いいえ"}, {"C", "いいえ"}, {"D", "はい"}, {"E", "はい"}},
                      {{"A", "Yes"}, {"B", "No"}, {"C", "Nope"}, {"D", "Yeah"}, {"E", "Yep"}}),
              std::vector<std::string>({"A D E", "B C"}));
}

// B is a copy, C is empty and D has no entry, which leaves "Yes" as the only translation and so no
// group.
TEST(TextsTranslatedTwoWays, leaves_out_untranslated_copies_and_missing_translations) {
    EXPECT_EQ(
        TwoWays({{"A", "はい"}, {"B", "はい"}, {"C", "はい"}, {"D", "はい"}}, {{"A", "Yes"}, {"B", "はい"}, {"C", ""}}),
        std::vector<std::string>());
}

// A carry of three rows to translate: one whose text another ID had and translated (exact), one changed by a
// character (similar), one new.
struct CarriedWithSuggestions {
    strio::StrList oldOriginal = List({{"A", "はい"}, {"B", "ファイルを開く"}, {"C", "終了"}});
    strio::StrList newOriginal =
        List({{"A", "はい"}, {"B", "ファイルを開く！"}, {"C", "終了"}, {"D", "はい"}, {"E", "新しい"}});
    strio::StrList translation = List({{"A", "Yes"}, {"B", "Open a file"}, {"C", "Quit"}});
    ComparisonTable rows;
    CarriedTranslation carried;

    // Built from the two lists above, so they must stay declared after them: members are
    // initialized in the order of declaration. The original packed here is the old one, whose
    // texts the translation belongs to.
    strio::PackedStrList packedOriginal{oldOriginal}, packedTranslation{translation};

    // The old original is merged before the new one, which makes the new texts the current ones
    // and the old texts the previous ones. The carry has to be complete before AddSuggestions,
    // which changes it in place.
    explicit CarriedWithSuggestions(bool putExact) {
        MergeStrings(rows, oldOriginal);
        MergeStrings(rows, newOriginal);
        carried = CarryTranslation(rows, packedOriginal, packedTranslation);
        AddSuggestions(carried, packedOriginal, putExact);
    }

    std::vector<std::string> Written() const {
        std::vector<std::string> out;
        for (std::size_t i = 0; i < carried.Entries.size(); ++i)
            out.push_back(strio::ansi::ToUtf8(carried.Entry(i).Id) + "=" + strio::ansi::ToUtf8(carried.Entry(i).Text));
        return out;
    }

    // The pieces are joined before the conversion to UTF-8, so it makes no difference where one
    // piece ends and the next begins.
    std::string TodoCsv() const {
        std::string csv;
        WriteTodoList(carried, packedOriginal, [&csv](std::string_view b) { csv += b; });
        return strio::ansi::ToUtf8(csv);
    }
};

// B is one added character away from the old text, 7 of 8, hence 87%. Without putExact the
// suggestions stay in the list: D is still written with its original text, and the last column is
// left empty for the translator.
TEST(AddSuggestions, fills_the_to_do_lists_columns_and_counts_the_rows_with_a_suggestion) {
    const CarriedWithSuggestions c(false);
    EXPECT_EQ(c.TodoCsv(), "識別,状態,現テキスト,前テキスト,前の翻訳,候補,一致,訳文\r\n"
                           "B,更新,ファイルを開く！,ファイルを開く,Open a file,Open a file,87%,\r\n"
                           "D,追加,はい,,,Yes,完全,\r\n"
                           "E,追加,新しい,,,,,\r\n");
    EXPECT_EQ(c.Written(), std::vector<std::string>({"A=Yes", "B=ファイルを開く！", "C=Quit", "D=はい", "E=新しい"}));
    EXPECT_EQ(CarryText(c.carried.Counts), "書込：5 引継：2 未翻訳：3 候補：2");
}

// Only D's exact match is written; B's similar one stays a proposal. D remains among the three
// rows to translate, so the counts are the same as without putExact.
TEST(AddSuggestions, puts_exact_suggestions_in_and_keeps_them_to_translate) {
    const CarriedWithSuggestions c(true);
    EXPECT_EQ(c.Written(), std::vector<std::string>({"A=Yes", "B=ファイルを開く！", "C=Quit", "D=Yes", "E=新しい"}));
    EXPECT_EQ(c.carried.Todo.size(), 3u);
    EXPECT_EQ(CarryText(c.carried.Counts), "書込：5 引継：2 未翻訳：3 候補：2");
}

TEST(AddSuggestions, counts_show_no_suggestions_where_none_were_looked_for) {
    CarryCounts counts;
    counts.Written = 1;
    EXPECT_EQ(CarryText(counts), "書込：1 引継：0 未翻訳：0");
}

} // namespace
