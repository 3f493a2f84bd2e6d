// Feeds arbitrary bytes to the XLIFF reader and to fill's way back from an XLIFF file; and, where the bytes are
// UTF-8, writes them as a unit's texts and ID and checks that the reader gives them back.
#include "CsvReader.h"
#include "Fill.h"
#include "XliffFile.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void Check(bool condition) {
    if (!condition)
        std::abort();
}

const strio::StrList kOriginal = {{"A", "\x82\xA0"}, {"DUP", "x"}, {"DUP", "x"}, {"E", ""}};
const strio::StrList kTranslation = {{"A", "a"}, {"DUP", "x1"}, {"DUP", "x2"}, {"E", ""}};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    exchange::ReadXliff(bytes);
    const translation::FilledTranslation filled =
        translation::FillTranslation(exchange::ReadReturnedXliff(bytes), &kOriginal, kTranslation, true);
    Check(filled.Refusal || filled.Filled <= static_cast<std::int64_t>(kTranslation.size()));

    // XML holds no NUL, nor U+FFFE and U+FFFF; no STR text decodes to them.
    if (!exchange::IsValidUtf8(bytes) || bytes.find('\0') != std::string_view::npos ||
        bytes.find("\xEF\xBF\xBE") != std::string_view::npos || bytes.find("\xEF\xBF\xBF") != std::string_view::npos)
        return 0;
    std::string xliff = "<xliff version=\"1.2\"><file><body><trans-unit id=\"1\" resname=\"";
    // An ID comes back whole, control characters too; the pictures of control characters (U+2400 to U+241F) stand
    // for those characters in an ID, and no ID of Shift_JIS holds one of its own.
    std::string id;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const bool picture = bytes.substr(i, 2) == "\xE2\x90" && i + 2 < bytes.size() &&
                             static_cast<unsigned char>(bytes[i + 2]) >= 0x80 &&
                             static_cast<unsigned char>(bytes[i + 2]) <= 0x9F;
        if (picture)
            i += 2;
        else
            id += bytes[i];
    }
    exchange::AppendXmlAttribute(xliff, id);
    xliff += "\"><source>";
    exchange::AppendXmlText(xliff, bytes);
    xliff += "</source><target state=\"translated\">";
    exchange::AppendXmlText(xliff, bytes);
    xliff += "</target></trans-unit></body></file></xliff>";
    const exchange::XliffDocument back = exchange::ReadXliff(xliff);
    Check(!back.ErrorLine && back.Units.size() == 1);
    Check(back.Units[0].Id == id && back.Units[0].Source == bytes && back.Units[0].Target == bytes);
    return 0;
}
