#pragma once

#include <cstddef>
#include <string_view>

namespace text {

// The length of the well-formed UTF-8 character at the start of s, its code point in cp; 0 when
// there is none: s empty, a stray or missing continuation byte, an overlong form, a surrogate or
// a code point past U+10FFFF. The one decoder of the program, for literals at compile time too.
constexpr std::size_t DecodeUtf8(std::string_view s, char32_t& cp) {
  if (s.empty()) return 0;
  const auto b = static_cast<unsigned char>(s[0]);
  if (b < 0x80) {
    cp = b;
    return 1;
  }
  const std::size_t n = b >= 0xC2 && b <= 0xDF   ? 2
                        : b >= 0xE0 && b <= 0xEF ? 3
                        : b >= 0xF0 && b <= 0xF4 ? 4
                                                 : 0;
  if (n == 0 || s.size() < n) return 0;
  char32_t c = b & (0x7F >> n);
  for (std::size_t i = 1; i < n; ++i) {
    const auto next = static_cast<unsigned char>(s[i]);
    if ((next & 0xC0) != 0x80) return 0;
    c = c << 6 | (next & 0x3F);
  }
  const bool shortest = c >= (n == 2 ? 0x80u : n == 3 ? 0x800u : 0x10000u);
  if (!shortest || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  cp = c;
  return n;
}

}  // namespace text
