#pragma once

// Matching printer names and types against the keywords of a printer kind.

#include <string>
#include <string_view>

namespace quorix_lib::text {

// Lower-cased for matching against ASCII keywords. Full Unicode lower-casing maps only two non-ASCII
// characters onto ASCII letters (KELVIN SIGN to "k", CAPITAL I WITH DOT ABOVE to "i" plus a combining dot);
// every other non-ASCII character stays non-ASCII and so can neither make nor break an ASCII match. Folding
// ASCII letters and those two gives exactly the matches of full lower-casing, without a locale.
std::string fold_for_keywords(std::string_view utf8);

} // namespace quorix_lib::text
