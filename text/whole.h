#pragma once

#include <cstdint>
#include <string_view>

namespace text {

enum class Whole { Number, Overflow, NotNumber };

// A whole number: an optional sign and decimal digits, nothing else. Beyond the 32-bit range
// out holds the nearest end of it and the result is Overflow, so that callers can clamp it.
Whole ReadWhole(std::string_view text, int32_t& out);
Whole ReadWhole(std::string_view text, int64_t& out);

}  // namespace text
