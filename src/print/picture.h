#pragma once

// A decoded label picture in the layout its file had: grey, grey with alpha, RGB or RGBA, 8 or 16 bits per
// sample. 16-bit samples are kept big-endian, as PNG stores them, so a picture encodes back unchanged.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace quorix_lib::protocol_printing {

// Pixel buffers are written whole right after they are made; zero-filling tens of megabytes first would
// only cost time.
template <class T> struct DefaultInitAllocator : std::allocator<T> {
    template <class U> struct rebind { using other = DefaultInitAllocator<U>; };
    using std::allocator<T>::allocator;
    template <class U> void construct(U* p) noexcept { ::new (static_cast<void*>(p)) U; }
    template <class U, class... A> void construct(U* p, A&&... a) {
        ::new (static_cast<void*>(p)) U(std::forward<A>(a)...);
    }
};

using Samples = std::vector<std::uint8_t, DefaultInitAllocator<std::uint8_t>>;

enum class PixelLayout : std::uint8_t { Grey = 1, GreyAlpha = 2, Rgb = 3, Rgba = 4 };

// A share of the memory budget for decoded pixels (png_codec.h), given back when its last holder lets go.
using PixelLease = std::shared_ptr<const void>;

struct Picture {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    PixelLayout layout = PixelLayout::Rgba;
    std::uint8_t bit_depth = 8; // 8 or 16
    Samples samples;            // rows top first, no padding between rows
    PixelLease lease;           // the budget share of a decoded picture; copies and turned pictures hold the same one

    std::size_t channels() const { return static_cast<std::size_t>(layout); }
    std::size_t bytes_per_pixel() const { return channels() * (bit_depth / 8); }
    std::size_t bytes_per_row() const { return bytes_per_pixel() * width; }
    const std::uint8_t* row(std::uint32_t y) const { return samples.data() + y * bytes_per_row(); }
};

// Turned 90 degrees clockwise: the top row becomes the rightmost column. The pixel at (x, y) goes to
// (height - 1 - y, x); width and height trade places. The turned picture holds the lease of its source,
// which every caller drops right after.
Picture rotate90_clockwise(const Picture& picture);

// One row as 8-bit grey: (2126 R + 7152 G + 722 B) / 10000 with the remainder dropped, on the stored
// sample values (no gamma step); grey samples are kept; alpha is dropped, never blended. 16-bit samples are
// first rounded to 8 bits. `out` holds `width` bytes.
void grey_row(const Picture& picture, std::uint32_t y, std::uint8_t* out);

// The same for one row of samples in the given layout.
void grey_row(const std::uint8_t* samples, std::uint32_t width, PixelLayout layout, std::uint8_t bit_depth,
              std::uint8_t* out);

} // namespace quorix_lib::protocol_printing
