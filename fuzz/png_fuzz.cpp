// PNG decoding as the print path does it, and what it hands on: the 1-bit rows, the same rows decoded
// straight from the file, a quarter turn and the encoding back into a PNG, which decodes to the same picture.
//
// Every chunk's CRC is set right before decoding, so that mutations of the header and of the pixel data
// reach the decoder instead of stopping at the checksum; an input without the PNG signature gets one.

#include <array>
#include <cstdint>
#include <vector>

#include "common/base64.h"
#include "fuzz_check.h"
#include "print/label_image.h"
#include "print/picture.h"
#include "print/png_codec.h"

using namespace quorix_lib::protocol_printing;

namespace {

std::uint32_t crc32(const std::uint8_t* data, std::size_t size) {
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i) c = table[(c ^ data[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

std::uint32_t be32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

void put_be32(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v >> 24);
    p[1] = static_cast<std::uint8_t>(v >> 16);
    p[2] = static_cast<std::uint8_t>(v >> 8);
    p[3] = static_cast<std::uint8_t>(v);
}

// Rewrites the CRC of every complete chunk after the signature.
void fix_checksums(std::vector<std::uint8_t>& png) {
    std::size_t at = 8;
    while (at + 12 <= png.size()) {
        const std::uint32_t length = be32(&png[at]);
        if (length > png.size() - at - 12) return;
        put_be32(&png[at + 8 + length], crc32(&png[at + 4], 4 + std::size_t{length}));
        at += 12 + std::size_t{length};
    }
}

constexpr std::uint64_t kLargestFuzzedPicture = 4 * 1024 * 1024;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::uint8_t signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> png(data, data + size);
    if (!looks_like_png(png)) png.insert(png.begin(), signature, signature + sizeof signature);
    fix_checksums(png);
    // Pictures that are allowed but large only cost memory and time here: the decoder takes the same
    // paths for a small one. Those it refuses from the header stay in. The judgement is the decoder's own,
    // so no picture it accepts can be taken for one it refuses.
    const DeclaredPicture declared = declared_picture(png);
    if (*declared.refusal == '\0' && declared.most_bytes > kLargestFuzzedPicture) return 0;

    auto decoded = decode_png(png);
    if (!decoded.ok()) {
        FUZZ_CHECK(!decoded.error().empty());
        return 0;
    }
    const Picture& picture = decoded.value();
    FUZZ_CHECK(picture.width > 0 && picture.height > 0);
    FUZZ_CHECK(picture.bit_depth == 8 || picture.bit_depth == 16);
    FUZZ_CHECK(picture.samples.size() == picture.bytes_per_row() * picture.height);
    // Large pictures decode at full cost; what follows is checked on the small ones, which find the same faults.
    if (std::uint64_t{picture.width} * picture.height > 64 * 1024) return 0;

    for (bool invert : {false, true}) {
        auto rows = image_to_monochrome_rows(picture, invert);
        FUZZ_CHECK(rows.bytes_per_row == (std::size_t{picture.width} + 7) / 8 && rows.rows == picture.height);
        FUZZ_CHECK(rows.data.size() == rows.bytes_per_row * rows.rows);
    }
    // The print path decodes straight into dots, taking a 1-bit grey file's rows as they are stored: the
    // dots of the whole picture, whatever the file.
    auto dots = decode_base64_label_dots("data:image/png;base64," + quorix_lib::base64::encode(png));
    FUZZ_CHECK(dots.ok());
    FUZZ_CHECK(dots.value().width == picture.width && dots.value().bits.rows == picture.height);
    FUZZ_CHECK(dots.value().bits.data == image_to_monochrome_rows(picture, false).data);
    const Picture turned = rotate90_clockwise(picture);
    FUZZ_CHECK(turned.width == picture.height && turned.height == picture.width);
    auto encoded = encode_png(turned);
    FUZZ_CHECK(encoded.ok());
    auto again = decode_png(encoded.value());
    FUZZ_CHECK(again.ok());
    FUZZ_CHECK(again.value().layout == turned.layout && again.value().bit_depth == turned.bit_depth);
    FUZZ_CHECK(again.value().samples == turned.samples);
    return 0;
}
