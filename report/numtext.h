#pragma once

#include <cstdint>
#include <string>

namespace report {

// value right-aligned in width characters, padded with zeros or blanks; never cut.
std::string PadNum(int32_t value, int width, bool zeros);
// An elapsed time given as a fraction of a day, as whole milliseconds (half to even).
std::string MsecStr(double days);

}  // namespace report
