#pragma once

// Base64 with the standard alphabet (RFC 4648), padded: how the page hands over label pictures and the bytes
// of exported files. The decoder is strict: canonical padding, no white space, no URL-safe symbols, and no
// stray bits in the last symbol, so one byte string has exactly one text.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"

namespace quorix_lib::base64 {

// The failure texts name the first offending byte by value and zero-based offset:
//   "Invalid byte 10, offset 76."            a symbol outside the alphabet, or "=" where none may stand
//   "Encoded text cannot have a 6-bit remainder."
//   "Invalid last symbol 66, offset 3."      the last symbol carries bits beyond the last whole byte
//   "Invalid padding"                        pad characters missing or not canonical
Result<std::vector<std::uint8_t>> decode(std::string_view text);

std::string encode(std::span<const std::uint8_t> bytes);

} // namespace quorix_lib::base64
