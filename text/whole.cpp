/*
 * Reads signed decimal numbers for both widths through one template. The sign comes off first, the
 * digits become an unsigned 64-bit magnitude, and that is checked against the target's range
 * before the sign returns. On NotNumber out is left as it was.
 */
#include "text/whole.h"

#include <charconv>
#include <limits>

namespace text {
namespace {

template <typename Int>
Whole Read(std::string_view text, Int& out) {
  const bool negative = !text.empty() && text.front() == '-';
  if (!text.empty() && (text.front() == '+' || negative)) text.remove_prefix(1);
  if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos)
    return Whole::NotNumber;
  uint64_t magnitude = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
  constexpr auto kMax = static_cast<uint64_t>(std::numeric_limits<Int>::max());
  // A negative number may reach one further: -2147483648 fits int32_t, 2147483648 does not.
  if (ec == std::errc::result_out_of_range || magnitude > kMax + negative) {
    out = negative ? std::numeric_limits<Int>::min() : std::numeric_limits<Int>::max();
    return Whole::Overflow;
  }
  // Subtracting one before negating keeps a magnitude of 2^63 within int64_t.
  out = negative ? static_cast<Int>(-static_cast<int64_t>(magnitude - 1) - 1)
                 : static_cast<Int>(magnitude);
  return Whole::Number;
}

}  // namespace

Whole ReadWhole(std::string_view text, int32_t& out) {
  return Read(text, out);
}

Whole ReadWhole(std::string_view text, int64_t& out) {
  return Read(text, out);
}

}  // namespace text
