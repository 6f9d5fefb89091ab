/*
 * Checks the text helpers against fixed expectations: numbers padded to a width, day fractions
 * printed as milliseconds, and conversion between UTF-8 and Windows-1253, the one-byte Greek code
 * page. The _gr suffix turns a UTF-8 literal into code page bytes, so the Greek tests compare
 * bytes with bytes. No state is shared between the tests.
 */
#include "text/numtext.h"

#include <gtest/gtest.h>

#include "text/cp1253.h"

namespace {

using text::operator""_gr;

// The width is a minimum: 123456 at width 4 stays whole. The pad goes in front of the finished
// text, sign included, so -5 padded with zeros to 4 gives 00-5.
TEST(PadNum, Table) {
  struct Case {
    int32_t value;
    int width;
    bool zeros;
    const char* text;
  };
  const Case cases[] = {
      {42, 6, true, "000042"},     {42, 5, false, "   42"},
      {123456, 4, true, "123456"}, {0, 0, true, "0"},
      {0, 0, false, "0"},          {7, 3, true, "007"},
      {2000, 4, true, "2000"},     {-5, 4, true, "00-5"},
      {-5, 4, false, "  -5"},      {5, 10, true, "0000000005"},
      {5, 11, true, "0000000005"},  // the pad is nine long
      {196, 3, true, "196"},       {1000, 5, false, " 1000"},
      {4200, 8, true, "00004200"}, {-2147483647 - 1, 3, true, "-2147483648"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(text::PadNum(c.value, c.width, c.zeros), c.text)
        << c.value << " width " << c.width << (c.zeros ? " zeros" : " blanks");
}

TEST(MsecStr, RoundsHalfToEvenAndPadsToFive) {
  // One millisecond as a fraction of a day, the unit MsecStr takes.
  constexpr double ms = 1.0 / 86400000.0;
  EXPECT_EQ(text::MsecStr(0), "    0 msec.");
  EXPECT_EQ(text::MsecStr(62 * ms), "   62 msec.");
  EXPECT_EQ(text::MsecStr(2.5 * ms), "    2 msec.");
  EXPECT_EQ(text::MsecStr(3.5 * ms), "    4 msec.");
  EXPECT_EQ(text::MsecStr(2.4999 * ms), "    2 msec.");
  EXPECT_EQ(text::MsecStr(123456 * ms), "123456 msec.");
  EXPECT_EQ(text::MsecStr(-3 * ms), "   -3 msec.");
}

TEST(Cp1253, GreekRoundTripsThroughUtf8) {
  const std::string_view greek = "Αρχικοποίηση: ΐΰ ς ΆΈΉΊΌΎΏ €"_gr;
  EXPECT_EQ(greek.size(), 28u);  // one byte per character
  EXPECT_EQ(static_cast<unsigned char>(greek[0]), 0xC1);
  EXPECT_EQ(text::ToUtf8(greek), "Αρχικοποίηση: ΐΰ ς ΆΈΉΊΌΎΏ €");
  EXPECT_EQ(text::FromUtf8(text::ToUtf8(greek)), greek);
}

TEST(Cp1253, LatinHAndGreekEtaStayDistinct) {
  EXPECT_EQ("H"_gr, "H");
  EXPECT_EQ(static_cast<unsigned char>("Η"_gr[0]), 0xC7);
}

// Every code point of the first plane against a search of the code page's bytes.
TEST(Cp1253, EveryCodePointFindsItsByte) {
  for (char32_t cp = 0; cp <= 0xFFFF; ++cp) {
    int expected = cp < 0x80 ? static_cast<int>(cp) : -1;
    // U+FFFD is kept out of the search because undefined bytes such as 0xAA decode to it; it would
    // be matched to one of them instead of staying at -1.
    for (int b = 0x80; b <= 0xFF && expected < 0 && cp != 0xFFFD; ++b)
      if (text::FromCp1253(static_cast<unsigned char>(b)) == cp) expected = b;
    ASSERT_EQ(text::ToCp1253(cp), expected) << static_cast<uint32_t>(cp);
  }
}

TEST(Cp1253, UnmappableAndMalformedInputBecomeQuestionMarks) {
  EXPECT_EQ(text::FromUtf8("a\xE2\x82"), "a?");  // cut short
  EXPECT_EQ(text::FromUtf8("\xD0\x96x"), "?x");  // Cyrillic: not in the code page
  EXPECT_EQ(text::FromUtf8("\xFF"), "?");
  EXPECT_EQ(text::ToUtf8("\xAA"), "\xEF\xBF\xBD");  // undefined byte
}

}  // namespace
