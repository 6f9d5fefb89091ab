#include "text/whole.h"

#include <charconv>
#include <limits>

namespace text {

Whole ReadWhole(std::string_view text, int32_t& out) {
  const bool negative = !text.empty() && text.front() == '-';
  if (!text.empty() && (text.front() == '+' || negative)) text.remove_prefix(1);
  if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos)
    return Whole::NotNumber;
  uint64_t magnitude = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
  constexpr uint64_t kMax = std::numeric_limits<int32_t>::max();
  if (ec == std::errc::result_out_of_range || magnitude > kMax + negative) {
    out = negative ? std::numeric_limits<int32_t>::min() : std::numeric_limits<int32_t>::max();
    return Whole::Overflow;
  }
  out = negative ? static_cast<int32_t>(-static_cast<int64_t>(magnitude))
                 : static_cast<int32_t>(magnitude);
  return Whole::Number;
}

}  // namespace text
