#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// gettext's PO files, read and written as gettext's own tools read and write them: units of msgctxt, msgid,
// msgid_plural and msgstr (or msgstr[N]) with their comments, flags and previous texts; `#~` marks an obsolete unit.
// Texts are UTF-8.
namespace exchange {

struct PoUnit {
    long long Line = 0; // 1-based line of its first keyword (msgctxt or msgid)
    bool Obsolete = false;
    std::optional<std::string> Context;
    std::string Id;
    std::optional<std::string> IdPlural;
    std::vector<std::string> Strings; // msgstr, or msgstr[0], msgstr[1] ... with a plural
    std::vector<std::string> Flags;   // "fuzzy", "c-format" ...
    std::optional<std::string> PreviousContext;
    std::optional<std::string> PreviousId;
    std::optional<std::string> PreviousIdPlural;
    std::vector<std::string> TranslatorComments; // "# ..." lines, without the "# "
    std::vector<std::string> ExtractedComments;  // "#. ..."
    std::vector<std::string> References;         // "#: ..."

    bool Fuzzy() const noexcept;
    // The header: the unit without a context whose msgid is empty.
    bool IsHeader() const noexcept { return !Context && Id.empty() && !Obsolete; }

    friend bool operator==(const PoUnit&, const PoUnit&) = default;
};

struct PoCatalogue {
    std::vector<PoUnit> Units; // in file order, the header and obsolete units included
    // Set where the file is no PO file gettext would read: its line and what is wrong (UTF-8); Units then holds
    // the units before that line.
    std::optional<long long> ErrorLine;
    std::string Error;
};

// Reads a PO file's bytes as gettext 0.21 reads them: what msgfmt takes is read, what it refuses is refused at the
// line it names (a byte order mark at the start, a unit that repeats another's msgctxt and msgid, an escape other
// than gettext's, a #| or #~ out of place ...); lines may end in LF, CR LF or CR; comments after the last unit
// belong to none. A file whose header names a charset other than UTF-8 (or the template's "CHARSET", or ASCII) is
// converted from it first, as gettext does: Shift_JIS and CP932 by the code page layer, others by ICU; one that
// neither knows is refused at the header's line. Beyond msgfmt, a text that is no UTF-8 once read (an escape such
// as \xAA makes any byte) is refused as well.
PoCatalogue ReadPo(std::string_view bytes);

// A PO string's body with gettext's escapes (\\, \", \n, \t, \r, \a, \b, \f, \v), the other control
// characters as octal escapes; other bytes as they are.
void AppendPoEscaped(std::string& out, std::string_view text);

// True where `text` is a format string of C's printf as xgettext finds one, so that a writer marks its unit
// `c-format` and msgfmt --check holds a translation to the same conversions: every '%' begins a conversion that
// printf takes (%% included), numbered arguments ("%1$s") all or none and without gaps. Prose such as "50% off"
// or "10% discount", which xgettext takes for the space flag before a conversion, is no format here: a text with
// a space flag is left unmarked.
bool IsCFormat(std::string_view text);

// One unit as gettext writes it, lines ended by LF, without wrapping long lines, followed by a blank line.
void AppendPoUnit(std::string& out, const PoUnit& unit);

} // namespace exchange
