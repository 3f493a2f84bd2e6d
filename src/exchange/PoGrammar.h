#pragma once

#include "PoFile.h"

#include <optional>
#include <string_view>

// PO text read as gettext's lexer and grammar read it, whatever the charset: ReadPo converts a file first where its
// header names another, and reads it again.
namespace exchange {

struct PoParse {
    PoCatalogue Catalogue;
    // The first line with a string whose bytes (those that escapes make included) are no UTF-8, if any.
    std::optional<long long> FirstNotUtf8;
};

PoParse ParsePoText(std::string_view bytes);

} // namespace exchange
