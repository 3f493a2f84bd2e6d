// Feeds arbitrary bytes to the CSV reader that fill reads a spreadsheet with, and to fill itself, then checks that
// what the CSV writer writes the reader reads back field for field.
//
// Input: any bytes. They are read as a CSV file (records and fields, whatever they hold), filled into a small
// translation (through its original and without it), and each record the reader gave is written again and read back.
#include "CsvReader.h"
#include "CsvTable.h"
#include "Fill.h"
#include "uTarvStrIo.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    std::vector<std::vector<std::string>> records;
    exchange::CsvReader reader(bytes);
    exchange::CsvRecord record;
    long long line = 0;
    while (reader.Next(record)) {
        if (record.Line <= line) // records go forward line by line
            std::abort();
        line = record.Line;
        records.push_back(record.Fields);
    }

    // Both ways a list comes back: through the original, and through the translation alone.
    const strio::StrList original{{"a", "x"}, {"A", "x"}, {"b", ""}, {"c", "z"}};
    const strio::StrList translation{{"a", "x"}, {"A", "y"}, {"b", ""}, {"c", "z"}};
    const exchange::ReturnedUnits units = exchange::ReadReturnedCsv(bytes);
    for (const strio::StrList* through : {&original, static_cast<const strio::StrList*>(nullptr)}) {
        const translation::FilledTranslation filled = translation::FillTranslation(units, through, translation, false);
        if (filled.TextOf.size() != translation.size() ||
            filled.Filled + filled.AlreadyFilled > static_cast<std::int64_t>(units.Units.size()))
            std::abort();
    }

    // Written again, each record comes back as it was: a field that would start the file with a byte order mark,
    // or a record of one empty field (a blank line), cannot, and is left out.
    std::string written;
    std::vector<std::vector<std::string>> kept;
    for (const std::vector<std::string>& fields : records) {
        if (fields.size() == 1 && fields[0].empty())
            continue;
        if (written.empty() && !fields.empty() && fields[0].starts_with("\xEF\xBB\xBF"))
            continue;
        std::vector<std::string_view> views(fields.begin(), fields.end());
        table::AppendCsvRecord(written, views);
        kept.push_back(fields);
    }
    exchange::CsvReader back(written);
    for (const std::vector<std::string>& fields : kept) {
        if (!back.Next(record) || record.Fields != fields)
            std::abort();
    }
    if (back.Next(record) || back.Unclosed() != 0)
        std::abort();
    return 0;
}
