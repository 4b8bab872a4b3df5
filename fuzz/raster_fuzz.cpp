// The 1-bit rows and the four printer-language jobs over any picture and any settings: layouts, both
// sample depths, odd widths, zero sizes, and dpi, depth, sizes and offsets from the whole value range,
// NaN and infinities included.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>

#include "fuzz_check.h"
#include "print/label_image.h"
#include "print/picture.h"
#include "print/raster_jobs.h"

using namespace quorix_lib::protocol_printing;

namespace {

bool ends_with(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    Picture picture;
    picture.layout =
        in.PickValueInArray({PixelLayout::Grey, PixelLayout::GreyAlpha, PixelLayout::Rgb, PixelLayout::Rgba});
    picture.bit_depth = in.ConsumeBool() ? 16 : 8;
    // Sizes past a few bytes per row take the same paths; small ones keep the runs fast.
    picture.width = in.ConsumeIntegralInRange<std::uint32_t>(0, 100);
    picture.height = in.ConsumeIntegralInRange<std::uint32_t>(0, 100);

    JobSettings settings;
    settings.dpi = in.ConsumeIntegral<std::int32_t>();
    settings.print_depth = in.PickValueInArray({7, 12, 15, in.ConsumeIntegral<std::int32_t>()});
    settings.label_width_mm = in.ConsumeFloatingPoint<double>();
    settings.label_height_mm = in.ConsumeFloatingPoint<double>();
    settings.left_offset_mm = in.ConsumeFloatingPoint<double>();
    settings.top_offset_mm = in.ConsumeFloatingPoint<double>();

    // The samples: what is left of the input, repeated to fill the picture.
    const std::string pixels = in.ConsumeRemainingBytesAsString();
    picture.samples.resize(picture.bytes_per_row() * picture.height);
    for (std::size_t i = 0; i < picture.samples.size(); ++i)
        picture.samples[i] = pixels.empty() ? 0 : static_cast<std::uint8_t>(pixels[i % pixels.size()]);

    const std::size_t b = (std::size_t{picture.width} + 7) / 8;
    const unsigned rest = picture.width % 8;
    for (bool invert : {false, true}) {
        auto rows = image_to_monochrome_rows(picture, invert);
        FUZZ_CHECK(rows.bytes_per_row == b && rows.rows == picture.height && rows.data.size() == b * picture.height);
        // The bits beyond the right edge stay 0 under either marking.
        if (rest != 0)
            for (std::size_t y = 0; y < rows.rows; ++y) FUZZ_CHECK((rows.data[y * b + b - 1] & (0xFFu >> rest)) == 0);
    }

    auto tspl = build_tspl_commands(picture, settings);
    if (picture.width == 0 || picture.height == 0) {
        FUZZ_CHECK(!tspl.ok() && tspl.error() == "Invalid image size");
    } else {
        FUZZ_CHECK(tspl.ok() && tspl.value().rfind("SIZE ", 0) == 0 && ends_with(tspl.value(), "PRINT 1\r\n"));
    }
    const std::string zpl = build_zpl_commands(picture, settings);
    FUZZ_CHECK(zpl.rfind("^XA\r\n", 0) == 0 && ends_with(zpl, "^PQ1\r\n^XZ"));
    // The graphic fields, bands of whole rows: byte count, field count, bytes per row, two hexadecimal
    // digits per byte, the field's end. Each holds at most the 99,999 bytes the language allows, and
    // together they hold the whole picture.
    const std::size_t t = b * picture.height;
    std::size_t held = 0;
    for (auto at = zpl.find("^GFA,"); at != std::string::npos; at = zpl.find("^GFA,", at + 1)) {
        const std::size_t count_end = zpl.find(',', at + 5);
        FUZZ_CHECK(count_end != std::string::npos);
        const std::size_t n = std::stoul(zpl.substr(at + 5, count_end - at - 5));
        const std::string field = "^GFA," + std::to_string(n) + "," + std::to_string(n) + "," + std::to_string(b) + ",";
        FUZZ_CHECK(zpl.compare(at, field.size(), field) == 0 && n <= 99999 && (t == 0 || (n > 0 && n % b == 0)));
        FUZZ_CHECK(zpl.compare(at + field.size() + 2 * n, 5, "^FS\r\n") == 0);
        held += n;
    }
    FUZZ_CHECK(held == t);
    const std::string epl = build_epl_commands(picture, settings);
    FUZZ_CHECK(epl.rfind("N\r\n", 0) == 0 && ends_with(epl, "P1\r\n"));
    const std::string cpcl = build_cpcl_commands(picture, settings);
    FUZZ_CHECK(cpcl.rfind("! 0 200 200 ", 0) == 0 && ends_with(cpcl, "PRINT\r\n"));
    return 0;
}
