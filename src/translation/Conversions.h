#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// printf conversions as C reads them, and the review's comparison of a translation's arguments with its original's.
namespace translation {

// The length of the printf conversion that starts at t[i] == '%', 0 where none does ("%%" is none: it prints a
// percent sign and reads no argument). A space after "%" is taken as text ("50% off", "%I   hour"), never as the
// rarely used space flag.
std::size_t ConversionLength(std::u16string_view t, std::size_t i);

// The findings (UTF-8, Japanese) for the conversions of a translation against those of its original, each list in
// text order. Plain conversions take their arguments in order, numbered ones ("%2$s") by number; either text may
// number what the other leaves plain. A finding names an argument that is missing, added, read as another type or
// shown in another format, the arguments of a translation read in another order, and numbered and plain
// conversions mixed in one translation.
void CompareConversions(const std::vector<std::u16string_view>& original,
                        const std::vector<std::u16string_view>& translated, std::vector<std::string>& messages);

} // namespace translation
