#pragma once

#include "BilingualUnit.h"

#include <functional>
#include <string_view>

// The units of a translation written as a bilingual file for a translation editor or platform: every entry,
// carried and to translate alike, one unit each. Bytes go to `write` a block at a time.
namespace exchange {

// gettext's PO, UTF-8: a header (charset, Language, the generator), then per entry msgctxt = the ID (UnitContext),
// msgid = the new original's text, msgstr = the carried translation; a row to translate with a text to start from
// gets it with the fuzzy flag, an updated row the text it replaced as "#| msgctxt" (its own ID) and "#| msgid", a
// text that is a C format (IsCFormat) the c-format flag, every unit a "#." comment with its state and, for a
// suggestion, its 一致.
void WriteBilingualPo(const UnitSource& units, const BilingualHeader& header,
                      const std::function<void(std::string_view)>& write);

// XLIFF 1.2, UTF-8: one <file> (original = the new original's name, source-language "ja", target-language the
// language tag), one <trans-unit> per entry (id its number, resname the ID, its control characters as their pictures:
// XliffFile.h) with <source>, <target state=...>
// (translated, needs-review-translation with a text to start from, needs-translation without), a <note> with the
// state, the replaced text and the former translation as <alt-trans alttranstype="previous-version">, a suggestion
// as <alt-trans> with its match-quality, and a unit's occurrence after the first among those of the same ID and
// text as <context context-type="x-occurrence"> in a <context-group> named "occurrence-" and the unit's id.
void WriteBilingualXliff(const UnitSource& units, const BilingualHeader& header,
                         const std::function<void(std::string_view)>& write);

} // namespace exchange
