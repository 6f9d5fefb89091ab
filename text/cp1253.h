#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "text/utf8.h"

namespace text {

// The Windows-1253 byte of a code point, or -1 when the code page has none.
constexpr int ToCp1253(char32_t cp);
// The code point of a Windows-1253 byte; U+FFFD for the few bytes the code page leaves undefined.
char32_t FromCp1253(unsigned char b);

std::string ToUtf8(std::string_view cp1253);
// Characters the code page lacks become '?'; malformed UTF-8 bytes likewise.
std::string FromUtf8(std::string_view utf8);

namespace detail {
// 0x80..0xFF; 0 marks an undefined byte.
inline constexpr char16_t kHigh[128] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0,      0x2030, 0,      0x2039,
    0,      0,      0,      0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0,      0x2122, 0,      0x203A, 0,      0,      0,      0,      0x00A0, 0x0385, 0x0386, 0x00A3,
    0x00A4, 0x00A5, 0x00A6, 0x00A7, 0x00A8, 0x00A9, 0,      0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x2015,
    0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x0384, 0x00B5, 0x00B6, 0x00B7, 0x0388, 0x0389, 0x038A, 0x00BB,
    0x038C, 0x00BD, 0x038E, 0x038F, 0x0390, 0x0391, 0x0392, 0x0393, 0x0394, 0x0395, 0x0396, 0x0397,
    0x0398, 0x0399, 0x039A, 0x039B, 0x039C, 0x039D, 0x039E, 0x039F, 0x03A0, 0x03A1, 0,      0x03A3,
    0x03A4, 0x03A5, 0x03A6, 0x03A7, 0x03A8, 0x03A9, 0x03AA, 0x03AB, 0x03AC, 0x03AD, 0x03AE, 0x03AF,
    0x03B0, 0x03B1, 0x03B2, 0x03B3, 0x03B4, 0x03B5, 0x03B6, 0x03B7, 0x03B8, 0x03B9, 0x03BA, 0x03BB,
    0x03BC, 0x03BD, 0x03BE, 0x03BF, 0x03C0, 0x03C1, 0x03C2, 0x03C3, 0x03C4, 0x03C5, 0x03C6, 0x03C7,
    0x03C8, 0x03C9, 0x03CA, 0x03CB, 0x03CC, 0x03CD, 0x03CE, 0};

// A UTF-8 string literal turned into Windows-1253 at compile time; a character the code page
// lacks stops the build.
template <std::size_t N>
struct Literal {
  char bytes[N]{};
  std::size_t size = 0;

  consteval Literal(const char (&utf8)[N]) {
    const std::string_view all(utf8, N - 1);
    for (std::size_t i = 0; i < all.size();) {
      char32_t cp = 0;
      const std::size_t n = DecodeUtf8(all.substr(i), cp);
      if (n == 0) throw "literal not valid UTF-8";
      i += n;
      const int out = ToCp1253(cp);
      if (out < 0) throw "character outside Windows-1253";
      bytes[size++] = static_cast<char>(out);
    }
  }
};

// The bytes of U+0380..U+03CF, the Greek letters and their accents, found without a search;
// 0 where the code page has none.
inline constexpr auto kGreek = [] {
  std::array<uint8_t, 0x50> bytes{};
  for (int i = 0; i < 128; ++i)
    if (kHigh[i] >= 0x0380 && kHigh[i] < 0x03D0)
      bytes[kHigh[i] - 0x0380u] = static_cast<uint8_t>(0x80 + i);
  return bytes;
}();
}  // namespace detail

constexpr int ToCp1253(char32_t cp) {
  if (cp < 0x80) return static_cast<int>(cp);
  if (cp >= 0x0380 && cp < 0x03D0) {
    const uint8_t byte = detail::kGreek[cp - 0x0380];
    return byte != 0 ? byte : -1;
  }
  for (int i = 0; i < 128; ++i)
    if (detail::kHigh[i] != 0 && detail::kHigh[i] == cp) return 0x80 + i;
  return -1;
}

// "Βάση"_gr is the Windows-1253 text of the literal.
template <detail::Literal L>
constexpr std::string_view operator""_gr() {
  return {L.bytes, L.size};
}

}  // namespace text
