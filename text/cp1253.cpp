#include "text/cp1253.h"

namespace text {

char32_t FromCp1253(unsigned char b) {
  if (b < 0x80) return b;
  const char16_t cp = detail::kHigh[b - 0x80];
  return cp ? cp : U'\uFFFD';
}

std::string ToUtf8(std::string_view cp1253) {
  std::string out;
  out.reserve(cp1253.size() * 2);
  for (char ch : cp1253) {
    const char32_t cp = FromCp1253(static_cast<unsigned char>(ch));
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

std::string FromUtf8(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    int more = b < 0x80             ? 0
               : (b & 0xE0) == 0xC0 ? 1
               : (b & 0xF0) == 0xE0 ? 2
               : (b & 0xF8) == 0xF0 ? 3
                                    : -1;
    char32_t cp = more > 0 ? b & (0x3F >> more) : b;
    std::size_t k = i + 1;
    for (int m = 0; m < more && k < utf8.size(); ++m, ++k) {
      const auto next = static_cast<unsigned char>(utf8[k]);
      if ((next & 0xC0) != 0x80) break;
      cp = (cp << 6) | (next & 0x3F);
    }
    // A broken sequence counts once, up to the byte that broke it.
    const bool whole = more >= 0 && k == i + 1 + static_cast<std::size_t>(more);
    const int byte = whole ? ToCp1253(cp) : -1;
    out += byte < 0 ? '?' : static_cast<char>(byte);
    i = k;
  }
  return out;
}

}  // namespace text
