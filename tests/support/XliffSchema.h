#pragma once

// XLIFF checked as XML tools check it: xmllint against OASIS's XLIFF 1.2 strict schema, the one Debian's
// php-symfony-translation ships (scripts/install-deps installs it and libxml2-utils). The schema imports
// http://www.w3.org/2001/xml.xsd; a catalog points that at the copy beside it, so nothing is fetched.
#include "ToolRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace testtools {

// The strict schema's file, where one is installed beside its xml.xsd; empty otherwise.
inline std::filesystem::path XliffStrictSchema() {
    static const std::filesystem::path found = [] {
        const std::filesystem::path known =
            "/usr/share/php/Symfony/Component/Translation/Resources/schemas/xliff-core-1.2-strict.xsd";
        std::error_code error;
        if (std::filesystem::exists(known, error))
            return known;
        // Another layout of the package: looked for under its folder.
        for (auto it = std::filesystem::recursive_directory_iterator("/usr/share/php/Symfony", error);
             !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error))
            if (it->path().filename() == "xliff-core-1.2-strict.xsd")
                return it->path();
        return std::filesystem::path();
    }();
    if (found.empty() || !std::filesystem::exists(found.parent_path() / "xml.xsd"))
        return {};
    return found;
}

inline bool CanCheckXliff() {
    return Have("xmllint") && !XliffStrictSchema().empty();
}

// What xmllint finds wrong in `bytes` as an XLIFF 1.2 strict file: empty when it is valid; nullopt where xmllint or
// the schema is not installed.
inline std::optional<std::string> XliffSchemaErrors(std::string_view bytes) {
    if (!CanCheckXliff())
        return std::nullopt;
    const std::filesystem::path schema = XliffStrictSchema();
    const ScratchDir dir("xliff_schema");
    const std::string catalog = dir.Write(
        "catalog.xml", "<?xml version=\"1.0\"?>\n<catalog xmlns=\"urn:oasis:names:tc:entity:xmlns:xml:catalog\">\n"
                       "  <system systemId=\"http://www.w3.org/2001/xml.xsd\" uri=\"file://" +
                           (schema.parent_path() / "xml.xsd").string() + "\"/>\n</catalog>\n");
    const std::string file = dir.Write("checked.xlf", bytes);
    const std::string said = dir.Path("xmllint.out");
    const int status = Run("XML_CATALOG_FILES=" + Quote(catalog) + " xmllint --nonet --noout --schema " +
                           Quote(schema.string()) + " " + Quote(file) + " > " + Quote(said) + " 2>&1");
    if (status == 0)
        return std::string();
    const std::string messages = ReadAll(said);
    return messages.empty() ? "xmllint ended with " + std::to_string(status) : messages;
}

// Succeeds when `bytes` is a valid XLIFF 1.2 strict file, and where it cannot be checked: for tests whose point is
// elsewhere. A test about the schema itself skips with CanCheckXliff() instead.
inline ::testing::AssertionResult IsStrictXliff(std::string_view bytes) {
    const std::optional<std::string> errors = XliffSchemaErrors(bytes);
    if (!errors || errors->empty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "not XLIFF 1.2 strict:\n" << *errors;
}

} // namespace testtools
