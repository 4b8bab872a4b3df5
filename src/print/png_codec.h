#pragma once

// PNG through libpng: decoding in the file's own layout (palettes and low bit depths expanded, transparency
// kept as alpha), and encoding a picture back in its layout.

#include <cstdint>
#include <span>
#include <vector>

#include "common/result.h"
#include "print/picture.h"

namespace quorix_lib::protocol_printing {

// Decoded pixels may take at most this much memory: one picture, and all pictures alive at once together,
// so several large pictures decoded at the same time cannot add up past it. A picture's size is checked
// against the file's header before libpng or we size any buffer by it, so a small file declaring a huge
// picture is refused at once. libpng's own limits (a side of at most 1,000,000 pixels, chunk sizes) stay.
inline constexpr std::uint64_t kMaxDecodedBytes = 512ull * 1024 * 1024;

// Takes `bytes` from that shared budget until the last copy of the lease is dropped; null when they do not
// fit beside what is leased already.
PixelLease lease_decoded_bytes(std::uint64_t bytes);

// True when the bytes start with the PNG signature.
bool looks_like_png(std::span<const std::uint8_t> bytes);

// The error is the codec's description ("Memory limit exceeded" beyond the limit above).
Result<Picture> decode_png(std::span<const std::uint8_t> bytes);

// Receives a picture row by row while it is decoded, for callers that turn each row into something smaller
// at once and never need the whole picture.
class PngRowSink {
  public:
    virtual ~PngRowSink() = default;
    // The picture's size and layout, before the first row; an error ends the decoding with it.
    virtual Result<void> begin(std::uint32_t width, std::uint32_t height, PixelLayout layout,
                               std::uint8_t bit_depth) = 0;
    // Row y in that layout, rows top first. The samples are valid during the call only.
    virtual void row(std::uint32_t y, const std::uint8_t* samples) = 0;
};

// Decodes with the limits and errors of decode_png. A plain file is decoded one row at a time into one row
// of memory; an interlaced one needs the whole picture first, so it is decoded whole and then handed over.
Result<void> decode_png_rows(std::span<const std::uint8_t> bytes, PngRowSink& sink);

// A standard PNG of the picture at its own size and layout.
Result<std::vector<std::uint8_t>> encode_png(const Picture& picture);

// The same, saying in a pHYs chunk that the picture has `dpi` pixels per inch, so that a program that
// places it (the spooler's image filter) gives it its real size. A dpi that PNG cannot state leaves it out.
Result<std::vector<std::uint8_t>> encode_png(const Picture& picture, std::int32_t dpi);

} // namespace quorix_lib::protocol_printing
