#pragma once

#include <cstddef>
#include <string_view>

namespace text {

// The length of the well-formed UTF-8 character at the start of s, its code point in cp; 0 when
// there is none: s empty, a stray or missing continuation byte, an overlong form, a surrogate or
// a code point past U+10FFFF.
std::size_t DecodeUtf8(std::string_view s, char32_t& cp);

}  // namespace text
