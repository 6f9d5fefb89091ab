#include "text/quote.h"

#include "text/utf8.h"

namespace text {
namespace {

bool Plain(unsigned char b) {
  return (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') ||
         std::string_view("%+,-./:=@_").find(static_cast<char>(b)) != std::string_view::npos;
}

// Characters a terminal would act on rather than show: C0 and C1 controls, DEL, and the line and
// paragraph separators.
bool Control(char32_t cp) {
  return cp < 0x20 || (cp >= 0x7F && cp < 0xA0) || cp == 0x2028 || cp == 0x2029;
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
    char32_t cp = 0;
    const std::size_t n = DecodeUtf8(s.substr(at), cp);
    const std::string_view ch = s.substr(at, n ? n : 1);
    plain = plain && n == 1 && Plain(static_cast<unsigned char>(ch[0]));
    if (ch == "'") {
      enter(Piece::None);
      out += "\\'";
    } else if (n == 0 || Control(cp)) {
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
