#pragma once

// Text helpers for what the spooler tools print: their output is bytes that are usually, but not surely, UTF-8.

#include <string>
#include <string_view>

#include "common/result.h"

namespace quorix_lib::text {

// The bytes as UTF-8, each maximal ill-formed subsequence replaced by U+FFFD (the Unicode recommended
// practice, so "\xF0\x9F" becomes one replacement character and "\xFF\xFE" two).
std::string utf8_lossy(std::string_view bytes);

// Succeeds when the bytes are valid UTF-8; otherwise says where they stop being so.
Result<void> check_utf8(std::string_view bytes);

// Without leading and trailing Unicode white space (the White_Space property, line ends included).
std::string_view trim(std::string_view utf8);

// True when the text is empty or holds only Unicode white space.
bool is_blank(std::string_view utf8);

// Lower-cased for matching against ASCII keywords. Full Unicode lower-casing maps only two non-ASCII
// characters onto ASCII letters (KELVIN SIGN to "k", CAPITAL I WITH DOT ABOVE to "i" plus a combining dot);
// every other non-ASCII character stays non-ASCII and so can neither make nor break an ASCII match. Folding
// ASCII letters and those two gives exactly the matches of full lower-casing, without a locale.
std::string fold_for_keywords(std::string_view utf8);

} // namespace quorix_lib::text
