#pragma once

#include "uTarvStrIo.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

// An ID may hold the same text more than once. Its entries of one text are told apart by their place among them,
// in order, from 1: the occurrence that a PO unit's msgctxt (" ‹N›") and an XLIFF unit's x-occurrence name, and
// that fill takes a unit back by. Counted here alone, for the files written and the files read.
namespace translation {

// The occurrence of each of `count` entries (`entry(i)` gives entry i), among the entries of its ID (as the merge
// matches IDs) and text. Only the entries `shared` (ascending positions) can have an occurrence after the first:
// those whose ID has other entries; every other entry is the first of its ID. A chained hash table of those entries
// so far, by the hash of the ID's fold key and the text: at a million entries a map of strings spent a second on
// its nodes.
std::vector<std::uint32_t> CountOccurrences(std::size_t count, std::span<const std::uint32_t> shared,
                                            const std::function<strio::StrEntryView(std::size_t)>& entry);

} // namespace translation
