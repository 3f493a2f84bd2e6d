#pragma once

#include <string>
#include <string_view>

namespace exchange {

// Appends `text` to `out`: the runs of bytes that `plain` lets stand go in whole, every other byte as `escape`
// appends it.
template <typename Plain, typename Escape>
void AppendEscapedRuns(std::string& out, std::string_view text, Plain plain, Escape escape) {
    while (!text.empty()) {
        std::size_t run = 0;
        while (run < text.size() && plain(text[run]))
            ++run;
        out.append(text.data(), run);
        if (run == text.size())
            return;
        escape(text[run]);
        text.remove_prefix(run + 1);
    }
}

} // namespace exchange
