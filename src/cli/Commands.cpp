/*
 * Turns a command line into one run of check, merge or carry, or hands it on to RunReview or
 * RunFill, and gives the exit status. Run answers the help and version requests first and then
 * goes by the first argument. Merge and carry share one parser, ParseMerge, and one reading stage,
 * MergeFiles, which fills the comparison table that their outputs are made from. Inputs are read
 * and merged before an output is opened, so a bad input leaves nothing half done. The context's
 * file name is moved on before each step that can fail on a file, so an escaping error can be tied
 * to that file.
 */
#include "Commands.h"

#include "CommandSupport.h"

#include "BilingualUnits.h"
#include "Carry.h"
#include "DefaultOriginal.h"
#include "Merge.h"
#include "SortProc.h"
#include "StrDiagnostics.h"
#include "TableOutput.h"
#include "uTarvStrIo.h"

#include "LocaleKey.h"
#include "NativeFile.h"

#include <cstdio>
#include <future>
#include <initializer_list>
#include <iostream>
#include <memory>
#include <optional>

namespace cli {

namespace {

// Run prints this text as it stands, followed by kGuide. It is a raw string, so a closing
// parenthesis directly followed by a double quote would end it early, and backslashes such as
// those in the --token example need no doubling. It also states exit codes and message texts that
// the functions below produce, so a change there has to be made here too.
constexpr const char* kHelp = R"(velbrook-cli: check and merge STR string tables (Shift_JIS/CP932 text files of ID and
text entries) in a terminal, as the velbrook window does with dropped files.

usage:
  velbrook-cli check [--report] FILE
  velbrook-cli merge [-o OUT] [--csv OUT] [--csv-encoding ENC] [--sort COLUMN]... FILE...
  velbrook-cli carry --translation OLD_TR [--original ORIG] [-o OUT] [--todo CSV] [--suggest]
                     [--po PO] [--xliff XLIFF] [--language TAG] [--csv-encoding ENC] [--sort COLUMN]... FILE...
  velbrook-cli review --original ORIGINAL [--token REGEX]... [--csv FILE] [--csv-encoding ENC] TRANSLATION
  velbrook-cli fill --todo LIST -o OUT [--original ORIG] [--use-fuzzy] [--token REGEX]... TRANSLATION
  velbrook-cli --help | --version

check FILE
  Tells whether FILE passes the STR format check: every line that is not blank begins with TXT, NumStrings, ID
  or Value, or is StringInfo, letter case ignored.
    exit 0  FILE passes; nothing is printed.
    exit 1  it does not; standard error: "velbrook-cli: FILE: STRファイルではありません"; for a FILE that
            begins with UTF-8's byte order mark a second line follows: "velbrook-cli: FILE: UTF-8 で保存された
            ファイルのようです（Shift_JIS で保存し直してください）".
    exit 2  FILE cannot be opened or read; standard error: "velbrook-cli: FILE: MESSAGE", MESSAGE being the
            I/O error's ("ファイルが見つかりません", "ファイルへのアクセスが拒否されました", ...).

check --report FILE
  Lists on standard output, one line per finding as "FILE:LINE: message", what the reader passes over in FILE:
  entries dropped and why, IDs that occur more than once (as the merge matches them), bytes that are no
  Shift_JIS text, quotation marks that do not pair up, lines cut by an end-of-file mark (0x1A) and what follows
  it, a NumStrings count that differs from the entries read, and at line 1 a whole file of valid UTF-8 with text
  outside ASCII ("UTF-8 で保存されたファイルのようです（Shift_JIS で保存し直してください）"); then the line
  "FILE: 注意 N 件". A named pipe or a device is not read: no findings and no count.
  Exit status and messages as for check.

merge FILE...
  Starts with an empty table and merges each FILE in turn, as a drop of that one file on the window does: every
  row is marked 更新 (its ID's text changed; the former text becomes the previous text), 同一 (the same text) or
  left without a state (ID not in FILE); IDs new to the table are appended as rows marked 追加; the table is
  then put back into number order. IDs match with letter case ignored.
  After each FILE, standard error gets the summary line "読込：R 追加：A 更新:U 同一：I": entries read, rows
  added, rows updated, rows identical.
  A FILE that fails the format check: standard error "velbrook-cli: FILE: STRファイルではありません", exit 2.
  A FILE that cannot be opened or read: standard error "velbrook-cli: FILE: MESSAGE", exit 2.
  In both cases nothing is written. A FILE of valid UTF-8 with text outside ASCII is merged all the same, read as
  Shift_JIS, after the line "velbrook-cli: FILE: UTF-8 で保存されたファイルのようです（Shift_JIS で保存し直して
  ください）" on standard error; carry says the same of such a FILE or OLD_TR.

  --sort COLUMN  After all files, one click on that column's heading, in the order given. COLUMN is 1 to 5 or
                 number, state, id, text, previous. A new column sorts ascending; the same column as the click
                 before flips the direction. Texts sort by their bytes with only the ASCII letters folded.
  -o OUT         Saves the table in display order as an STR file, exactly as the window's Save command does (ID
                 and current text of each row), then prints "書込：N" on standard error, N the entries written.
                 "-" writes to standard output. An existing OUT is replaced only once the new file is complete.
  --csv OUT      Writes the table in display order as CSV ("-": standard output): the header row
                 "#,状態,識別,現テキスト,前テキスト", then number, state, ID, current text and previous text per
                 row; fields holding a comma, a double quote, CR or LF are quoted, inner quotes doubled; rows end
                 in CR LF; the whole file in Shift_JIS (CP932).
    exit 0  every FILE merged and every output written.
    exit 2  a FILE failed, or an output could not be written ("velbrook-cli: OUT: MESSAGE").

carry --translation OLD_TR [--original ORIG] FILE...
  Carries a translation over to a new version of its original, as the window's command 翻訳を引き継いで保存...
  does. The FILEs are the versions of the original, oldest first, merged as merge does (with its summary
  lines), so the last FILE is the new original. OLD_TR is the translation, an STR file with the same IDs, and
  ORIG the version of the original it was made from; without --original, the last FILE before the newest one
  whose entries differ from the newest's (the newest merged again is passed over), named on standard error as
  "翻訳の原文：FILE"; where there is none (a single FILE, or one version merged twice), exit 2 with
  "velbrook-cli: 翻訳の原文を --original で指定してください".
  Every row the new original holds (追加, 更新 or 同一; a row without a state is gone from it and not written)
  gives one entry, in display order, with the row's ID; the entries of an ID that occurs several times stand in
  the order the new original has them, so that OUT pairs with the new original entry by entry next time. It is carried (OLD_TR's text written) when
    - ORIG has an entry of the row's ID (letter case ignored, as the merge matches IDs) with the row's current
      text, byte for byte: the text the translation was made from is still the text to translate;
    - OLD_TR has the entry that goes with that one: the j-th entry of an ID in ORIG goes with the j-th entry of
      that ID in OLD_TR, in file order (rows of an ID that occurs several times take ORIG's entries with their
      text in turn, in the new original's order);
    - and the translated text is no untranslated copy: not empty where ORIG's text is not, and not equal to
      ORIG's text where that holds Japanese letters (hiragana, katakana, kanji).
  Every other row gets the new original's text, to translate.
  Then standard error gets "書込：N 引継：K 未翻訳：M": entries written, carried, left to translate (with --todo
  or --suggest followed by " 候補：S": of those, the ones with a suggestion, below); where
  nothing was carried although OLD_TR holds IDs of the new original, also the line
  "引継：0 — 翻訳とその原文の指定を確かめてください"; where OLD_TR and ORIG do not hold the same IDs as often
  (an ID, or an occurrence of one, in only one of them), also "翻訳と原文の ID が N 件食い違っています — 原文の
  指定を確かめてください". Either way the outputs are written.
  An OLD_TR or ORIG that fails the format check or cannot be read: exit 2 as for a FILE, nothing is written.

  -o OUT         Writes the new translation as an STR file in the layout of the Save command ("-": standard
                 output). An existing OUT, OLD_TR included, is replaced only once the new file is complete.
                 Without -o no translation is written; the counts are printed all the same.
  --todo CSV     Writes the entries left to translate as CSV ("-": standard output), in Shift_JIS (CP932) with
                 the quoting and CR LF of --csv: the header row
                 "識別,状態,現テキスト,前テキスト,前の翻訳,候補,一致,訳文", then the ID, what changed since
                 ORIG (追加: ORIG lacks the entry; 更新: its text differs, the former text as 前テキスト; 同一:
                 the same text, left untranslated), current text, previous text and the translation that goes
                 with the row, if any (OLD_TR's entry paired with
                 ORIG's entry of the row's text, else OLD_TR's entry of the row's ID at the row's place among that
                 ID's rows), per row: a changed entry comes with the translation it had. Then a suggestion from
                 OLD_TR, if any, and how it matches: the translation of ORIG's entries with the row's text byte
                 for byte, whatever their IDs (完全), else that of ORIG's text most similar to the row's, if at
                 least 80% alike (the percentage, rounded down: 1 - edit distance in characters / the longer
                 text's length; texts under 4 characters get none); where those give several translations, the
                 one given most often, then the first in ORIG's order. Only entries translated in OLD_TR suggest:
                 paired, and no untranslated copy. The 訳文 column is left empty for the translator to fill (see
                 fill). Only one of -o and --todo may be "-".
  --suggest      Writes each 完全 suggestion in place of the row's current text. The row is still counted as
                 left to translate and still listed by --todo. Similar suggestions are never written.
  --po PO        Writes the new translation as a gettext PO file ("-": standard output), UTF-8, for a
                 translation editor (Poedit, Lokalize) or platform (Weblate, Pootle): every entry written, carried
                 and to translate alike, one unit each in the order of OUT, after a header (charset UTF-8,
                 Language from --language, X-Generator). msgctxt is the ID, msgid the new original's text, msgstr
                 the carried translation; an entry to translate gets its former translation (else a suggestion)
                 as msgstr with the fuzzy flag, or an empty msgstr; an updated entry the text it replaced as
                 "#| msgid"; every unit a comment "#. 状態：追加/更新/同一" and, with a suggestion, "#. 候補の一致：
                 完全" (or the percentage). The second and later units of one ID with one text get " ‹N›" behind
                 the ID in msgctxt (N: 2, 3 ...), so that no two units are alike; ‹ and › are no Shift_JIS.
  --xliff XLIFF  The same as XLIFF 1.2 ("-": standard output), UTF-8: one <file> (original: the last FILE's
                 name, source-language ja, target-language from --language), one <trans-unit> per entry (id its
                 number, resname the ID) with <source>, <target state="translated"> (carried, approved="yes"),
                 "needs-review-translation" (a text to start from) or "needs-translation" (empty), a <note> with
                 the state, the replaced text and former translation as <alt-trans alttranstype=
                 "previous-version">, a suggestion as <alt-trans match-quality="N">; the second and later units
                 of one ID with one text carry <context context-type="x-occurrence">N</context>.
                 An ID or text that is no Shift_JIS refuses --po and --xliff before anything is written:
                 "velbrook-cli: FILE:LINE: message" (FILE the file the text was read from), exit 2.
  --language TAG The translation's language for --po and --xliff ("en", "pt-BR").
  --sort COLUMN  As for merge, before anything is written.
    exit 0  every file read and every output written.
    exit 2  OLD_TR or a FILE failed, or an output could not be written ("velbrook-cli: OUT: MESSAGE").
  Only one of -o, --todo, --po and --xliff may be "-".

Outputs: "-" is standard output, and so is any name of the program's own descriptors (/dev/stdout, /dev/stderr,
/dev/fd/N, /proc/self/fd/N): they are written through the descriptor as the shell opened it, so "-o /dev/stdout
>> LOG" appends to LOG. A pipe, a terminal or a device is written in place (a named pipe waits for its reader).

review --original ORIGINAL TRANSLATION
  Checks TRANSLATION entry by entry against ORIGINAL, the version of the original it was made from, as the
  window's command 翻訳を確認... does. Entries are paired as carry pairs them (IDs matched with letter case
  ignored, the j-th entry of an ID in ORIGINAL with the j-th of that ID in TRANSLATION). A file saved as UTF-8
  is noted as merge notes it. Findings:
    - an entry of ORIGINAL without its entry in TRANSLATION (the line is ORIGINAL's), an ID that ORIGINAL
      lacks, an ID more often in TRANSLATION than in ORIGINAL;
    - an untranslated copy (a text equal to ORIGINAL's that holds Japanese letters) and an empty text where
      ORIGINAL's is not;
    - a text left as ORIGINAL's is but for letter case and the spaces at its ends, as pofilter's unchanged
      finds it ("訳文が原文のままです"): not where it says nothing beside its tokens (%s (%d), 100%), holds
      one character, or is the very same text with nothing in lower case ("OK", "HP");
    - Japanese letters left in a translation whose other texts hold none, or one in fifty (an English one),
      where ORIGINAL's text holds them too: "訳文に日本語が残っています（「設定」）";
    - printf conversions as C reads them (flags, width, precision, length; %% is none): plain ones take their
      arguments in order, numbered ones (%2$s) by number, and either text may number what the other leaves
      plain. A finding names an argument that is missing, added, read as another type
      ("%2$s の型が違います（原文 %d）"; %d and %i are one type, and so are %lld, %qd and %I64d, or %zu and
      %Iu; %hn and %n are not) or shown in another format (%5.1f against %5.2f); plain arguments read in another
      order ("引数の順序が違います", with the numbered conversions to write instead); numbered and plain
      conversions mixed in one text;
    - tags that differ, compared as elements: the same tags (<b>, </color>, <br/>, <color=red>, <font
      size="3">; <image/> is <image />, and names compare in either case, values not), each closing after its
      own opening, nested as in ORIGINAL; whole elements may change places. Other angle brackets are text:
      <標準入力>, <standard input>, <%s>, a bracketed word that is the whole text (<unknown>), and a word such as
      <file> that its text never closes where the other text has bracketed text in its place (<ファイル>);
    - line breaks (\n, or the break itself) that differ in number, or in number at the start or at the end of
      the text;
    - other tokens that differ in kind or number, naming those missing and those added: control characters,
      brace placeholders ({0}, {name}) and backslash escapes (\t, \\, \");
    - leading or trailing spaces (half-width or full-width) that differ;
    - equal texts of ORIGINAL translated in different ways, once per text at the line of its first
      translation: "同じ原文の訳が N 通りあります（L1 行, L2 行）", naming the line of each translation.
  The texts are read as Shift_JIS characters, never as bytes: the second byte of 表 is no backslash.
  Standard output gets one finding a line, "FILE:LINE: ID: message" (UTF-8), standard error "注意 N 件".

  --token REGEX  Also a token: each match of the ICU regular expression REGEX, for a game's own codes, e.g.
                 --token '\\c\[\d+\]' for \c[1]. Repeatable. A REGEX that does not compile is a usage error.
  --csv FILE     Also writes the findings as CSV ("-": standard output, then instead of the lines): the header
                 row "行,識別,種類,原文,訳文,内容", then line, ID, kind, original text, translated text and message.
    exit 0  no findings.
    exit 1  findings.
    exit 2  a file failed the format check or could not be read, or the CSV could not be written.

fill --todo LIST -o OUT [--original ORIG] [--use-fuzzy] TRANSLATION
  Brings the translator's file back into the translation: the to-do list of carry --todo filled in a
  spreadsheet, or the PO or XLIFF of carry --po or --xliff filled in an editor (the kind of LIST is told by its
  content: XML is XLIFF, a file with msgid lines PO, anything else CSV). Writes TRANSLATION to OUT ("-": standard
  output; OUT may be TRANSLATION, replaced only once the new file is complete) in the layout of the Save command,
  entries in their order, each text brought back in place of the text of the entry it was made for, every other
  entry as it was. TRANSLATION is the carried translation and ORIG the new original that carry carried it onto
  (needed for PO and XLIFF, and for a list whose entries the translation alone cannot tell apart).
  Every kind goes back by one rule: the k-th unit with an ID (as the merge matches IDs) and source text goes with
  the k-th entry of ORIG with that ID and text, and so with TRANSLATION's entry paired with that one; a carried
  entry too (the translator's text wins). A PO or XLIFF unit names its k (msgctxt "ID ‹k›", x-occurrence); the
  records of a list take those entries in turn, its 現テキスト being the source text. Where a list holds fewer
  records of an ID and text than ORIG holds entries (the others carried), a record goes with the one of them that
  still holds its 現テキスト, its 候補 where its 一致 is 完全 (the suggestion carry --suggest wrote in), or its
  訳文. Without ORIG a record goes with the one entry of its ID in TRANSLATION that holds one of those. So a file
  can be filled in several sittings, each brought back into the same file, and bringing it back twice changes
  nothing; where the entry cannot be told, the record is refused, never guessed.
  Taken: a 訳文 that is not empty; a non-empty msgstr without the fuzzy flag; a <target> text whose state is no
  "needs-..."; with --use-fuzzy every unit with a text, as msgfmt --use-fuzzy. The rest is left as it was; units
  with a text that is not final are counted (未確定).
  CSV: columns found by their header names in any order (識別 and 訳文 needed), others ignored; RFC 4180
  quoting; CR LF, LF or CR alone; 0x1A is a byte like any other. Read as UTF-8 when it begins with a byte order
  mark, or is valid UTF-8 holding a character outside ASCII (as LibreOffice and web spreadsheets save it);
  otherwise as Shift_JIS. PO: as gettext reads it, in the charset its header names (UTF-8, Shift_JIS, CP932,
  EUC-JP, ISO-8859-1 ...); the header, obsolete units (#~) and units in any order are fine. XLIFF 1.2: in the
  encoding its XML declaration names.
  Standard error gets the token and space findings of review for the texts that changed an entry,
  "LIST:LINE: ID: message", then "書込：N 反映：K 反映済：J 未確定：F": entries written, entries whose text
  changed, units whose entry held their text already, units not taken as not final that would change their entry;
  where F is not 0, "未確定の訳 F 件は取り込んでいません（--use-fuzzy で取り込めます）". --token REGEX as for review.
    exit 0  OUT written.
    exit 2  LIST was refused, "velbrook-cli: LIST:LINE: message", and nothing written: a missing 識別 or 訳文
            column; a unit with a text and no entry to go with (a file made for another version), or whose entry
            a unit before took; a record whose entry cannot be told ("どの項目の訳か決められません"); a line
            break or another control character that an STR file cannot keep, or a character that Shift_JIS
            cannot hold, in a text taken; a quotation mark never closed; a file that is no PO or XLIFF 1.2 as
            gettext or an XML parser reads it; or a file failed as for carry.

--csv-encoding ENC
  The encoding of every CSV written (merge --csv, carry --todo, review --csv): sjis, Shift_JIS (CP932) without
  a byte order mark, as Excel on Japanese Windows reads it (the default); or utf-8, UTF-8 with a byte order mark,
  which LibreOffice and web spreadsheets open without being told.

Usage errors (no FILE, an unknown option, an option without its value, a bad COLUMN) print a usage line on
standard error and exit 2. Messages go to standard error in UTF-8; standard output carries only data. File
contents and STR output are Shift_JIS (CP932) bytes, CSV output too unless --csv-encoding utf-8.
)";

// Where the user's guide is installed, as the window's --help ends too.
#ifdef _WIN32
constexpr const char* kGuide = R"(
The user's guide: guide.ja.html (Japanese) and guide.en.html (English) beside velbrook.exe;
F1 in the window opens it.
)";
#else
// Kept apart from kHelp because the place of the guide depends on the platform. The string starts
// with a line break, which gives a blank line between the two when they are printed one after the
// other.
constexpr const char* kGuide = R"(
The user's guide: /usr/share/doc/velbrook/guide.ja.html (Japanese) and guide.en.html (English)
(share/doc/velbrook under the installation's prefix); F1 in the window opens it.
)";
#endif

// The column a name stands for, counted from 0; -1 for no column.
int ParseColumn(const std::string& name) {
    // Row c holds the two spellings of column c, so the order of the rows is the numbering itself.
    // "3" and "id" both give 2.
    static const char* const kNames[][2] = {
        {"1", "number"}, {"2", "state"}, {"3", "id"}, {"4", "text"}, {"5", "previous"}};
    // The comparison is exact: "ID" or "03" names no column and ends up at -1, which ParseMerge
    // reports as a bad COLUMN.
    for (int c = 0; c < 5; ++c)
        if (name == kNames[c][0] || name == kNames[c][1])
            return c;
    return -1;
}

// What ParseMerge read from the command line, for merge and carry alike. An optional without a
// value means that the option was not given; one that is set holds a non-empty string, because
// ParseMerge refuses empty values. A field that belongs to the other command keeps its default, so
// the shared code can test it without knowing which command runs.
struct MergeArgs {
    // In the order given, which is the order of merging: the last one is the newest version.
    // ParseMerge succeeds only with at least one, and MergeFiles and RunCarry rely on that when
    // they take the first and the last.
    std::vector<std::string> files;
    std::optional<std::string> out;
    std::optional<std::string> csv;
    std::optional<std::string> translation; // translation, original and todo: carry only; csv: merge only
    std::optional<std::string> original;
    std::optional<std::string> todo;
    std::optional<std::string> po;    // carry only
    std::optional<std::string> xliff; // carry only
    // Empty when the option is absent. It goes into the header of the PO and XLIFF files as given,
    // without a check here.
    std::string language;             // carry only
    bool suggest = false;             // carry only
    // Counted from 0, one element per --sort in the order given. Repeats are kept, since a second
    // click on the same column flips its direction.
    std::vector<int> sortColumns;
    table::CsvEncoding csvEncoding = table::CsvEncoding::ShiftJis;
};

// Reads the arguments of merge or carry (args[0]); on a usage error gives its description in `error`.
bool ParseMerge(const std::vector<std::string>& args, MergeArgs& m, std::string& error) {
    // Only this flag separates the two commands here; the caller has already matched args[0].
    const bool carry = args[0] == "carry";
    const std::vector<std::string_view> options =
        carry ? std::vector<std::string_view>{"--translation", "--original",     "--todo", "--po", "--xliff",
                                              "--language",    "--csv-encoding", "--sort", "-o"}
              : std::vector<std::string_view>{"--csv", "--csv-encoding", "--sort", "-o"};
    bool optionsEnded = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        std::string value;
        // The ended flag is tested first, so that after "--" even a name such as "-o" or a second
        // "--" counts as a file. A lone "-" is passed on as a file name too, not treated as an
        // option.
        if (optionsEnded || a == "-" || !a.starts_with("-")) {
            m.files.push_back(a);
            continue;
        }
        if (a == "--") {
            optionsEnded = true;
            continue;
        }
        // Compared whole, so "--suggest=yes" does not match here and is refused further down as an
        // unknown option.
        if (carry && a == "--suggest") {
            m.suggest = true;
            continue;
        }
        // A view into the string literals of the list above, which outlive the loop; a view of the
        // temporary string made for IsOption would dangle.
        std::string_view option;
        // At most one name can match, since IsOption wants the name alone or followed by an equals
        // sign. The loop can thus run to its end without a later name replacing the right one.
        for (std::string_view name : options)
            if (IsOption(a, std::string(name)))
                option = name;
        if (option.empty()) {
            error = "unknown option '" + a + "'";
            return false;
        }
        // OptionValue may move `i` on to the value, so `a` must not be taken for the current
        // argument's text afterwards. The empty test catches both "--csv=" and an empty argument
        // after "--csv", which OptionValue accepts.
        if (!OptionValue(args, i, std::string(option), value) || value.empty()) {
            error = "option " + std::string(option) + " needs a value";
            return false;
        }
        // Each option given twice keeps its last value; only --sort adds up. Every name in the
        // list of options needs its own branch in this chain, because whatever is left at the end
        // is read as the COLUMN of --sort.
        if (option == "--csv") {
            m.csv = value;
        } else if (option == "--csv-encoding") {
            if (!ParseCsvEncoding(value, m.csvEncoding)) {
                error = "bad --csv-encoding '" + value + "': utf-8 or sjis";
                return false;
            }
        } else if (option == "--translation") {
            m.translation = value;
        } else if (option == "--original") {
            m.original = value;
        } else if (option == "--todo") {
            m.todo = value;
        } else if (option == "--po") {
            m.po = value;
        } else if (option == "--xliff") {
            m.xliff = value;
        } else if (option == "--language") {
            m.language = value;
        } else if (option == "-o") {
            // Reached by --sort alone, the one listed option without a branch of its own.
            // ParseColumn's result is kept in the condition, so that 0, the first column, is
            // accepted and only -1 falls through to the error.
            m.out = value;
        } else if (int column = ParseColumn(value); column >= 0) {
            m.sortColumns.push_back(column);
        } else {
            error = "bad COLUMN '" + value + "': 1 to 5, number, state, id, text or previous";
            return false;
        }
    }
    // These checks wait for the end of the loop because files and options may come in any order.
    if (m.files.empty()) {
        error = args[0] + " needs at least one FILE";
        return false;
    }
    if (carry && !m.translation) {
        error = "carry needs --translation OLD_TR";
        return false;
    }
    if ((m.out == "-") + (m.todo == "-") + (m.po == "-") + (m.xliff == "-") > 1) {
        error = "only one of -o, --todo, --po and --xliff may write to standard output";
        return false;
    }
    return true;
}

// Merges the FILEs into an empty table, as drops of them one by one, then clicks the columns to sort by.
// Each file is checked and read on a second thread while the one before it is merged; its outcome, a failure
// included, is taken in turn, after the summary of the file before.
// With `fingerprints`, each file's EntriesFingerprint is appended to it.
bool MergeFiles(const MergeArgs& m, table::ComparisonTable& rows, Context& context,
                std::vector<std::uint64_t>* fingerprints = nullptr) {
    // What the reading thread hands back for one file that passed the check. A file that failed it
    // is an empty optional instead, and a read error travels as an exception inside the future.
    struct Loaded {
        strio::PackedStrList list;
        bool savedAsUtf8 = false;
        std::uint64_t fingerprint = 0;
    };
    // The pointer is captured only to ask whether fingerprints are wanted. The thread does not
    // touch the vector; the loop below appends to it, so it needs no lock and stays in file order.
    auto load = [fingerprints](const std::string& file) {
        // The name is copied into the task, which therefore does not depend on the caller's
        // string. The explicit launch policy makes the reading start on its own thread at once; a
        // deferred task would run only inside get(), and nothing would overlap.
        return std::async(std::launch::async, [file, fingerprints] {
            // Built inside the optional from the start, so the list is filled in place and then
            // moved out with it.
            std::optional<Loaded> loaded(std::in_place);
            if (!strio::CheckAndLoadStrFile(file, loaded->list))
                return std::optional<Loaded>();
            loaded->savedAsUtf8 = strio::IsSavedAsUtf8(file);
            // Computed here because the merge later takes the list away, and because it then costs
            // the merging thread no time.
            if (fingerprints)
                loaded->fingerprint = translation::EntriesFingerprint(loaded->list);
            return loaded;
        });
    };
    // The first read is started before the loop, so that each round can begin by taking a result
    // that is already under way. It also runs alongside the merge's preparation below.
    std::future<std::optional<Loaded>> next = load(m.files[0]);
    try {
        table::ReadyMerge();
    } catch (const std::exception&) {
        // The merge meets the same failure where it needs the order, and reports it there.
    }
    for (std::size_t i = 0; i < m.files.size(); ++i) {
        // Set before get(), which rethrows whatever the reading thread threw: the context must by
        // then name this file and not the one before.
        context.file = m.files[i];
        // Waits for the read and leaves `next` without a result. Until it is assigned again there
        // is no other thread, so returning on a failed file has nothing to wait for.
        std::optional<Loaded> loaded = next.get();
        if (!loaded) {
            NotStrFile(m.files[i]);
            return false;
        }
        // Started only once this file has passed, and before its merge, so the two overlap: with
        // A, B and C, B is read while A is merged, and C while B is. Reading stays one file ahead,
        // so no more than two lists are held at a time, however many files are given.
        if (i + 1 < m.files.size())
            next = load(m.files[i + 1]);
        // Said here and not on the reading thread, so that the notice follows the summary of the
        // file before and precedes that of its own file.
        NoteUtf8(m.files[i], loaded->savedAsUtf8);
        if (fingerprints)
            fingerprints->push_back(loaded->fingerprint);
        // The list is given up to the merge, so nothing below may use it. What is needed of the
        // file later has to be taken before this, as the fingerprint is.
        table::MergeCounts counts = table::MergeStrings(rows, std::move(loaded->list));
        std::cerr << table::SummaryText(counts) << '\n';
    }
    // No column has been clicked yet. Each click turns the key before it and the column into the
    // new key, which is how the second of two equal columns comes to flip the direction.
    std::int32_t key = 0;
    for (int column : m.sortColumns) {
        key = table::ClickedSortKey(key, column);
        // The table is sorted at each click and not just at the last one: the sort is stable, so
        // rows that compare equal keep the order that the click before gave them.
        table::SortRows(rows, key);
    }
    return true;
}

// Runs in three steps: parse, merge everything, write. Without -o and --csv it still merges and
// prints the summaries, then gives 0. The status is 2 for a usage error or a file that fails the
// format check; read and write errors leave as exceptions.
int RunMerge(const std::vector<std::string>& args, Context& context) {
    MergeArgs m;
    std::string error;
    if (!ParseMerge(args, m, error))
        return Usage(error);
    table::ComparisonTable rows;
    if (!MergeFiles(m, rows, context))
        return 2;
    if (m.out) {
        // From here on a failure concerns the output, so the context must stop naming the last
        // input.
        context.file = *m.out;
        std::size_t written = WriteStrTable(rows, *m.out);
        // The count goes to standard error because OUT may be "-", and standard output then holds
        // the STR file itself.
        std::cerr << "書込：" << written << '\n';
    }
    if (m.csv) {
        context.file = *m.csv;
        WriteCsvTable(rows, *m.csv, m.csvEncoding);
    }
    return 0;
}

// A command refused for what its arguments name, `message` (UTF-8) on standard error: exit 2.
int Refuse(const std::string& message) {
    // Unlike Usage, it leaves out the usage line: the arguments were well formed, but what they
    // name cannot be used.
    std::cerr << "velbrook-cli: " << message << '\n';
    return 2;
}

// Works in stages: load the old translation and a named original, merge the files, settle on an
// original if none was named, pair and carry, add suggestions, check that the bilingual formats
// can hold the texts, and only then write. Every refusal comes before the first output, so status
// 2 returned from here means that nothing was written.
int RunCarry(const std::vector<std::string>& args, Context& context) {
    MergeArgs m;
    std::string error;
    if (!ParseMerge(args, m, error))
        return Usage(error);
    // The translation and a named original first: a wrong file given there stops the command before any merge.
    strio::PackedStrList oldTranslation;
    // The dereference needs no test: ParseMerge refuses carry without --translation.
    if (!LoadFile(*m.translation, oldTranslation, context))
        return 2;
    strio::PackedStrList original;
    if (m.original && !LoadFile(*m.original, original, context))
        return 2;
    // A single file leaves no earlier version to fall back on, which is known before any merging.
    // Several files that all hold the same entries are found out only from the fingerprints, and
    // get the same message after the merge.
    if (!m.original && m.files.size() < 2)
        return Refuse("翻訳の原文を --original で指定してください");
    const bool bilingual = m.po || m.xliff;
    // Whether suggestions are worked out at all, which the to-do list and the bilingual files need
    // as well. This is not m.suggest, which says whether they are also written in place of the
    // row's text; both are used below.
    const bool suggest = m.todo || m.suggest || bilingual;
    // The memory the suggestions come from needs only the translation and its original: with the original named,
    // it is made while the files are merged.
    std::future<std::unique_ptr<translation::SuggestionMemory>> memory;
    // The task reads both lists by reference while this function goes on. That holds because
    // neither is changed after this point when the original was named, and because `memory` is
    // declared after them: on an early return it is destroyed first, and the destructor of a
    // future from std::async waits for its thread while the lists still exist.
    if (suggest && m.original)
        memory = std::async(std::launch::async, [&original, &oldTranslation] {
            // Handed over by pointer, so the finished memory stays where it was built and only the
            // pointer passes through the future.
            return std::make_unique<translation::SuggestionMemory>(original, oldTranslation);
        });
    table::ComparisonTable rows;
    // One value per file in the order of m.files, so that a position found here is also a position
    // there.
    std::vector<std::uint64_t> fingerprints;
    if (!MergeFiles(m, rows, context, &fingerprints))
        return 2;
    if (!m.original) {
        // For three files of which the last two hold the same entries, the rule in the help passes
        // over the second and takes the first, position 0. Without a value no earlier file differs
        // from the newest.
        const std::optional<std::size_t> taken = translation::DefaultOriginal(fingerprints);
        if (!taken)
            return Refuse("翻訳の原文を --original で指定してください");
        const std::string& file = m.files[*taken];
        std::cerr << "翻訳の原文：" << file << '\n';
        // Read from disk again, since MergeFiles has moved the file's list into the merge. It
        // lands in the same variable that a named original would have filled, so the code below
        // need not tell the two cases apart.
        if (!LoadFile(file, original, context))
            return 2;
    }
    // Takes the table after sorting, because its display order becomes the order of the entries
    // written. It also needs the original to be settled, so it cannot move above the block before
    // it.
    translation::CarriedTranslation carried = translation::CarryTranslation(rows, original, oldTranslation);
    // The future is valid only if the memory was started above, that is, with a named original;
    // get() waits for it if the merge was quicker. With an original found afterwards the second
    // form works from the list directly. If neither applies, no output asked for suggestions.
    if (memory.valid())
        translation::AddSuggestions(carried, *memory.get(), m.suggest);
    else if (suggest)
        translation::AddSuggestions(carried, original, m.suggest);
    // A text that is no Shift_JIS has no UTF-8 form: the bilingual files are refused before anything is written.
    if (bilingual)
        if (const std::optional<translation::ExportRefusal> refusal = translation::CheckBilingualExport(carried)) {
            const translation::ExportRefusalPlace place = translation::PlaceOf(*refusal, *m.translation, m.files);
            std::cerr << "velbrook-cli: " << place.File << ":" << place.Line << ": " << place.Message << '\n';
            return 2;
        }
    // Shared by both bilingual formats. The file name is that of the newest version, the one the
    // units are made from, in the form meant for showing.
    const exchange::BilingualHeader header{strio::native::ShownFileName(m.files.back()), m.language};
    // The old translation is wholly in memory by now, so OUT may be that very file. The outputs
    // are written one after another, each named in the context first, so a failure is put down to
    // the right one.
    if (m.out) {
        context.file = *m.out;
        WriteCarried(carried, *m.out);
    }
    // The encoding applies to this file alone; --csv-encoding has no effect on the other outputs
    // of carry.
    if (m.todo) {
        context.file = *m.todo;
        WriteTodoCsv(carried, original, *m.todo, m.csvEncoding);
    }
    if (m.po) {
        context.file = *m.po;
        // The PO and XLIFF calls differ only in the kind and the target, so both files get the
        // same entries, suggestions and header.
        WriteBilingual(carried, original, header, exchange::TodoKind::Po, *m.po);
    }
    if (m.xliff) {
        context.file = *m.xliff;
        WriteBilingual(carried, original, header, exchange::TodoKind::Xliff, *m.xliff);
    }
    // Printed after the outputs, so a write that throws leaves no summary claiming success. It
    // depends on none of them: a run without outputs serves to see the counts.
    std::cerr << translation::CarryText(carried.Counts) << '\n';
    // A hint only: the outputs stand and the status stays 0. An empty text means that the counts
    // gave no reason to warn.
    if (const std::string warning = translation::CarryWarning(carried.Counts); !warning.empty())
        std::cerr << warning << '\n';
    return 0;
}

void Report(const std::string& file) {
    // Duplicates as the merge sees them: the whole ID, letter case ignored.
    bool read = false;
    // `read` is set by the callee and stays false for what it does not read, which tells "no
    // findings" apart from "not looked at". For a regular file without findings the count line
    // still appears, with 0.
    std::vector<strio::Finding> findings = strio::DiagnoseStrFile(file, table::AppendFoldKey, nullptr, &read);
    std::string out;
    for (const strio::Finding& f : findings)
        out += file + ":" + std::to_string(f.Line) + ": " + f.Message + "\n";
    // A named pipe or a device is not read: there is nothing to count.
    if (read)
        out += file + ": 注意 " + std::to_string(findings.size()) + " 件\n";
    // Flushed at once, so that the list is out before RunCheck may add its own message on standard
    // error.
    std::cout << out << std::flush;
}

// The status answers one question, whether the file passes the format check: 0 if it does, 1 if
// not. A failed check gives 2 in merge and carry, where the file is an input that the command
// cannot do without; here it is the result asked for.
int RunCheck(const std::vector<std::string>& args, Context& context) {
    bool report = false;
    std::vector<std::string> files;
    for (std::size_t i = 1; i < args.size(); ++i) {
        // Options and the file may come in either order. A lone "-" counts as a file name, while
        // anything else with a leading dash is refused, "--" included.
        if (args[i] == "--report")
            report = true;
        else if (args[i].starts_with("-") && args[i] != "-")
            return Usage("unknown option '" + args[i] + "'");
        else
            files.push_back(args[i]);
    }
    // Refuses several files as well as none, since one exit status could not tell which of them
    // failed.
    if (files.size() != 1)
        return Usage("check needs exactly one FILE");
    context.file = files[0];
    // Comes before the format check, so a file that fails it still gets its findings listed. The
    // findings do not touch the status: a file can have some and still give 0.
    if (report)
        Report(files[0]);
    if (!strio::IsStrFile(files[0])) {
        NotStrFile(files[0]);
        return 1;
    }
    return 0;
}

bool Wants(const std::vector<std::string>& args, std::initializer_list<const char*> names) {
    for (const std::string& a : args)
        for (const char* name : names)
            if (a == name)
                return true;
    return false;
}

} // namespace

// The single way in: `args` holds the arguments without the program's name, so args[0] is the
// command. It gives the exit status and does not catch errors, which reach the caller with the
// context naming the file concerned.
int Run(const std::vector<std::string>& args, Context& context) {
    // --help wins over everything, then --version, as for the window program.
    if (Wants(args, {"--help", "-h"})) {
        std::cout << kHelp << kGuide << std::flush;
        return 0;
    }
    if (Wants(args, {"--version"})) {
        // The version macro has to be a string literal, because it is joined to its neighbours at
        // compile time.
        std::cout << "velbrook-cli " VELBROOK_VERSION "\n" << std::flush;
        return 0;
    }
    // Must stand before the first use of args[0], which does not exist in an empty list.
    if (args.empty())
        return Usage("no command");
    // The command has to come first: with "--report check a.str" the option itself is taken for
    // the command and refused as unknown. Each function gets the whole list, its own name
    // included, and so starts reading at index 1.
    if (args[0] == "check")
        return RunCheck(args, context);
    if (args[0] == "merge")
        return RunMerge(args, context);
    if (args[0] == "carry")
        return RunCarry(args, context);
    if (args[0] == "review")
        return RunReview(args, context);
    if (args[0] == "fill")
        return RunFill(args, context);
    // Reached when no name matched. Names are compared exactly, so "Merge" ends here too.
    return Usage("unknown command '" + args[0] + "'");
}

} // namespace cli
