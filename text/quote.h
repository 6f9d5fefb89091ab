#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace text {

// UTF-8 text as a message names it, always on one line: bare when it is one plain word (unless
// always), otherwise in shell quotes, where control bytes, line and paragraph separators and
// bytes that are not UTF-8 are written as $'\n' or $'\xff' so that a shell reads the same bytes
// back. Text beyond max characters is cut, and then a "…" follows the quotes.
std::string Quote(std::string_view s, bool always = false, std::size_t max = 256);

}  // namespace text
