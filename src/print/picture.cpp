/*
 * Turns decoded pictures a quarter clockwise and reduces single rows to 8-bit grey. The rotation
 * picks a copy loop by pixel size and moves whole pixels, so sample values and their byte order
 * stay untouched. The grey conversion works on a bare row pointer, which lets it serve rows that
 * belong to no Picture; 16-bit samples are narrowed before they are weighted.
 */
#include "print/picture.h"

#include <algorithm>
#include <cstring>

namespace quorix_lib::protocol_printing {

namespace {

// N must equal the bytes per pixel of both pictures, and `out` must already be sized. With h = 2,
// the source pixel (2, 0) lands in column 1 of row 2.
template <std::size_t N> void rotate_pixels(const Picture& in, Picture& out) {
    // Tiles keep both the reads and the writes within a few cache lines.
    constexpr std::uint32_t kTile = 64;
    const std::uint32_t w = in.width, h = in.height;
    const std::size_t in_stride = in.bytes_per_row(), out_stride = out.bytes_per_row();
    for (std::uint32_t ty = 0; ty < h; ty += kTile) {
        for (std::uint32_t tx = 0; tx < w; tx += kTile) {
            const std::uint32_t ye = std::min(h, ty + kTile), xe = std::min(w, tx + kTile);
            for (std::uint32_t y = ty; y < ye; ++y) {
                const std::uint8_t* src = in.samples.data() + y * in_stride;
                std::uint8_t* dst_col = out.samples.data() + static_cast<std::size_t>(h - 1 - y) * N;
                for (std::uint32_t x = tx; x < xe; ++x)
                    std::memcpy(dst_col + x * out_stride, src + static_cast<std::size_t>(x) * N, N);
            }
        }
    }
}

inline std::uint8_t to8(const std::uint8_t* big_endian16) {
    // Rounds to nearest instead of taking the top byte: 0x00FF gives (255 * 255 + 32767) / 65535 =
    // 1, not 0. The largest product fits in 32 bits.
    std::uint32_t v = (std::uint32_t{big_endian16[0]} << 8) | big_endian16[1];
    return static_cast<std::uint8_t>((v * 255 + 32767) / 65535);
}

inline std::uint8_t luma(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    // The weights add up to 10000, so white stays 255 and the cast never cuts a value off.
    return static_cast<std::uint8_t>((2126 * r + 7152 * g + 722 * b) / 10000);
}

} // namespace

Picture rotate90_clockwise(const Picture& in) {
    Picture out;
    // Size, layout and depth are set before the pixels move, because rotate_pixels takes the
    // output stride from them.
    out.width = in.height;
    out.height = in.width;
    out.layout = in.layout;
    out.bit_depth = in.bit_depth;
    out.lease = in.lease;
    out.samples.resize(in.samples.size());
    switch (in.bytes_per_pixel()) {
    case 1: rotate_pixels<1>(in, out); break;
    case 2: rotate_pixels<2>(in, out); break;
    case 3: rotate_pixels<3>(in, out); break;
    case 4: rotate_pixels<4>(in, out); break;
    case 6: rotate_pixels<6>(in, out); break;
    case 8: rotate_pixels<8>(in, out); break;
    }
    return out;
}

void grey_row(const Picture& p, std::uint32_t y, std::uint8_t* out) {
    grey_row(p.row(y), p.width, p.layout, p.bit_depth, out);
}

void grey_row(const std::uint8_t* s, std::uint32_t w, PixelLayout layout, std::uint8_t bit_depth, std::uint8_t* out) {
    // A picture without columns has no samples at all, and memcpy must not see its null pointer.
    if (w == 0) return;
    // The enum value doubles as the channel count: 16-bit RGBA steps 4 * 2 = 8 bytes.
    const std::size_t px = static_cast<std::size_t>(layout) * (bit_depth / 8);
    if (bit_depth == 8) {
        switch (layout) {
        case PixelLayout::Grey: std::memcpy(out, s, w); return;
        case PixelLayout::GreyAlpha:
            for (std::uint32_t x = 0; x < w; ++x) out[x] = s[2 * x];
            return;
        case PixelLayout::Rgb:
            for (std::uint32_t x = 0; x < w; ++x) out[x] = luma(s[3 * x], s[3 * x + 1], s[3 * x + 2]);
            return;
        case PixelLayout::Rgba:
            for (std::uint32_t x = 0; x < w; ++x) out[x] = luma(s[4 * x], s[4 * x + 1], s[4 * x + 2]);
            return;
        }
    }
    const bool colour = layout == PixelLayout::Rgb || layout == PixelLayout::Rgba;
    for (std::uint32_t x = 0; x < w; ++x) {
        const std::uint8_t* q = s + x * px;
        // Alpha comes last in a pixel, so these offsets never reach it.
        out[x] = colour ? luma(to8(q), to8(q + 2), to8(q + 4)) : to8(q);
    }
}

} // namespace quorix_lib::protocol_printing
