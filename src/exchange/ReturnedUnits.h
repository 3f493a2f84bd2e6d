#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What a translator sends back, whatever the file: the to-do list filled in a spreadsheet (CSV), a PO or an XLIFF
// filled in an editor or on a platform. Each reader gives the same units; fill takes them back by one rule (Fill.h).
namespace exchange {

enum class TodoKind { Csv, Po, Xliff };

// What a to-do file is, by its content: XML (a "<" first, after a byte order mark and spaces, or in UTF-16 or
// UTF-32) is
// XLIFF; a file with a line that begins with msgid or msgctxt and a string is PO; anything else CSV.
TodoKind DetectTodoKind(std::string_view bytes) noexcept;

struct ReturnedUnit {
    long long Line = 0; // where it stands in its file, 1-based
    // ID, source text and translation in the code page, as an STR file holds them.
    std::string Id;
    std::optional<std::string> Source; // the text it translates; none where a CSV lacks its 現テキスト column
    std::string Target;                // the translation, or empty
    // Among the units of its ID and source text, this one's place from 1, where the file says it (PO, XLIFF); 0
    // where it does not (CSV: the records of an ID and text go with its entries in turn).
    std::uint32_t Occurrence = 0;
    bool Done = false; // the translator marked the text final: not fuzzy, no "needs-..." state
    // The suggestion that the carry may have written into the entry in place of the source text (CSV: 候補 where
    // 一致 is 完全), or empty.
    std::string ExactSuggestion;
    std::string ShownId; // the ID as the file has it (UTF-8), for messages
    // The first character of the translation that Shift_JIS cannot hold (UTF-8), or empty; Target then holds no
    // text.
    std::string Unheld;
    // The ID or source text holds a character that Shift_JIS cannot hold: no entry of an STR file is its own.
    bool Foreign = false;
};

struct ReturnRefusal {
    long long Line = 0;
    std::string Message; // UTF-8
};

struct ReturnedUnits {
    std::vector<ReturnedUnit> Units;      // in file order; a PO's header and obsolete units are not among them
    std::optional<ReturnRefusal> Refusal; // the file cannot be read: its line and why
};

// The records of the carry's to-do list (TranslatorCsv.h) as a spreadsheet saved it: columns found by their header
// names (識別 and 訳文 needed; 現テキスト, 候補 and 一致 read where they stand), in any order, others passed over; a
// record with a 訳文 is done. UTF-8 or Shift_JIS (DetectCsvEncoding).
ReturnedUnits ReadReturnedCsv(std::string_view bytes);

// The units of a PO file (PoFile.h): msgctxt the ID and occurrence (UnitContext), msgid the source, msgstr (or
// msgstr[0]) the translation, done without the fuzzy flag.
ReturnedUnits ReadReturnedPo(std::string_view bytes);

// The <trans-unit>s of an XLIFF file (XliffFile.h): resname the ID, the x-occurrence context its occurrence,
// <source> and <target>, done unless the target's state is "needs-...".
ReturnedUnits ReadReturnedXliff(std::string_view bytes);

ReturnedUnits ReadReturned(std::string_view bytes, TodoKind kind);

// The first character of valid UTF-8 text that does not come back whole from Shift_JIS, or empty.
std::string FirstUnheld(std::string_view utf8);

} // namespace exchange
