#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace text {

// value right-aligned in width characters, padded with zeros or blanks; never cut.
std::string PadNum(int64_t value, int width, bool zeros);
// An elapsed time given as a fraction of a day, as whole milliseconds (half to even).
std::string MsecStr(double days);
// The pieces of one line, joined.
std::string Cat(std::initializer_list<std::string_view> pieces);

}  // namespace text
