/*
 * Converts text between Windows-1253 and UTF-8 one character at a time, with a code point as the
 * middle step. Bytes below 0x80 stand for themselves and the rest go through kHigh; on the way
 * back ToCp1253 finds the byte, and a broken sequence or a character without one becomes '?'.
 */
#include "text/cp1253.h"

#include "text/utf8.h"

namespace text {

char32_t FromCp1253(unsigned char b) {
  if (b < 0x80) return b;
  const char16_t cp = detail::kHigh[b - 0x80];
  return cp ? cp : U'\uFFFD';
}

std::string ToUtf8(std::string_view cp1253) {
  std::string out;
  // Two bytes per character cover the Greek letters; a text rich in three-byte characters makes
  // the string grow.
  out.reserve(cp1253.size() * 2);
  for (char ch : cp1253) {
    const char32_t cp = FromCp1253(static_cast<unsigned char>(ch));
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      // 0x20AC, for one, becomes E2 82 AC. Three bytes are enough because kHigh holds 16-bit
      // values.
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
    char32_t cp = 0;
    const std::size_t n = DecodeUtf8(utf8.substr(i), cp);
    if (n == 0) {
      // A broken sequence counts once: its lead byte and the continuation bytes after it.
      out += '?';
      std::size_t k = i + 1;
      while (k < utf8.size() && k < i + 4 && (static_cast<unsigned char>(utf8[k]) & 0xC0) == 0x80)
        ++k;
      i = k;
      continue;
    }
    const int byte = ToCp1253(cp);
    out += byte < 0 ? '?' : static_cast<char>(byte);
    i += n;
  }
  return out;
}

}  // namespace text
