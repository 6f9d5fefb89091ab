/*
 * Checks the exact text that text::Quote returns for plain, quoted, control, malformed and
 * overlong input, and where it cuts long text.
 */
#include "text/quote.h"

#include <gtest/gtest.h>

namespace {

TEST(Quote, OneLineThatAShellReadsBack) {
  struct Case {
    std::string_view in;
    bool always;
    std::string_view out;
  };
  // Neighbouring escapes share one $'...' piece, and plain text beside them gets its own quotes.
  // The NUL case passes its length because a string_view made from the bare literal would stop
  // before that byte.
  const Case cases[] = {
      {"init", false, "init"},
      {"student=12", false, "student=12"},
      {"--students", false, "--students"},
      {"init", true, "'init'"},
      {"", false, "''"},
      {"two words", false, "'two words'"},
      {"it's", false, "'it'\\''s'"},
      {"'", false, "\\'"},
      {"a\nb", false, "'a'$'\\n''b'"},
      {"\n", false, "$'\\n'"},
      {"tab\there\r", false, "'tab'$'\\t''here'$'\\r'"},
      {std::string_view("nul\0", 4), false, "'nul'$'\\x00'"},
      {"\x1b[31mred", false, "$'\\x1b''[31mred'"},
      {"del\x7f", false, "'del'$'\\x7f'"},
      {"bad\xff\xfe", false, "'bad'$'\\xff\\xfe'"},
      {"\xce", false, "$'\\xce'"},                    // a character cut short
      {"\xc0\xaf", false, "$'\\xc0\\xaf'"},           // an overlong slash
      {"\xed\xa0\x80", false, "$'\\xed\\xa0\\x80'"},  // a lone surrogate
      {"σχολή", false, "'σχολή'"},
      {"a\u0085b", false, "'a'$'\\xc2\\x85''b'"},  // C1 next line
      {"a\u2028b", false, "'a'$'\\xe2\\x80\\xa8''b'"},
      {"back\\slash", false, "'back\\slash'"},
  };
  for (const Case& c : cases) EXPECT_EQ(text::Quote(c.in, c.always), c.out) << c.out;
}

// The limit counts characters, not bytes: 2 keeps four bytes of Greek, and an escaped newline
// counts as one. A cut adds quotes even around plain digits, with the ellipsis outside them.
TEST(Quote, LongTextIsCutAtACharacter) {
  EXPECT_EQ(text::Quote(std::string(256, 'x')), std::string(256, 'x'));
  EXPECT_EQ(text::Quote(std::string(100000, '9')), "'" + std::string(256, '9') + "'…");
  EXPECT_EQ(text::Quote("αβγδ", false, 2), "'αβ'…");
  EXPECT_EQ(text::Quote("ab\n\n\n", false, 3), "'ab'$'\\n'…");
}

}  // namespace
