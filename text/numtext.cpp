#include "text/numtext.h"

#include <cmath>
#include <limits>

namespace text {

std::string PadNum(int64_t value, int width, bool zeros) {
  std::string s = std::to_string(value);
  if (static_cast<int>(s.size()) >= width) return s;
  // The pad is nine characters: a field wider than the number by more than that comes back short.
  s.insert(0, 9, zeros ? '0' : ' ');
  return static_cast<int>(s.size()) > width ? s.substr(s.size() - width) : s;
}

std::string MsecStr(double days) {
  const double ms = std::nearbyint(days * 86400000.0);  // default rounding: half to even
  constexpr double lo = std::numeric_limits<int32_t>::min();
  constexpr double hi = std::numeric_limits<int32_t>::max();
  const auto n = static_cast<int32_t>(std::isnan(ms) ? 0 : ms < lo ? lo : ms > hi ? hi : ms);
  return PadNum(n, 5, false) + " msec.";
}

std::string Cat(std::initializer_list<std::string_view> pieces) {
  std::size_t size = 0;
  for (std::string_view p : pieces) size += p.size();
  std::string out;
  out.reserve(size);
  for (std::string_view p : pieces) out += p;
  return out;
}

}  // namespace text
