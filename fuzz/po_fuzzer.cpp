// Feeds arbitrary bytes to the PO reader and to fill's way back from a PO file. Whatever the reader takes, the
// writer writes so that the reader reads the same units again.
#include "Fill.h"
#include "PoFile.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void Check(bool condition) {
    if (!condition)
        std::abort();
}

// Everything but the line, which the writer's layout decides.
bool SameUnit(exchange::PoUnit a, exchange::PoUnit b) {
    a.Line = b.Line = 0;
    return a == b;
}

const strio::StrList kOriginal = {{"A", "\x82\xA0"}, {"DUP", "x"}, {"DUP", "x"}, {"E", ""}};
const strio::StrList kTranslation = {{"A", "a"}, {"DUP", "x1"}, {"DUP", "x2"}, {"E", ""}};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const exchange::PoCatalogue po = exchange::ReadPo(bytes);
    if (!po.ErrorLine) {
        std::string again;
        for (const exchange::PoUnit& unit : po.Units)
            exchange::AppendPoUnit(again, unit);
        const exchange::PoCatalogue back = exchange::ReadPo(again);
        Check(!back.ErrorLine);
        Check(back.Units.size() == po.Units.size());
        for (std::size_t i = 0; i < po.Units.size(); ++i)
            Check(SameUnit(back.Units[i], po.Units[i]));
    }
    const translation::FilledTranslation filled =
        translation::FillTranslation(exchange::ReadReturnedPo(bytes), &kOriginal, kTranslation, true);
    Check(filled.Refusal || filled.Filled <= static_cast<std::int64_t>(kTranslation.size()));
    return 0;
}
