#pragma once

#include "uTarvStrIo.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

// Which file a translation was made from, where the user has not named it: of the versions merged one after another,
// the one before the newest.
namespace translation {

// A fingerprint of a list's entries: their IDs and texts, byte for byte, in file order.
std::uint64_t EntriesFingerprint(const strio::PackedStrList& list);

// Of the files merged since the table was last empty, given by their fingerprints, oldest first: the last one
// before the newest whose entries differ from the newest's, so that the newest merged again, once or more, is
// passed over. None where there is no such file.
std::optional<std::size_t> DefaultOriginal(std::span<const std::uint64_t> merged);

} // namespace translation
