#pragma once

#include "Fill.h"

#include <string_view>

// Bringing a bilingual file (PO or XLIFF, as the carry wrote it and a translation editor or platform filled it)
// back into the carried translation.
namespace translation {

enum class TodoKind { Csv, Po, Xliff };

// What a to-do file is, by its content: XML (a "<" first, after a byte order mark and spaces, or UTF-16) is
// XLIFF; a file with a line that begins with msgid or msgctxt and a string is PO; anything else CSV.
TodoKind DetectTodoKind(std::string_view bytes) noexcept;

// Takes the translated units of the bilingual file `bytes` of kind `kind` (Po or Xliff) into `translation`, the
// carried translation that `original`, the new original, was carried onto. Taken: a PO unit with a msgstr and
// without the fuzzy flag; an XLIFF unit with a <target> text whose state is no "needs-..."; with `useFuzzy`, every
// unit with a translated text. The header and obsolete units are passed over.
// A unit goes with the entry of `original` of its ID (matched as the merge matches IDs) and source text at its
// occurrence (UnitContext, <context context-type="x-occurrence">), and so with the entry of `translation` paired
// with that one (TranslationPairs.h): that entry gets the unit's text, whether it was to translate or carried.
// Refused with the unit's line, nothing taken: a file that cannot be read, a unit without such an entry (a file
// made for another version) or one that another unit took already, a taken text with a line break or a character
// Shift_JIS cannot hold. Filled counts the entries whose text changes; a unit whose entry already holds its text
// changes nothing.
FilledTranslation FillFromBilingual(std::string_view bytes, TodoKind kind, const strio::StrList& original,
                                    const strio::StrList& translation, bool useFuzzy,
                                    const TokenRules& rules = TokenRules());

} // namespace translation
