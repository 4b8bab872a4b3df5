#pragma once

// UTF-8 as RFC 3629 has it: no overlong forms, no surrogates, nothing above U+10FFFF. NUL is a character
// like any other. Everything that reads text from outside (the database, the spooler tools, request paths)
// decides here what is text and what is not, so that no two readers disagree about the same bytes.

#include <string>
#include <string_view>

#include "common/result.h"

namespace quorix_lib::utf8 {

bool is_valid(std::string_view bytes);

// Succeeds when the bytes are valid; otherwise says where they stop being so, in one of two texts:
//   "incomplete utf-8 byte sequence from index 4"      the bytes end inside a sequence that began well
//   "invalid utf-8 sequence of 1 bytes from index 2"   the length of the ill-formed part
Result<void> check(std::string_view bytes);

// The bytes with each maximal ill-formed subpart replaced by U+FFFD (the Unicode recommended practice, so
// "\xF0\x9F" becomes one replacement character and "\xFF\xFE" two). Valid text comes back as it is.
std::string lossy(std::string_view bytes);

// Without leading and trailing Unicode white space (the White_Space property, line ends included). Only
// well-formed sequences count as white space: an ill-formed byte ends the trimming.
std::string_view trim(std::string_view text);

} // namespace quorix_lib::utf8
