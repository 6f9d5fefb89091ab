#include "text/quote.h"

namespace text {
namespace {

bool Plain(unsigned char b) {
  return (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') ||
         std::string_view("%+,-./:=@_").find(static_cast<char>(b)) != std::string_view::npos;
}

// The length of the well-formed UTF-8 character at the start of s, 0 when there is none.
std::size_t CharLength(std::string_view s) {
  const auto b = static_cast<unsigned char>(s[0]);
  if (b < 0x80) return 1;
  const std::size_t n = b >= 0xC2 && b <= 0xDF   ? 2
                        : b >= 0xE0 && b <= 0xEF ? 3
                        : b >= 0xF0 && b <= 0xF4 ? 4
                                                 : 0;
  if (n == 0 || s.size() < n) return 0;
  char32_t cp = b & (0x7F >> n);
  for (std::size_t i = 1; i < n; ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if ((c & 0xC0) != 0x80) return 0;
    cp = cp << 6 | (c & 0x3F);
  }
  const bool shortest = cp >= (n == 2 ? 0x80u : n == 3 ? 0x800u : 0x10000u);
  return shortest && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF) ? n : 0;
}

// Characters a terminal would act on rather than show: C0 and C1 controls, DEL, and the line and
// paragraph separators.
bool Control(std::string_view ch) {
  const auto b = static_cast<unsigned char>(ch[0]);
  if (ch.size() == 1) return b < 0x20 || b == 0x7F;
  if (ch.size() == 2) return b == 0xC2 && static_cast<unsigned char>(ch[1]) < 0xA0;
  return ch == "\u2028" || ch == "\u2029";
}

void Escape(std::string& out, unsigned char b) {
  constexpr std::string_view kNamed = "\a\b\t\n\v\f\r";
  if (const auto at = kNamed.find(static_cast<char>(b)); b != 0 && at != std::string_view::npos) {
    out += '\\';
    out += "abtnvfr"[at];
    return;
  }
  constexpr char kHex[] = "0123456789abcdef";
  out += "\\x";
  out += kHex[b >> 4];
  out += kHex[b & 15];
}

}  // namespace

std::string Quote(std::string_view s, bool always, std::size_t max) {
  // Pieces: runs of shown characters go in '…', runs of escaped bytes in $'…', and a single
  // quote stands alone as \'.
  enum class Piece { None, Shown, Escaped };
  std::string out;
  Piece open = Piece::None;
  auto enter = [&](Piece p) {
    if (open == p) return;
    if (open != Piece::None) out += '\'';
    if (p == Piece::Escaped) out += '$';
    if (p != Piece::None) out += '\'';
    open = p;
  };
  bool plain = !s.empty() && !always;
  std::size_t chars = 0;
  std::size_t at = 0;
  for (; at < s.size() && chars < max; ++chars) {
    const std::size_t n = CharLength(s.substr(at));
    const std::string_view ch = s.substr(at, n ? n : 1);
    plain = plain && n == 1 && Plain(static_cast<unsigned char>(ch[0]));
    if (ch == "'") {
      enter(Piece::None);
      out += "\\'";
    } else if (n == 0 || Control(ch)) {
      enter(Piece::Escaped);
      for (char b : ch) Escape(out, static_cast<unsigned char>(b));
    } else {
      enter(Piece::Shown);
      out += ch;
    }
    at += ch.size();
  }
  const bool cut = at < s.size();
  if (plain && !cut) return std::string(s);
  if (out.empty()) return "''";
  enter(Piece::None);
  return cut ? out + "…" : out;
}

}  // namespace text
