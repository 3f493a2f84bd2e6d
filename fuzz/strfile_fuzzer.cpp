// Feeds arbitrary bytes to the format check and the reader, and checks that whatever the reader takes
// from them comes back unchanged from the writer's layout, and that reading in two parts at once gives what
// reading in one gives.
#include "uTarvStrIo.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    (void)strio::IsStrText(bytes);

    strio::StrList list;
    strio::LoadStrText(bytes, list);

    std::string written;
    strio::AppendStrHeader(written, static_cast<long long>(list.size()));
    for (const strio::StrEntry& e : list)
        strio::AppendStrEntry(written, e.Id, e.Text);
    if (!strio::IsStrText(written))
        std::abort();
    strio::StrList back;
    strio::LoadStrText(written, back);
    if (back != list)
        std::abort();

    strio::PackedStrList one, two;
    const bool onePassed = strio::CheckAndLoadStrText(bytes, one, strio::kReadInOnePart);
    const bool twoPassed = strio::CheckAndLoadStrText(bytes, two, 0);
    if (onePassed != twoPassed || one.size() != two.size())
        std::abort();
    for (std::size_t i = 0; i < one.size(); ++i)
        if (one[i].Id != two[i].Id || one[i].Text != two[i].Text)
            std::abort();
    return 0;
}
