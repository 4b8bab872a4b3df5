#pragma once

// PNG through libpng: decoding in the file's own layout (palettes and low bit depths expanded, transparency
// kept as alpha), and encoding a picture back in its layout.

#include <cstdint>
#include <span>
#include <vector>

#include "picture.h"
#include "result.h"

namespace quorix_lib::protocol_printing {

// Decoded pixels may take at most this much memory; the limit is checked against the header before any
// pixel memory is taken, so a small file declaring a huge picture is refused at once.
inline constexpr std::uint64_t kMaxDecodedBytes = 512ull * 1024 * 1024;

// True when the bytes start with the PNG signature.
bool looks_like_png(std::span<const std::uint8_t> bytes);

// The error is the codec's description ("Memory limit exceeded" beyond the limit above).
Result<Picture> decode_png(std::span<const std::uint8_t> bytes);

// A standard PNG of the picture at its own size and layout.
Result<std::vector<std::uint8_t>> encode_png(const Picture& picture);

} // namespace quorix_lib::protocol_printing
