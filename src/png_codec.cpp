/*
 * Converts between PNG bytes and Picture through libpng, with memory as source and destination. An
 * Io object, registered as both the I/O pointer and the error pointer, carries the input position,
 * the output vector and the error text between callbacks and callers. Decoding reads the header,
 * checks the size, allocates, then reads the rows; encoding writes header, rows and end in one
 * helper. A helper that fails returns false, and its caller turns the text in Io into the error.
 */
#include "png_codec.h"

#include <csetjmp>
#include <cstring>
#include <new>

#include <png.h>

namespace quorix_lib::protocol_printing {

// libpng reports failures by longjmp. Every function below that calls into libpng under setjmp keeps only
// trivially destructible locals in its frame; C++ objects live in the callers.

namespace {

// Reading uses data, size and pos; writing uses only sink. libpng holds the address of this
// object, so it has to outlive the png struct.
struct Io {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    std::size_t pos = 0;
    std::vector<std::uint8_t>* sink = nullptr;
    char error[200] = {};
};

void on_error(png_structp png, png_const_charp message) {
    auto* io = static_cast<Io*>(png_get_error_ptr(png));
    // Copies at most 199 characters, so the last byte of the zeroed array remains as terminator.
    std::strncpy(io->error, message ? message : "unknown error", sizeof io->error - 1);
    png_longjmp(png, 1);
}

void on_warning(png_structp, png_const_charp) {}

void on_read(png_structp png, png_bytep out, png_size_t n) {
    auto* io = static_cast<Io*>(png_get_io_ptr(png));
    // pos never exceeds size, so this subtraction cannot wrap, whereas pos + n could.
    if (n > io->size - io->pos) png_error(png, "unexpected end of file");
    std::memcpy(out, io->data + io->pos, n);
    io->pos += n;
}

void on_write(png_structp png, png_bytep data, png_size_t n) {
    auto* io = static_cast<Io*>(png_get_io_ptr(png));
    bool stored = true;
    try {
        io->sink->insert(io->sink->end(), data, data + n);
    } catch (const std::bad_alloc&) {
        stored = false;
    }
    // Raised only after the handler has ended: a longjmp out of the catch block would skip the
    // release of the exception object.
    if (!stored) png_error(png, "out of memory");
}

void on_flush(png_structp) {}

struct Header {
    png_uint_32 width, height;
    int channels, bit_depth, passes;
    std::size_t row_bytes;
};

bool read_header(png_structp png, png_infop info, Header* h) {
    // Each helper sets its own jump target, because one set in a helper that has since returned is
    // no longer valid.
    if (setjmp(png_jmpbuf(png))) return false;
    // No limit on the sides themselves: the memory check decides.
    png_set_user_limits(png, 0x7fffffff, 0x7fffffff);
    png_read_info(png, info);
    png_set_expand(png); // palette -> RGB, grey below 8 bits -> 8, tRNS -> alpha
    h->passes = png_set_interlace_handling(png);
    // Applies the transformations requested above to info, so they must come first. The getters
    // below then describe expanded rows: a palette file reports 3 channels, or 4 with
    // transparency.
    png_read_update_info(png, info);
    h->width = png_get_image_width(png, info);
    h->height = png_get_image_height(png, info);
    h->channels = png_get_channels(png, info);
    h->bit_depth = png_get_bit_depth(png, info);
    h->row_bytes = png_get_rowbytes(png, info);
    return true;
}

bool read_rows(png_structp png, std::uint8_t* pixels, const Header* h) {
    if (setjmp(png_jmpbuf(png))) return false;
    // An interlaced file takes seven passes over the same rows, each adding pixels to what earlier
    // passes left, so the buffer has to hold the whole picture throughout. Other files take one
    // pass.
    for (int pass = 0; pass < h->passes; ++pass)
        for (png_uint_32 y = 0; y < h->height; ++y) png_read_row(png, pixels + y * h->row_bytes, nullptr);
    return true;
}

bool write_all(png_structp png, png_infop info, const Picture* p, const int* color_type) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_IHDR(png, info, p->width, p->height, p->bit_depth, *color_type, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Neither reading nor writing asks libpng to swap bytes, so 16-bit samples stay in PNG's
    // big-endian order.
    for (std::uint32_t y = 0; y < p->height; ++y) png_write_row(png, p->row(y));
    png_write_end(png, nullptr);
    return true;
}

PixelLayout layout_for(int channels) {
    switch (channels) {
    case 1: return PixelLayout::Grey;
    case 2: return PixelLayout::GreyAlpha;
    case 3: return PixelLayout::Rgb;
    default: return PixelLayout::Rgba;
    }
}

} // namespace

bool looks_like_png(std::span<const std::uint8_t> bytes) {
    // The size test comes first because png_sig_cmp reads eight bytes.
    return bytes.size() >= 8 && png_sig_cmp(bytes.data(), 0, 8) == 0;
}

Result<Picture> decode_png(std::span<const std::uint8_t> bytes) {
    Io io;
    io.data = bytes.data();
    io.size = bytes.size();
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &io, on_error, on_warning);
    if (!png) return Err("out of memory");
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return Err("out of memory");
    }
    png_set_read_fn(png, &io, on_read);

    Header h{};
    Result<Picture> result = Err("");
    if (!read_header(png, info, &h)) {
        result = Err(io.error);
    } else if (std::uint64_t{h.row_bytes} * h.height > kMaxDecodedBytes) {
        result = Err("Memory limit exceeded");
    } else {
        Picture picture;
        picture.width = h.width;
        picture.height = h.height;
        picture.layout = layout_for(h.channels);
        picture.bit_depth = static_cast<std::uint8_t>(h.bit_depth);
        bool allocated = true;
        try {
            picture.samples.resize(h.row_bytes * h.height);
        } catch (const std::bad_alloc&) {
            allocated = false;
        }
        if (!allocated) {
            result = Err("out of memory");
        } else if (!read_rows(png, picture.samples.data(), &h)) {
            result = Err(io.error);
        } else {
            result = std::move(picture);
        }
    }
    // Success and the failures after both structs exist meet here, which is why the branches above
    // set result instead of returning.
    png_destroy_read_struct(&png, &info, nullptr);
    return result;
}

Result<std::vector<std::uint8_t>> encode_png(const Picture& picture) {
    if (picture.width == 0 || picture.height == 0)
        return Err("a PNG picture needs a width and a height of at least one pixel");
    int color_type = PNG_COLOR_TYPE_RGBA;
    switch (picture.layout) {
    case PixelLayout::Grey: color_type = PNG_COLOR_TYPE_GRAY; break;
    case PixelLayout::GreyAlpha: color_type = PNG_COLOR_TYPE_GRAY_ALPHA; break;
    case PixelLayout::Rgb: color_type = PNG_COLOR_TYPE_RGB; break;
    case PixelLayout::Rgba: color_type = PNG_COLOR_TYPE_RGBA; break;
    }
    std::vector<std::uint8_t> out;
    Io io;
    io.sink = &out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &io, on_error, on_warning);
    if (!png) return Err("out of memory");
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return Err("out of memory");
    }
    png_set_write_fn(png, &io, on_write, on_flush);
    bool ok = write_all(png, info, &picture, &color_type);
    // Released before ok is looked at, so both outcomes free the structs. The error text is still
    // there afterwards because it lives in io.
    png_destroy_write_struct(&png, &info);
    if (!ok) return Err(io.error);
    return out;
}

} // namespace quorix_lib::protocol_printing
