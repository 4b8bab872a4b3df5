#include "print/png_codec.h"

#include <atomic>
#include <csetjmp>
#include <cstring>
#include <new>

#include <png.h>

namespace quorix_lib::protocol_printing {

// libpng reports failures by longjmp. Every function below that calls into libpng under setjmp keeps only
// trivially destructible locals in its frame; C++ objects live in the callers.

namespace {

std::atomic<std::uint64_t> leased_bytes{0};

struct Share {
    std::uint64_t bytes = 0;
    ~Share() { leased_bytes.fetch_sub(bytes); }
};

struct Io {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    std::size_t pos = 0;
    std::vector<std::uint8_t>* sink = nullptr;
    char error[200] = {};
};

void on_error(png_structp png, png_const_charp message) {
    auto* io = static_cast<Io*>(png_get_error_ptr(png));
    std::strncpy(io->error, message ? message : "unknown error", sizeof io->error - 1);
    png_longjmp(png, 1);
}

void on_warning(png_structp, png_const_charp) {}

void on_read(png_structp png, png_bytep out, png_size_t n) {
    auto* io = static_cast<Io*>(png_get_io_ptr(png));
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
    if (!stored) png_error(png, "out of memory");
}

void on_flush(png_structp) {}

std::uint32_t be32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

// Samples per pixel at most once palettes, low bit depths and a transparency chunk have been expanded.
int most_channels(int color_type) {
    switch (color_type) {
    case PNG_COLOR_TYPE_GRAY:
    case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
    default: return 4;
    }
}

constexpr const char* kTooLarge = "Picture too large: a label picture has at most 4800 pixels a side";
static_assert(kMaxPictureSide == 4800, "the refusal names the bound");
// The text libpng gives a file that ends early, kept for a chunk that declares more than the file holds.
constexpr const char* kEndsEarly = "unexpected end of file";

// Whether every chunk up to the end chunk lies within the bytes. libpng takes a chunk's declared length on
// trust and allocates for it before reading (a text chunk declaring 1.6 GB in a 65-byte file costs seconds
// and that memory before the read fails), so a length that runs past the data is refused here, unread.
bool chunks_within(std::span<const std::uint8_t> bytes) {
    std::size_t at = 8;
    // Each chunk: its length and type (8 bytes), its data, and a checksum (4 bytes).
    while (bytes.size() - at >= 8) {
        const std::size_t left = bytes.size() - at - 8;
        const std::uint32_t length = be32(bytes.data() + at);
        if (length > left) return false;
        if (std::memcmp(bytes.data() + at + 4, "IEND", 4) == 0 || left - length < 4) return true;
        at += 12 + std::size_t{length};
    }
    // The rest is shorter than a chunk's frame: libpng decides whether the pixels it needs came first, and
    // says so in its own words.
    return true;
}

} // namespace

// Read from the first chunk before libpng sees it: libpng sizes its row buffers by the declared width as
// soon as it starts, and its own limits would answer with another text. Within the side bound a picture
// takes at most 4800 x 4800 x 8 bytes, well inside the memory limit, which then guards only pictures
// alive at once (lease_decoded_bytes).
DeclaredPicture declared_picture(std::span<const std::uint8_t> bytes) {
    DeclaredPicture d;
    if (bytes.size() < 8 + 8 + 13) return d;
    const std::uint8_t* chunk = bytes.data() + 8;
    if (be32(chunk) != 13 || std::memcmp(chunk + 4, "IHDR", 4) != 0) return d; // libpng refuses it
    const std::uint32_t width = be32(chunk + 8), height = be32(chunk + 12);
    const int depth = chunk[16], color_type = chunk[17];
    d.most_bytes = std::uint64_t{width} * height * most_channels(color_type) * (depth == 16 ? 2 : 1);
    // A side of 0 is libpng's to refuse, with its own text.
    if (width > kMaxPictureSide || height > kMaxPictureSide)
        d.refusal = kTooLarge;
    else if (!chunks_within(bytes))
        d.refusal = kEndsEarly;
    return d;
}

namespace {

struct Header {
    png_uint_32 width, height;
    int channels, bit_depth, passes;
    std::size_t row_bytes;
};

bool read_info(png_structp png, png_infop info) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_info(png, info);
    return true;
}

// With `packed_grey`, a plain (not interlaced) 1-bit grey file keeps its rows as stored, eight pixels a byte;
// everything else is expanded to a byte a sample.
bool start_rows(png_structp png, png_infop info, const bool* packed_grey, Header* h) {
    if (setjmp(png_jmpbuf(png))) return false;
    const bool keep = *packed_grey && png_get_bit_depth(png, info) == 1 &&
                      png_get_color_type(png, info) == PNG_COLOR_TYPE_GRAY &&
                      png_get_interlace_type(png, info) == PNG_INTERLACE_NONE;
    if (!keep) png_set_expand(png); // palette -> RGB, grey below 8 bits -> 8, tRNS -> alpha
    h->passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    h->width = png_get_image_width(png, info);
    h->height = png_get_image_height(png, info);
    h->channels = png_get_channels(png, info);
    h->bit_depth = png_get_bit_depth(png, info);
    h->row_bytes = png_get_rowbytes(png, info);
    return true;
}

bool read_all_rows(png_structp png, std::uint8_t* pixels, const Header* h) {
    if (setjmp(png_jmpbuf(png))) return false;
    for (int pass = 0; pass < h->passes; ++pass)
        for (png_uint_32 y = 0; y < h->height; ++y) png_read_row(png, pixels + y * h->row_bytes, nullptr);
    return true;
}

bool read_next_row(png_structp png, std::uint8_t* row) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_row(png, row, nullptr);
    return true;
}

bool write_all(png_structp png, png_infop info, const Picture* p, const int* color_type, const png_uint_32* ppm) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_IHDR(png, info, p->width, p->height, p->bit_depth, *color_type, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (*ppm) png_set_pHYs(png, info, *ppm, *ppm, PNG_RESOLUTION_METER);
    png_write_info(png, info);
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

// One decoding: the libpng state, owned here so that every way out releases it.
class Reader {
  public:
    explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {
        io_.data = bytes.data();
        io_.size = bytes.size();
    }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;
    ~Reader() {
        if (png_) png_destroy_read_struct(&png_, info_ ? &info_ : nullptr, nullptr);
    }

    // Reads everything up to the pixel data and checks the picture's size before any row buffer exists.
    Result<Header> open(bool packed_grey = false) {
        if (const char* refusal = declared_picture(bytes_).refusal; *refusal) return Err(refusal);
        png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, &io_, on_error, on_warning);
        if (!png_) return Err("out of memory");
        info_ = png_create_info_struct(png_);
        if (!info_) return Err("out of memory");
        png_set_read_fn(png_, &io_, on_read);
        if (!read_info(png_, info_)) return Err(io_.error);
        // The header libpng read is the one judged above; this holds should the two ever differ.
        if (png_get_image_width(png_, info_) > kMaxPictureSide || png_get_image_height(png_, info_) > kMaxPictureSide)
            return Err(kTooLarge);
        Header h{};
        if (!start_rows(png_, info_, &packed_grey, &h)) return Err(io_.error);
        return h;
    }

    Result<void> read_all(std::uint8_t* pixels, const Header& h) {
        if (!read_all_rows(png_, pixels, &h)) return Err(io_.error);
        return {};
    }

    Result<void> read_row(std::uint8_t* row) {
        if (!read_next_row(png_, row)) return Err(io_.error);
        return {};
    }

  private:
    std::span<const std::uint8_t> bytes_;
    Io io_;
    png_structp png_ = nullptr;
    png_infop info_ = nullptr;
};

Result<Picture> read_picture(Reader& reader, const Header& h) {
    const std::uint64_t size = std::uint64_t{h.row_bytes} * h.height;
    PixelLease lease = lease_decoded_bytes(size);
    if (!lease) return Err("Memory limit exceeded");
    Picture picture;
    picture.width = h.width;
    picture.height = h.height;
    picture.layout = layout_for(h.channels);
    picture.bit_depth = static_cast<std::uint8_t>(h.bit_depth);
    picture.lease = std::move(lease);
    bool allocated = true;
    try {
        picture.samples.resize(size);
    } catch (const std::bad_alloc&) {
        allocated = false;
    }
    if (!allocated) return Err("out of memory");
    if (auto read = reader.read_all(picture.samples.data(), h); !read.ok()) return Err(read.error());
    return picture;
}

// Pixels per metre for a resolution in dots per inch, rounded up: readers that turn it back into whole dots
// per inch by dropping the fraction (CUPS's image filter does) must get the dpi itself, not one less, or the
// picture comes out larger than its label. 0 when PNG cannot state it.
png_uint_32 pixels_per_metre(std::int32_t dpi) {
    if (dpi <= 0) return 0;
    const std::uint64_t ppm = (std::uint64_t(dpi) * 10000 + 253) / 254;
    return ppm <= PNG_UINT_31_MAX ? static_cast<png_uint_32>(ppm) : 0;
}

struct DotRows {
    const std::uint8_t* dots;
    std::size_t bytes_per_row;
    std::uint32_t width, height;
    int level;
};

// Each row's bits turned over on the way: a dot is a 1 bit in the rows, a 0 bit (black) in the file. The bits
// past the right edge are left as the rows have them; readers ignore them.
bool write_dot_rows(png_structp png, png_infop info, const DotRows* d, std::uint8_t* row, const png_uint_32* ppm) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_IHDR(png, info, d->width, d->height, 1, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (*ppm) png_set_pHYs(png, info, *ppm, *ppm, PNG_RESOLUTION_METER);
    png_set_filter(png, 0, PNG_FILTER_NONE);
    png_set_compression_level(png, d->level);
    png_write_info(png, info);
    for (std::uint32_t y = 0; y < d->height; ++y) {
        const std::uint8_t* bits = d->dots + y * d->bytes_per_row;
        for (std::size_t i = 0; i < d->bytes_per_row; ++i) row[i] = static_cast<std::uint8_t>(~bits[i]);
        png_write_row(png, row);
    }
    png_write_end(png, nullptr);
    return true;
}

// Runs one of the writers above into a byte vector, with libpng's failure text as the error.
template <class Write> Result<std::vector<std::uint8_t>> write_png(Write write) {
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
    bool ok = write(png, info);
    png_destroy_write_struct(&png, &info);
    if (!ok) return Err(io.error);
    return out;
}

Result<std::vector<std::uint8_t>> encode(const Picture& picture, png_uint_32 ppm) {
    if (picture.width == 0 || picture.height == 0)
        return Err("a PNG picture needs a width and a height of at least one pixel");
    int color_type = PNG_COLOR_TYPE_RGBA;
    switch (picture.layout) {
    case PixelLayout::Grey: color_type = PNG_COLOR_TYPE_GRAY; break;
    case PixelLayout::GreyAlpha: color_type = PNG_COLOR_TYPE_GRAY_ALPHA; break;
    case PixelLayout::Rgb: color_type = PNG_COLOR_TYPE_RGB; break;
    case PixelLayout::Rgba: color_type = PNG_COLOR_TYPE_RGBA; break;
    }
    return write_png(
        [&](png_structp png, png_infop info) { return write_all(png, info, &picture, &color_type, &ppm); });
}

} // namespace

PixelLease lease_decoded_bytes(std::uint64_t bytes) {
    auto share = std::make_shared<Share>(); // before taking the bytes, so a failed allocation takes none
    std::uint64_t used = leased_bytes.load();
    do {
        if (bytes > kMaxDecodedBytes || used > kMaxDecodedBytes - bytes) return nullptr;
    } while (!leased_bytes.compare_exchange_weak(used, used + bytes));
    share->bytes = bytes;
    return share;
}

bool looks_like_png(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= 8 && png_sig_cmp(bytes.data(), 0, 8) == 0;
}

Result<Picture> decode_png(std::span<const std::uint8_t> bytes) {
    Reader reader(bytes);
    auto header = reader.open();
    if (!header.ok()) return Err(header.error());
    return read_picture(reader, header.value());
}

Result<void> decode_png_rows(std::span<const std::uint8_t> bytes, PngRowSink& sink) {
    Reader reader(bytes);
    auto opened = reader.open(sink.takes_packed_grey());
    if (!opened.ok()) return Err(opened.error());
    const Header& h = opened.value();
    const PixelLayout layout = layout_for(h.channels);
    const auto depth = static_cast<std::uint8_t>(h.bit_depth);

    if (h.passes > 1) {
        auto picture = read_picture(reader, h);
        if (!picture.ok()) return Err(picture.error());
        if (auto begun = sink.begin(h.width, h.height, layout, depth); !begun.ok()) return begun;
        for (std::uint32_t y = 0; y < h.height; ++y) sink.row(y, picture.value().row(y));
        return {};
    }

    if (auto begun = sink.begin(h.width, h.height, layout, depth); !begun.ok()) return begun;
    Samples row;
    bool allocated = true;
    try {
        row.resize(h.row_bytes);
    } catch (const std::bad_alloc&) {
        allocated = false;
    }
    if (!allocated) return Err("out of memory");
    for (std::uint32_t y = 0; y < h.height; ++y) {
        if (auto read = reader.read_row(row.data()); !read.ok()) return read;
        sink.row(y, row.data());
    }
    return {};
}

Result<std::vector<std::uint8_t>> encode_png(const Picture& picture) { return encode(picture, 0); }

Result<std::vector<std::uint8_t>> encode_png(const Picture& picture, std::int32_t dpi) {
    return encode(picture, pixels_per_metre(dpi));
}

Result<std::vector<std::uint8_t>> encode_dots_png(std::span<const std::uint8_t> dots, std::size_t bytes_per_row,
                                                  std::uint32_t width, std::uint32_t height, std::int32_t dpi,
                                                  int level) {
    if (width == 0 || height == 0) return Err("a PNG picture needs a width and a height of at least one pixel");
    if (bytes_per_row < (std::size_t{width} + 7) / 8 || dots.size() < bytes_per_row * height)
        return Err("the dots do not fill the picture");
    std::vector<std::uint8_t> row(bytes_per_row);
    const DotRows rows{dots.data(), bytes_per_row, width, height, level};
    const png_uint_32 ppm = pixels_per_metre(dpi);
    return write_png(
        [&](png_structp png, png_infop info) { return write_dot_rows(png, info, &rows, row.data(), &ppm); });
}

namespace {

void put_be32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

// The CRC of a chunk's type and data, as the PNG format defines it; a bit at a time, for the one small chunk
// written here.
std::uint32_t chunk_crc(const std::uint8_t* bytes, std::size_t n) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < n; ++i) {
        c ^= bytes[i];
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return ~c;
}

constexpr std::size_t kSignatureAndHeader = 8 + 8 + 13 + 4; // the signature, then IHDR: length, type, data, CRC

} // namespace

bool is_plain_dots_png(std::span<const std::uint8_t> bytes) {
    if (!looks_like_png(bytes) || bytes.size() < kSignatureAndHeader) return false;
    const std::uint8_t* ihdr = bytes.data() + 8;
    if (be32(ihdr) != 13 || std::memcmp(ihdr + 4, "IHDR", 4) != 0) return false;
    const std::uint8_t depth = ihdr[16], color_type = ihdr[17], interlace = ihdr[20];
    return depth == 1 && color_type == PNG_COLOR_TYPE_GRAY && interlace == PNG_INTERLACE_NONE;
}

Result<std::vector<std::uint8_t>> with_resolution(std::span<const std::uint8_t> png, std::int32_t dpi) {
    if (!looks_like_png(png) || png.size() < kSignatureAndHeader || std::memcmp(png.data() + 12, "IHDR", 4) != 0)
        return Err("not a PNG file that starts with its header");
    std::vector<std::uint8_t> out;
    out.reserve(png.size() + 21);
    out.insert(out.end(), png.begin(), png.begin() + kSignatureAndHeader);
    if (const png_uint_32 ppm = pixels_per_metre(dpi)) {
        std::vector<std::uint8_t> chunk{'p', 'H', 'Y', 's'};
        put_be32(chunk, ppm);
        put_be32(chunk, ppm);
        chunk.push_back(PNG_RESOLUTION_METER);
        put_be32(out, static_cast<std::uint32_t>(chunk.size() - 4));
        out.insert(out.end(), chunk.begin(), chunk.end());
        put_be32(out, chunk_crc(chunk.data(), chunk.size()));
    }
    // Every other chunk as it was, but a resolution of its own, which may stand only once.
    std::size_t at = kSignatureAndHeader;
    while (at + 12 <= png.size()) {
        const std::uint32_t length = be32(png.data() + at);
        if (length > png.size() - at - 12) break;
        const std::size_t next = at + 12 + length;
        if (std::memcmp(png.data() + at + 4, "pHYs", 4) != 0)
            out.insert(out.end(), png.begin() + at, png.begin() + next);
        at = next;
    }
    out.insert(out.end(), png.begin() + at, png.end());
    return out;
}

} // namespace quorix_lib::protocol_printing
