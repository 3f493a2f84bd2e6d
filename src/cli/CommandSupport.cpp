/*
 * Holds the helpers that the terminal commands share: messages on standard error, option matching
 * and the reading of checked STR files. A parser first asks IsOption whether an argument is a
 * given option and only then calls OptionValue, which relies on that answer. Both LoadFile
 * overloads record the file in the context, check and load it, then print any notice about its
 * encoding.
 */
#include "CommandSupport.h"

#include "StrDiagnostics.h"

#include <iostream>

namespace cli {

namespace {

constexpr const char* kUsage =
    "usage: velbrook-cli check [--report] FILE | merge [-o OUT] [--csv OUT] [--csv-encoding ENC] [--sort COLUMN]... "
    "FILE... | carry --translation OLD_TR [--original ORIG] [-o OUT] [--todo CSV] [--suggest] [--csv-encoding ENC] "
    "[--sort COLUMN]... FILE... | review --original ORIGINAL [--token REGEX]... [--csv FILE] [--csv-encoding ENC] "
    "TRANSLATION | fill --todo CSV -o OUT [--token REGEX]... TRANSLATION | --help | --version\n";

} // namespace

int Usage(const std::string& what) {
    std::cerr << "velbrook-cli: " << what << '\n' << kUsage;
    return 2;
}

// A file that begins with UTF-8's byte order mark fails the check on its first line; the second line says why.
void NotStrFile(const std::string& file) {
    std::cerr << "velbrook-cli: " << file << ": STRファイルではありません\n";
    if (strio::BeginsWithUtf8ByteOrderMark(file))
        std::cerr << "velbrook-cli: " << file << ": " << strio::kSavedAsUtf8 << '\n';
}

// The file is read as Shift_JIS all the same: its texts come out garbled, which this line explains.
void NoteUtf8(const std::string& file, bool savedAsUtf8) {
    if (savedAsUtf8)
        std::cerr << "velbrook-cli: " << file << ": " << strio::kSavedAsUtf8 << '\n';
}

// The value part needs the equals sign, so "--csv-encoding=sjis" is not taken for "--csv". A short
// option matches only when it stands alone.
bool IsOption(const std::string& a, const std::string& name) {
    return a == name || (name.starts_with("--") && a.starts_with(name + "="));
}

bool OptionValue(const std::vector<std::string>& args, std::size_t& i, const std::string& name, std::string& value) {
    const std::string& a = args[i];
    // Longer than the name means glued: for "--csv=a.csv" the value starts at 5 + 1 = 6 and is
    // "a.csv". "--csv=" gives an empty value and still true.
    if (a.size() > name.size()) {
        value = a.substr(name.size() + (name.starts_with("--") ? 1 : 0));
        return true;
    }
    if (i + 1 >= args.size())
        return false;
    // Moving `i` on makes the caller's loop skip the value.
    value = args[++i];
    return true;
}

bool ParseCsvEncoding(const std::string& value, table::CsvEncoding& encoding) {
    if (value == "utf-8")
        encoding = table::CsvEncoding::Utf8;
    else if (value == "sjis")
        encoding = table::CsvEncoding::ShiftJis;
    else
        return false;
    return true;
}

bool LoadFile(const std::string& file, strio::StrList& list, Context& context) {
    // Set before the file is opened, so that the context names it if reading throws.
    context.file = file;
    if (!strio::IsStrFile(file)) {
        NotStrFile(file);
        return false;
    }
    strio::LoadCheckedStrFile(file, list);
    NoteUtf8(file, strio::IsSavedAsUtf8(file));
    return true;
}

bool LoadFile(const std::string& file, strio::PackedStrList& list, Context& context) {
    context.file = file;
    if (!strio::CheckAndLoadStrFile(file, list)) {
        NotStrFile(file);
        return false;
    }
    NoteUtf8(file, strio::IsSavedAsUtf8(file));
    return true;
}

} // namespace cli
