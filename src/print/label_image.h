#pragma once

// The label picture as the print dialog sends it (a data URL), decoded; and its 1-bit rows.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "print/picture.h"

namespace quorix_lib::protocol_printing {

// Decodes the Base64 text between the first comma and the next comma (or the end); what comes before the
// first comma is not looked at. Errors: "Invalid base64 image data", "Base64 Decode Error: " + reason,
// "Image Load Error: " + reason.
Result<Picture> decode_base64_image(std::string_view data_url);

// The file of that Base64 text, when it is a PNG file, undecoded; the errors as above ("Image Load Error: The
// image format could not be determined" for another kind of file).
Result<std::vector<std::uint8_t>> png_of_data_url(std::string_view data_url);

// Packed 1-bit rows: top row first, bytes left to right, bit 7 of a byte is its leftmost pixel.
struct MonochromeBitmap {
    std::vector<std::uint8_t> data; // bytes_per_row * rows
    std::size_t bytes_per_row = 0;  // (width + 7) / 8
    std::size_t rows = 0;
};

// A bit is 1 where the grey level is below 128 (dark), or with `invert` where it is 128 or more (light).
// The bits beyond the picture's right edge are always 0.
MonochromeBitmap image_to_monochrome_rows(const Picture& picture, bool invert);

// Which grey levels set a bit, for the packer shared by the row builders.
enum class Marks : std::uint8_t {
    Below128, // grey < 128
    From128,  // grey >= 128
    Above128, // grey > 128
};

// Packs one row of grey levels into `out` ((width + 7) / 8 bytes, which must be zero on entry).
void pack_row(const std::uint8_t* grey, std::uint32_t width, Marks marks, std::uint8_t* out);

// Packs the dark pixels (grey below 128) of one row of samples in the given layout into `out` ((width + 7) / 8
// bytes, zero on entry), in one pass for 8-bit colour; `grey` is room for `width` grey levels on the way.
// Grey at bit depth 1 is a row as a 1-bit PNG stores it (eight pixels a byte, a 1 bit for white).
void dark_row(const std::uint8_t* samples, std::uint32_t width, PixelLayout layout, std::uint8_t bit_depth,
              std::uint8_t* grey, std::uint8_t* out);

// The label as printer dots: a 1 bit for every pixel whose grey level is below 128, the one threshold of all
// four printer languages, in the rows of image_to_monochrome_rows with `invert` false (bits beyond the right
// edge 0). Every job is written from these.
struct LabelDots {
    MonochromeBitmap bits;
    std::uint32_t width = 0; // pixels in a row
    PixelLease lease;        // the dots' share of the decoding budget
};

LabelDots label_dots(const Picture& picture);

// Decodes the data URL straight into dots: each row is turned grey, thresholded and packed while it is
// still in the cache, as libpng hands it over, so the picture is never held whole (an interlaced file
// excepted, which libpng can only decode whole). The rows of a 1-bit grey file, the print dialog's, are
// taken as they are stored. The errors are those of decode_base64_image.
Result<LabelDots> decode_base64_label_dots(std::string_view data_url);

// The same for a PNG file's bytes; the error is "Image Load Error: " + the codec's reason.
Result<LabelDots> label_dots_of_png(std::span<const std::uint8_t> png);

// Turned 90 degrees clockwise like rotate90_clockwise(Picture): the dots of a turned picture.
LabelDots rotate90_clockwise(const LabelDots& dots);

// The dots as an 8-bit grey picture, black (0) where a dot prints and white (255) elsewhere: what a raw job
// prints, for a spooler that takes pictures. Errors: "Memory limit exceeded", "out of memory".
Result<Picture> black_and_white_picture(const LabelDots& dots);

} // namespace quorix_lib::protocol_printing
