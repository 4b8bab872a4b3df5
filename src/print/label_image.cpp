#include "print/label_image.h"

#include <array>
#include <bit>
#include <cstring>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "common/base64.h"
#include "print/png_codec.h"

namespace quorix_lib::protocol_printing {

Result<std::vector<std::uint8_t>> png_of_data_url(std::string_view data_url) {
    auto comma = data_url.find(',');
    if (comma == std::string_view::npos) return Err("Invalid base64 image data");
    auto text = data_url.substr(comma + 1);
    text = text.substr(0, text.find(','));
    if (text.empty()) return Err("Invalid base64 image data");

    auto bytes = base64::decode(text);
    if (!bytes.ok()) return Err("Base64 Decode Error: " + bytes.error());
    if (!looks_like_png(bytes.value())) return Err("Image Load Error: The image format could not be determined");
    return bytes;
}

namespace {

template <Marks M> inline std::uint8_t marked(std::uint8_t g) {
    if constexpr (M == Marks::Below128)
        return g < 128;
    else if constexpr (M == Marks::From128)
        return g >= 128;
    else
        return g > 128;
}

// Eight grey levels at a time: the top bit of each byte tells a level below 128 from one of 128 or more, and
// one multiplication gathers the eight flags, the first pixel's into the highest bit.
inline std::uint8_t gather8(const std::uint8_t* grey, bool below) {
    static_assert(std::endian::native == std::endian::little, "pixel k is read from byte k of a 64-bit word");
    std::uint64_t v;
    std::memcpy(&v, grey, 8); // pixel k in byte k: the flag lands in bit k of the top byte, reversed below
    std::uint64_t flags = ((below ? ~v : v) >> 7) & 0x0101010101010101ull;
    return static_cast<std::uint8_t>((flags * 0x8040201008040201ull) >> 56);
}

template <Marks M> void pack(const std::uint8_t* grey, std::uint32_t width, std::uint8_t* out) {
    const std::uint32_t whole = width / 8;
    for (std::uint32_t i = 0; i < whole; ++i) {
        const std::uint8_t* g = grey + 8 * i;
        if constexpr (M == Marks::Above128)
            out[i] = static_cast<std::uint8_t>(marked<M>(g[0]) << 7 | marked<M>(g[1]) << 6 | marked<M>(g[2]) << 5 |
                                               marked<M>(g[3]) << 4 | marked<M>(g[4]) << 3 | marked<M>(g[5]) << 2 |
                                               marked<M>(g[6]) << 1 | marked<M>(g[7]));
        else
            out[i] = gather8(g, M == Marks::Below128);
    }
    for (std::uint32_t x = whole * 8; x < width; ++x)
        if (marked<M>(grey[x])) out[x / 8] |= static_cast<std::uint8_t>(0x80u >> (x % 8));
}

// Dots in the layout of a picture of `width` x `rows`, all clear, with the budget share they take.
Result<LabelDots> blank_dots(std::uint32_t width, std::uint32_t rows) {
    LabelDots dots;
    dots.width = width;
    dots.bits.bytes_per_row = (std::size_t{width} + 7) / 8;
    dots.bits.rows = rows;
    dots.lease = lease_decoded_bytes(std::uint64_t{dots.bits.bytes_per_row} * rows);
    if (!dots.lease) return Err("Memory limit exceeded");
    bool allocated = true;
    try {
        dots.bits.data.assign(dots.bits.bytes_per_row * rows, 0);
    } catch (const std::bad_alloc&) {
        allocated = false;
    }
    if (!allocated) return Err("out of memory");
    return dots;
}

// The dots of one row of 8-bit colour: grey = (2126 R + 7152 G + 722 B) / 10000 is below 128 exactly when the
// weighted sum is below 1,280,000, so the threshold needs no division and no grey row.
template <std::size_t N> void dark_colour_row(const std::uint8_t* s, std::uint32_t width, std::uint8_t* out) {
    const std::uint32_t whole = width / 8;
    auto dark = [s](std::uint32_t x) -> unsigned {
        const std::uint8_t* p = s + N * x;
        return 2126u * p[0] + 7152u * p[1] + 722u * p[2] < 1280000u;
    };
    for (std::uint32_t i = 0; i < whole; ++i) {
        const std::uint32_t x = 8 * i;
        out[i] = static_cast<std::uint8_t>(dark(x) << 7 | dark(x + 1) << 6 | dark(x + 2) << 5 | dark(x + 3) << 4 |
                                           dark(x + 4) << 3 | dark(x + 5) << 2 | dark(x + 6) << 1 | dark(x + 7));
    }
    for (std::uint32_t x = whole * 8; x < width; ++x)
        if (dark(x)) out[x / 8] |= static_cast<std::uint8_t>(0x80u >> (x % 8));
}

#if defined(__SSE2__)
// Sixteen RGBA pixels a step, the way dark_colour_row<4> takes them one by one: pmaddwd forms 2126 R +
// 7152 G and 722 B for each pixel, the pairs are added, compared with the threshold, and the sixteen
// answers gathered into two bytes. This is most of the work of a job once libpng has done its part.
std::uint32_t dark_rgba_sse2(const std::uint8_t* s, std::uint32_t width, std::uint8_t* out) {
    static constexpr auto reversed = [] {
        std::array<std::uint8_t, 256> r{};
        for (unsigned i = 0; i < 256; ++i)
            for (unsigned b = 0; b < 8; ++b)
                if (i & (1u << b)) r[i] = static_cast<std::uint8_t>(r[i] | (0x80u >> b));
        return r;
    }();
    const __m128i zero = _mm_setzero_si128();
    const __m128i weights = _mm_setr_epi16(2126, 7152, 722, 0, 2126, 7152, 722, 0);
    const __m128i threshold = _mm_set1_epi32(1280000);
    auto four = [&](const std::uint8_t* p) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128 lo = _mm_castsi128_ps(_mm_madd_epi16(_mm_unpacklo_epi8(v, zero), weights));
        const __m128 hi = _mm_castsi128_ps(_mm_madd_epi16(_mm_unpackhi_epi8(v, zero), weights));
        const __m128i sum = _mm_add_epi32(_mm_castps_si128(_mm_shuffle_ps(lo, hi, _MM_SHUFFLE(2, 0, 2, 0))),
                                          _mm_castps_si128(_mm_shuffle_ps(lo, hi, _MM_SHUFFLE(3, 1, 3, 1))));
        return _mm_cmplt_epi32(sum, threshold);
    };
    std::uint32_t x = 0;
    for (; x + 16 <= width; x += 16) {
        const std::uint8_t* p = s + 4 * x;
        const __m128i flags =
            _mm_packs_epi16(_mm_packs_epi32(four(p), four(p + 16)), _mm_packs_epi32(four(p + 32), four(p + 48)));
        const auto bits = static_cast<unsigned>(_mm_movemask_epi8(flags)); // bit k: pixel x + k
        out[x / 8] = reversed[bits & 0xFF];
        out[x / 8 + 1] = reversed[bits >> 8];
    }
    return x;
}
#endif

// The rows of a 1-bit grey picture as PNG stores them, a 1 bit for white: its dots are the 0 bits. The
// stored row's bits beyond the right edge are anything; the dots' stay clear.
void dark_packed_row(const std::uint8_t* bits, std::uint32_t width, std::uint8_t* out) {
    const std::uint32_t bytes = (width + 7) / 8;
    for (std::uint32_t i = 0; i < bytes; ++i) out[i] = static_cast<std::uint8_t>(~bits[i]);
    if (width % 8) out[bytes - 1] &= static_cast<std::uint8_t>(0xFFu << (8 - width % 8));
}

class DotsFromRows : public PngRowSink {
  public:
    // The print dialog sends its picture as black and white already: its rows are the dots but for their
    // sense, and need no expanding to a byte a pixel and no threshold.
    bool takes_packed_grey() const override { return true; }

    Result<void> begin(std::uint32_t width, std::uint32_t height, PixelLayout layout, std::uint8_t bit_depth) override {
        auto dots = blank_dots(width, height);
        if (!dots.ok()) return Err(dots.error());
        dots_ = std::move(dots).value();
        layout_ = layout;
        bit_depth_ = bit_depth;
        grey_.resize(width);
        return {};
    }

    void row(std::uint32_t y, const std::uint8_t* samples) override {
        dark_row(samples, dots_.width, layout_, bit_depth_, grey_.data(),
                 dots_.bits.data.data() + y * dots_.bits.bytes_per_row);
    }

    LabelDots take() { return std::move(dots_); }

  private:
    LabelDots dots_;
    PixelLayout layout_ = PixelLayout::Rgba;
    std::uint8_t bit_depth_ = 8;
    std::vector<std::uint8_t> grey_;
};

// An 8 x 8 block of bits, one byte a row with the leftmost bit highest, mirrored at its main diagonal:
// bit c of row r comes from bit r of row c.
void transpose8(const std::uint8_t in[8], std::uint8_t out[8]) {
    std::uint64_t x = 0;
    for (int i = 0; i < 8; ++i) x = x << 8 | in[i];
    std::uint64_t t = (x ^ (x >> 7)) & 0x00AA00AA00AA00AAull;
    x ^= t ^ (t << 7);
    t = (x ^ (x >> 14)) & 0x0000CCCC0000CCCCull;
    x ^= t ^ (t << 14);
    t = (x ^ (x >> 28)) & 0x00000000F0F0F0F0ull;
    x ^= t ^ (t << 28);
    for (int i = 7; i >= 0; --i, x >>= 8) out[i] = static_cast<std::uint8_t>(x);
}

} // namespace

Result<Picture> decode_base64_image(std::string_view data_url) {
    auto bytes = png_of_data_url(data_url);
    if (!bytes.ok()) return Err(bytes.error());
    auto picture = decode_png(bytes.value());
    if (!picture.ok()) return Err("Image Load Error: " + picture.error());
    return picture;
}

void dark_row(const std::uint8_t* samples, std::uint32_t width, PixelLayout layout, std::uint8_t bit_depth,
              std::uint8_t* grey, std::uint8_t* out) {
    if (bit_depth == 1 && layout == PixelLayout::Grey) return dark_packed_row(samples, width, out);
    if (bit_depth == 8 && layout == PixelLayout::Rgba) {
#if defined(__SSE2__)
        // The print dialog's pictures are RGBA; the pixels after the last whole sixteen go one by one.
        const std::uint32_t done = dark_rgba_sse2(samples, width, out);
        return dark_colour_row<4>(samples + 4 * done, width - done, out + done / 8);
#else
        return dark_colour_row<4>(samples, width, out);
#endif
    }
    if (bit_depth == 8 && layout == PixelLayout::Rgb) return dark_colour_row<3>(samples, width, out);
    grey_row(samples, width, layout, bit_depth, grey);
    pack<Marks::Below128>(grey, width, out);
}

void pack_row(const std::uint8_t* grey, std::uint32_t width, Marks marks, std::uint8_t* out) {
    switch (marks) {
    case Marks::Below128: return pack<Marks::Below128>(grey, width, out);
    case Marks::From128: return pack<Marks::From128>(grey, width, out);
    case Marks::Above128: return pack<Marks::Above128>(grey, width, out);
    }
}

MonochromeBitmap image_to_monochrome_rows(const Picture& picture, bool invert) {
    MonochromeBitmap bitmap;
    bitmap.bytes_per_row = (std::size_t{picture.width} + 7) / 8;
    bitmap.rows = picture.height;
    bitmap.data.assign(bitmap.bytes_per_row * bitmap.rows, 0);
    std::vector<std::uint8_t> grey(picture.width);
    for (std::uint32_t y = 0; y < picture.height; ++y) {
        std::uint8_t* row = bitmap.data.data() + y * bitmap.bytes_per_row;
        if (invert) {
            grey_row(picture, y, grey.data());
            pack<Marks::From128>(grey.data(), picture.width, row);
        } else {
            dark_row(picture.row(y), picture.width, picture.layout, picture.bit_depth, grey.data(), row);
        }
    }
    return bitmap;
}

LabelDots label_dots(const Picture& picture) {
    LabelDots dots;
    dots.bits = image_to_monochrome_rows(picture, false);
    dots.width = picture.width;
    dots.lease = picture.lease;
    return dots;
}

Result<LabelDots> label_dots_of_png(std::span<const std::uint8_t> png) {
    DotsFromRows sink;
    if (auto decoded = decode_png_rows(png, sink); !decoded.ok()) return Err("Image Load Error: " + decoded.error());
    return sink.take();
}

Result<LabelDots> decode_base64_label_dots(std::string_view data_url) {
    auto bytes = png_of_data_url(data_url);
    if (!bytes.ok()) return Err(bytes.error());
    return label_dots_of_png(bytes.value());
}

LabelDots rotate90_clockwise(const LabelDots& in) {
    // Column c of the turned dots is row (rows - 1 - c) of these, read downwards from the top row's pixel.
    // Eight source rows at a time make one byte column of the result: each 8 x 8 block is transposed.
    const std::uint32_t w = in.width;
    const auto h = static_cast<std::uint32_t>(in.bits.rows);
    LabelDots out;
    out.width = h;
    out.bits.rows = w;
    out.bits.bytes_per_row = (std::size_t{h} + 7) / 8;
    out.bits.data.assign(out.bits.bytes_per_row * w, 0);
    out.lease = in.lease;
    const std::size_t in_stride = in.bits.bytes_per_row, out_stride = out.bits.bytes_per_row;
    for (std::size_t k = 0; k < out_stride; ++k) {
        const std::uint8_t* src[8];
        for (std::uint32_t i = 0; i < 8; ++i) {
            const std::int64_t y = std::int64_t{h} - 1 - static_cast<std::int64_t>(8 * k + i);
            src[i] = y >= 0 ? in.bits.data.data() + static_cast<std::size_t>(y) * in_stride : nullptr;
        }
        for (std::size_t j = 0; j < in_stride; ++j) {
            std::uint8_t block[8], turned[8];
            for (int i = 0; i < 8; ++i) block[i] = src[i] ? src[i][j] : 0;
            transpose8(block, turned);
            for (std::size_t m = 0; m < 8 && 8 * j + m < w; ++m)
                out.bits.data[(8 * j + m) * out_stride + k] = turned[m];
        }
    }
    return out;
}

Result<Picture> black_and_white_picture(const LabelDots& dots) {
    Picture picture;
    picture.width = dots.width;
    picture.height = static_cast<std::uint32_t>(dots.bits.rows);
    picture.layout = PixelLayout::Grey;
    picture.bit_depth = 8;
    picture.lease = lease_decoded_bytes(std::uint64_t{picture.width} * picture.height);
    if (!picture.lease) return Err("Memory limit exceeded");
    bool allocated = true;
    try {
        picture.samples.resize(std::size_t{picture.width} * picture.height);
    } catch (const std::bad_alloc&) {
        allocated = false;
    }
    if (!allocated) return Err("out of memory");
    for (std::uint32_t y = 0; y < picture.height; ++y) {
        const std::uint8_t* bits = dots.bits.data.data() + y * dots.bits.bytes_per_row;
        std::uint8_t* out = picture.samples.data() + std::size_t{y} * picture.width;
        for (std::uint32_t x = 0; x < picture.width; ++x) out[x] = (bits[x / 8] & (0x80u >> (x % 8))) ? 0 : 255;
    }
    return picture;
}

} // namespace quorix_lib::protocol_printing
