#pragma once

#include "Commands.h"
#include "CsvTable.h"
#include "uTarvStrIo.h"

#include <string>
#include <vector>

// What the commands share: usage errors, options, the reading of a checked STR file.
namespace cli {

// Prints "velbrook-cli: WHAT" and the usage line on standard error; gives exit status 2.
int Usage(const std::string& what);

// "velbrook-cli: FILE: STRファイルではありません" on standard error, and for a file that begins with UTF-8's byte
// order mark the line that says it was saved as UTF-8.
void NotStrFile(const std::string& file);

// For a file read although it was saved as UTF-8, the line that says so on standard error.
void NoteUtf8(const std::string& file, bool savedAsUtf8);

// Whether `a` is option `name`, alone or, for a long option, with its value glued on ("--csv=OUT").
bool IsOption(const std::string& a, const std::string& name);

// Takes the value of option `name`, glued to it or the next argument; false when there is none.
bool OptionValue(const std::vector<std::string>& args, std::size_t& i, const std::string& name, std::string& value);

// "utf-8" or "sjis", the value of --csv-encoding; false for any other.
bool ParseCsvEncoding(const std::string& value, table::CsvEncoding& encoding);

// Reads a file that must pass the format check into `list`; false, with the message said, when it does not.
// A file saved as UTF-8 is read all the same, with the line that says so.
bool LoadFile(const std::string& file, strio::StrList& list, Context& context);
bool LoadFile(const std::string& file, strio::PackedStrList& list, Context& context);

// ReviewFill.cpp
int RunReview(const std::vector<std::string>& args, Context& context);
int RunFill(const std::vector<std::string>& args, Context& context);

} // namespace cli
