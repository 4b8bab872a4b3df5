#pragma once

// PNG through libpng: decoding in the file's own layout (palettes and low bit depths expanded, transparency
// kept as alpha), and encoding a picture back in its layout.

#include <cstdint>
#include <span>
#include <vector>

#include "common/result.h"
#include "print/picture.h"

namespace quorix_lib::protocol_printing {

// Decoded pixels may take at most this much memory, all pictures alive at once together, so several large
// pictures decoded at the same time cannot add up past it. libpng's own limits (chunk sizes) stay.
inline constexpr std::uint64_t kMaxDecodedBytes = 512ull * 1024 * 1024;

// The longest side of a picture the decoder takes: a label is at most 200 mm a side and is printed at
// 600 dpi at most, 4,725 dots; the bound holds for width and height alike, since a picture may come turned
// a quarter (a 200 x 10 mm label printed along its length), and leaves a margin for the rounding of the
// picture's pixel ratio. A picture beyond it is no label picture and is refused from the file's header,
// before any buffer is sized by it.
inline constexpr std::uint32_t kMaxPictureSide = 4800;

// What a PNG's header declares, as the decoder judges it before reading any pixel.
struct DeclaredPicture {
    // The decoded size at most: palettes and low bit depths expanded, and a transparency chunk, which the
    // header cannot tell of, counted as if present.
    std::uint64_t most_bytes = 0;
    // The refusal the header alone brings ("" when the header allows the picture).
    const char* refusal = "";
};
DeclaredPicture declared_picture(std::span<const std::uint8_t> bytes);

// Takes `bytes` from that shared budget until the last copy of the lease is dropped; null when they do not
// fit beside what is leased already.
PixelLease lease_decoded_bytes(std::uint64_t bytes);

// True when the bytes start with the PNG signature.
bool looks_like_png(std::span<const std::uint8_t> bytes);

// The error is the codec's description ("Memory limit exceeded" beyond the limit above, "Picture too
// large: …" beyond the side above).
Result<Picture> decode_png(std::span<const std::uint8_t> bytes);

// Receives a picture row by row while it is decoded, for callers that turn each row into something smaller
// at once and never need the whole picture.
class PngRowSink {
  public:
    virtual ~PngRowSink() = default;
    // True when the sink takes the rows of a plain 1-bit grey file as they are stored: bit depth 1, eight
    // pixels a byte with the leftmost in the top bit, a 1 bit for white. Otherwise every file comes
    // expanded to 8 or 16 bits a sample.
    virtual bool takes_packed_grey() const { return false; }
    // The picture's size and layout, before the first row; an error ends the decoding with it.
    virtual Result<void> begin(std::uint32_t width, std::uint32_t height, PixelLayout layout,
                               std::uint8_t bit_depth) = 0;
    // Row y in that layout, rows top first. The samples are valid during the call only.
    virtual void row(std::uint32_t y, const std::uint8_t* samples) = 0;
};

// Decodes with the limits and errors of decode_png. A plain file is decoded one row at a time into one row
// of memory; an interlaced one needs the whole picture first, so it is decoded whole (and expanded) and then
// handed over.
Result<void> decode_png_rows(std::span<const std::uint8_t> bytes, PngRowSink& sink);

// A standard PNG of the picture at its own size and layout.
Result<std::vector<std::uint8_t>> encode_png(const Picture& picture);

// The same, saying in a pHYs chunk that the picture has `dpi` pixels per inch, so that a program that
// places it (the spooler's image filter) gives it its real size. A dpi that PNG cannot state leaves it out.
Result<std::vector<std::uint8_t>> encode_png(const Picture& picture, std::int32_t dpi);

// A label's dots as a 1-bit grey PNG stating `dpi` as its resolution (as encode_png does): `height` rows of
// `bytes_per_row` bytes, a 1 bit for each dot, the leftmost pixel in the top bit, as LabelDots holds them;
// stored as PNG stores 1-bit grey, a dot black. A spooler's image filter reads the same dots from it as
// from an 8-bit picture of them, from an eighth of the pixel bytes. `level` is zlib's compression level.
Result<std::vector<std::uint8_t>> encode_dots_png(std::span<const std::uint8_t> dots, std::size_t bytes_per_row,
                                                  std::uint32_t width, std::uint32_t height, std::int32_t dpi,
                                                  int level = 1);

// Whether the bytes are a PNG file of a plain 1-bit grey picture (not interlaced): what the print dialog
// sends, a picture of the printer's dots, from its header alone.
bool is_plain_dots_png(std::span<const std::uint8_t> bytes);

// The PNG file with `dpi` stated as its resolution in a pHYs chunk right after its header (none when PNG
// cannot state the dpi), any resolution it had left out, every other chunk and byte as it was. The file
// is not decoded: it must be one the decoder has taken.
Result<std::vector<std::uint8_t>> with_resolution(std::span<const std::uint8_t> png, std::int32_t dpi);

} // namespace quorix_lib::protocol_printing
