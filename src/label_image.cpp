/*
 * Turns a PNG carried as Base64 text into packed one-bit rows. decode_base64_image cuts out and
 * decodes the text, then checks the signature before the PNG decoder sees the bytes.
 * image_to_monochrome_rows takes the resulting Picture row by row through grey_row into one reused
 * buffer, which pack_row thresholds into the bitmap.
 */
#include "label_image.h"

#include <cstring>

#include "base64.h"
#include "png_codec.h"

namespace quorix_lib::protocol_printing {

Result<Picture> decode_base64_image(std::string_view data_url) {
    auto comma = data_url.find(',');
    if (comma == std::string_view::npos) return Err("Invalid base64 image data");
    auto text = data_url.substr(comma + 1);
    // A second comma ends the text: "a,QUJD,b" leaves QUJD. Without one, find returns npos and
    // substr keeps everything.
    text = text.substr(0, text.find(','));
    if (text.empty()) return Err("Invalid base64 image data");

    auto bytes = base64::decode(text);
    if (!bytes.ok()) return Err("Base64 Decode Error: " + bytes.error());
    if (!looks_like_png(bytes.value())) return Err("Image Load Error: The image format could not be determined");
    auto picture = decode_png(bytes.value());
    if (!picture.ok()) return Err("Image Load Error: " + picture.error());
    return picture;
}

void pack_row(const std::uint8_t* grey, std::uint32_t width, Marks marks, std::uint8_t* out) {
    auto marked = [marks](std::uint8_t g) -> std::uint8_t {
        switch (marks) {
        case Marks::Below128: return g < 128;
        case Marks::From128: return g >= 128;
        case Marks::Above128: return g > 128;
        }
        return 0;
    };
    std::uint32_t whole = width / 8;
    for (std::uint32_t i = 0; i < whole; ++i) {
        const std::uint8_t* g = grey + 8 * i;
        out[i] = static_cast<std::uint8_t>(marked(g[0]) << 7 | marked(g[1]) << 6 | marked(g[2]) << 5 |
                                           marked(g[3]) << 4 | marked(g[4]) << 3 | marked(g[5]) << 2 |
                                           marked(g[6]) << 1 | marked(g[7]));
    }
    // The last width % 8 pixels: for width 10, pixels 8 and 9 set 0x80 and 0x40 of out[1]. The OR
    // relies on that byte starting at zero.
    for (std::uint32_t x = whole * 8; x < width; ++x)
        if (marked(grey[x])) out[x / 8] |= static_cast<std::uint8_t>(0x80u >> (x % 8));
}

MonochromeBitmap image_to_monochrome_rows(const Picture& picture, bool invert) {
    MonochromeBitmap bitmap;
    bitmap.bytes_per_row = (std::size_t{picture.width} + 7) / 8;
    bitmap.rows = picture.height;
    bitmap.data.assign(bitmap.bytes_per_row * bitmap.rows, 0);
    std::vector<std::uint8_t> grey(picture.width);
    // The two choices are complements: level 128 sets a bit only when inverted.
    const Marks marks = invert ? Marks::From128 : Marks::Below128;
    for (std::uint32_t y = 0; y < picture.height; ++y) {
        grey_row(picture, y, grey.data());
        pack_row(grey.data(), picture.width, marks, bitmap.data.data() + y * bitmap.bytes_per_row);
    }
    return bitmap;
}

} // namespace quorix_lib::protocol_printing
