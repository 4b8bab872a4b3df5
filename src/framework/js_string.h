#pragma once

// Text spliced between double quotes into a script the page runs. No GTK here, so a unit test can try it.

#include <string>
#include <string_view>

namespace quorix_lib::framework {

// The UTF-8 text as the inside of a double-quoted JavaScript string literal: the quote, the backslash and
// every line terminator escaped (\n, \r, U+2028, U+2029; a raw one makes the whole script a syntax error,
// the last two in engines before ES2019), the other control characters as \u escapes, and '<' as \u003c
// so that no "</script>" can be formed. Every other byte passes as it is.
std::string escape_js_string(std::string_view text);

} // namespace quorix_lib::framework
