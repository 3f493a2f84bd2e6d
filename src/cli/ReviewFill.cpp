// The translator's commands after a carry: review a translation against its original, and fill a translation with
// the texts of its filled to-do list.
#include "CommandSupport.h"

#include "AnsiCodePage.h"
#include "CsvReader.h"
#include "Fill.h"
#include "Review.h"
#include "StrDiagnostics.h"
#include "TableOutput.h"

#include <iostream>
#include <optional>
#include <stdexcept>

namespace cli {

namespace {

struct TranslatorArgs {
    std::vector<std::string> files;
    std::optional<std::string> original; // review
    std::optional<std::string> csv;      // review
    std::optional<std::string> todo;     // fill
    std::optional<std::string> out;      // fill
    bool useFuzzy = false;               // fill
    std::vector<std::string> tokens;
    table::CsvEncoding csvEncoding = table::CsvEncoding::ShiftJis;
};

// Reads the arguments of review or fill (args[0]); on a usage error gives its description in `error`.
bool ParseTranslatorArgs(const std::vector<std::string>& args, TranslatorArgs& t, std::string& error) {
    const bool review = args[0] == "review";
    const std::vector<std::string> options =
        review ? std::vector<std::string>{"--original", "--token", "--csv", "--csv-encoding"}
               : std::vector<std::string>{"--todo", "-o", "--token", "--original"};
    bool optionsEnded = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (optionsEnded || a == "-" || !a.starts_with("-")) {
            t.files.push_back(a);
            continue;
        }
        if (a == "--") {
            optionsEnded = true;
            continue;
        }
        if (!review && a == "--use-fuzzy") {
            t.useFuzzy = true;
            continue;
        }
        std::string option;
        for (const std::string& name : options)
            if (IsOption(a, name))
                option = name;
        std::string value;
        if (option.empty()) {
            error = "unknown option '" + a + "'";
            return false;
        }
        if (!OptionValue(args, i, option, value) || value.empty()) {
            error = "option " + option + " needs a value";
            return false;
        }
        if (option == "--original")
            t.original = value;
        else if (option == "--csv")
            t.csv = value;
        else if (option == "--todo")
            t.todo = value;
        else if (option == "-o")
            t.out = value;
        else if (option == "--token")
            t.tokens.push_back(value);
        else if (!ParseCsvEncoding(value, t.csvEncoding)) {
            error = "bad --csv-encoding '" + value + "': utf-8 or sjis";
            return false;
        }
    }
    if (t.files.size() != 1) {
        error = args[0] + " needs exactly one TRANSLATION";
        return false;
    }
    if (review && !t.original) {
        error = "review needs --original ORIGINAL";
        return false;
    }
    if (!review && (!t.todo || !t.out)) {
        error = "fill needs --todo CSV and -o OUT";
        return false;
    }
    if (!review && *t.todo == "-") {
        error = "fill reads --todo CSV from a file";
        return false;
    }
    return true;
}

// "FILE:LINE: ID: message" for each finding, `fileOf` naming the file of its line.
template <typename FileOf>
std::string FindingLines(const std::vector<translation::ReviewFinding>& findings, FileOf fileOf) {
    std::string out;
    for (const translation::ReviewFinding& f : findings)
        out += fileOf(f) + ":" + std::to_string(f.Line) + ": " + strio::ansi::ToUtf8(f.Id) + ": " + f.Message + "\n";
    return out;
}

// The entries of a file that must pass the format check and the lines of their IDs; empty when the file fails the
// check (said on standard error).
struct LoadedFile {
    strio::StrList entries;
    std::vector<long long> lines;
};
std::optional<LoadedFile> LoadWithLines(const std::string& file, Context& context) {
    context.file = file;
    if (!strio::IsStrFile(file)) {
        NotStrFile(file);
        return std::nullopt;
    }
    LoadedFile loaded;
    NoteUtf8(file, strio::IsSavedAsUtf8(file));
    strio::LoadCheckedStrFile(file, loaded.entries, loaded.lines);
    return loaded;
}

// The arguments of review or fill and the token rules they give; on a usage error, the exit status.
std::optional<int> ParseWithRules(const std::vector<std::string>& args, TranslatorArgs& t,
                                  std::optional<translation::TokenRules>& rules) {
    std::string error;
    if (!ParseTranslatorArgs(args, t, error))
        return Usage(error);
    try {
        rules.emplace(t.tokens);
    } catch (const std::invalid_argument& e) {
        return Usage(std::string("--token: ") + e.what());
    }
    return std::nullopt;
}

} // namespace

int RunReview(const std::vector<std::string>& args, Context& context) {
    TranslatorArgs t;
    std::optional<translation::TokenRules> rules;
    if (const std::optional<int> usage = ParseWithRules(args, t, rules))
        return *usage;
    const std::string& translationFile = t.files[0];
    const std::optional<LoadedFile> translation = LoadWithLines(translationFile, context);
    if (!translation)
        return 2;
    const std::optional<LoadedFile> original = LoadWithLines(*t.original, context);
    if (!original)
        return 2;
    const std::vector<translation::ReviewFinding> findings = translation::ReviewTranslation(
        original->entries, original->lines, translation->entries, translation->lines, *rules);
    if (t.csv) {
        context.file = *t.csv;
        WriteReviewCsv(findings, *t.csv, t.csvEncoding);
    }
    if (t.csv != "-") // the CSV on standard output stands in for the lines
        std::cout << FindingLines(findings, [&](const translation::ReviewFinding& f) {
            return f.What == translation::ReviewFinding::Kind::Missing ? *t.original : translationFile;
        }) << std::flush;
    std::cerr << "注意 " << findings.size() << " 件\n";
    return findings.empty() ? 0 : 1;
}

int RunFill(const std::vector<std::string>& args, Context& context) {
    TranslatorArgs t;
    std::optional<translation::TokenRules> rules;
    if (const std::optional<int> usage = ParseWithRules(args, t, rules))
        return *usage;
    strio::StrList translation;
    if (!LoadFile(t.files[0], translation, context))
        return 2;
    context.file = *t.todo;
    const std::string todo = exchange::ReadCsvFile(*t.todo);
    const exchange::TodoKind kind = exchange::DetectTodoKind(todo);
    // A PO or XLIFF lists the carried entries too: it goes with the translation only through its original.
    if (kind != exchange::TodoKind::Csv && !t.original) {
        std::cerr << "velbrook-cli: " << *t.todo << ": PO と XLIFF は --original で新しい原文を指定してください\n";
        return 2;
    }
    std::optional<strio::StrList> original;
    if (t.original && !LoadFile(*t.original, original.emplace(), context))
        return 2;
    context.file = *t.todo;
    const translation::FilledTranslation filled = translation::FillTranslation(
        exchange::ReadReturned(todo, kind), original ? &*original : nullptr, translation, t.useFuzzy, *rules);
    if (filled.Refusal) {
        std::cerr << "velbrook-cli: " << *t.todo << ":" << filled.Refusal->Line << ": " << filled.Refusal->Message
                  << '\n';
        return 2;
    }
    context.file = *t.out;
    WriteFilled(filled, *t.out);
    std::cerr << FindingLines(filled.Findings, [&](const translation::ReviewFinding&) { return *t.todo; })
              << translation::FillText(filled) << '\n';
    if (const std::string note = translation::UnconfirmedNote(filled); !note.empty())
        std::cerr << note << '\n';
    return 0;
}

} // namespace cli
