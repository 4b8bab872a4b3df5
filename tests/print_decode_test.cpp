#include <random>
#include <thread>

#include <sys/resource.h>

#include <gtest/gtest.h>

#include "common/base64.h"
#include "print/label_image.h"
#include "print/png_codec.h"
#include "print_test_support.h"

namespace {

using namespace quorix_lib::protocol_printing;
using print_test::data_url;
using print_test::data_url_of_bytes;
using print_test::make_picture;
using print_test::png_bytes;
using print_test::read_file;
using print_test::rgba_from_grey;

std::vector<std::uint8_t> fixture(const std::string& name) {
    auto s = read_file(std::filesystem::path(QUORIX_PRINT_FIXTURES_DIR) / name);
    EXPECT_FALSE(s.empty()) << name;
    return {s.begin(), s.end()};
}

std::uint32_t crc32(const std::vector<std::uint8_t>& bytes, std::size_t from) {
    std::uint32_t c = 0xFFFFFFFF;
    for (std::size_t i = from; i < bytes.size(); ++i) {
        c ^= bytes[i];
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
    }
    return ~c;
}

void put32(std::vector<std::uint8_t>& v, std::uint32_t n) {
    for (int s = 24; s >= 0; s -= 8) v.push_back(static_cast<std::uint8_t>(n >> s));
}

void chunk(std::vector<std::uint8_t>& png, const char* type, const std::vector<std::uint8_t>& data) {
    put32(png, static_cast<std::uint32_t>(data.size()));
    std::vector<std::uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    png.insert(png.end(), body.begin(), body.end());
    put32(png, crc32(body, 0));
}

// A PNG whose header declares the given size and layout (RGBA, 8 bits unless said) and whose pixel data is
// a token empty stream: 65 bytes whatever it declares.
std::vector<std::uint8_t> png_declaring(std::uint32_t w, std::uint32_t h, std::uint8_t depth = 8,
                                        std::uint8_t color_type = 6, bool transparency = false) {
    std::vector<std::uint8_t> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> ihdr;
    put32(ihdr, w);
    put32(ihdr, h);
    ihdr.insert(ihdr.end(), {depth, color_type, 0, 0, 0});
    chunk(png, "IHDR", ihdr);
    if (transparency) chunk(png, "tRNS", {0, 0});
    chunk(png, "IDAT", {0x78, 0x9C, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01});
    chunk(png, "IEND", {});
    return png;
}

// 65 bytes: a valid header, then a chunk whose declared length runs far past the end of the file.
std::vector<std::uint8_t> png_with_chunk_declaring(std::uint32_t length, const char* type = "tEXt") {
    std::vector<std::uint8_t> png = png_declaring(1, 1, 8, 0);
    png.resize(8 + 25);
    put32(png, length);
    png.insert(png.end(), type, type + 4);
    const std::string text = "Comment";
    png.insert(png.end(), text.begin(), text.end());
    png.resize(65, 'x');
    return png;
}

std::string decode_error(const std::string& url) {
    auto r = decode_base64_image(url);
    return r.ok() ? "decoded" : r.error();
}

std::string dots_error(const std::string& url) {
    auto r = decode_base64_label_dots(url);
    return r.ok() ? "decoded" : r.error();
}

// Pictures whose samples follow from a seed, in any layout.
Picture noise(std::uint32_t w, std::uint32_t h, PixelLayout layout, std::uint8_t depth, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<std::uint8_t> samples(std::size_t{w} * h * static_cast<std::size_t>(layout) * (depth / 8));
    for (auto& v : samples) v = static_cast<std::uint8_t>(rng() % 3 == 0 ? rng() : (rng() & 1) * 255);
    return make_picture(w, h, layout, depth, std::move(samples));
}

TEST(DecodeDataUrl, TakesTheTextBetweenTheFirstCommaAndTheNext) {
    auto picture = rgba_from_grey({{0, 255, 128}, {10, 20, 30}});
    auto b64 = quorix_lib::base64::encode(png_bytes(picture));
    for (const std::string& url : {"data:image/png;base64," + b64, "x," + b64, "," + b64, "a," + b64 + ",ignored"}) {
        auto r = decode_base64_image(url);
        ASSERT_TRUE(r.ok()) << url.substr(0, 30) << ": " << r.error();
        EXPECT_EQ(r.value().width, 3u);
        EXPECT_EQ(r.value().height, 2u);
        EXPECT_EQ(r.value().layout, PixelLayout::Rgba);
        EXPECT_EQ(std::vector<std::uint8_t>(r.value().samples.begin(), r.value().samples.end()),
                  std::vector<std::uint8_t>(picture.samples.begin(), picture.samples.end()));
    }
}

TEST(DecodeDataUrl, RefusesMalformedInputWithItsText) {
    auto b64 = quorix_lib::base64::encode(png_bytes(rgba_from_grey({{0}})));
    auto text =
        quorix_lib::base64::encode(std::vector<std::uint8_t>{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'});
    auto huge = data_url_of_bytes(png_declaring(100000, 100000));
    auto truncated = png_bytes(rgba_from_grey({{0, 1, 2, 3}, {4, 5, 6, 7}}));
    truncated.resize(truncated.size() - 20);
    auto broken = b64.substr(0, 20) + "\n" + b64.substr(20);

    const std::vector<std::pair<std::string, std::string>> cases{
        {b64, "Invalid base64 image data"},
        {"data:image/png;base64,", "Invalid base64 image data"},
        {"data:image/png;base64,," + b64, "Invalid base64 image data"},
        {"", "Invalid base64 image data"},
        {"data:image/png;base64," + broken, "Base64 Decode Error: Invalid byte 10, offset 20."},
        {"data:image/png;base64," + b64.substr(0, b64.find('=')), "Base64 Decode Error: Invalid padding"},
        {"data:image/png;base64,AAAAA", "Base64 Decode Error: Encoded text cannot have a 6-bit remainder."},
        {"data:image/png;base64,AB==", "Base64 Decode Error: Invalid last symbol 66, offset 1."},
        {"data:image/png;base64," + text, "Image Load Error: The image format could not be determined"},
        {"data:image/png;base64,iVBORw==", "Image Load Error: The image format could not be determined"},
        {huge, "Image Load Error: Picture too large: a label picture has at most 4800 pixels a side"},
        {data_url_of_bytes(png_declaring(0, 5)), "Image Load Error: Invalid IHDR data"},
        {data_url_of_bytes(png_declaring(5, 0)), "Image Load Error: Invalid IHDR data"},
        {data_url_of_bytes(truncated), "Image Load Error: unexpected end of file"},
        {data_url_of_bytes(png_with_chunk_declaring(0x64000000)), "Image Load Error: unexpected end of file"},
        {data_url_of_bytes(png_with_chunk_declaring(0xFFFFFFFF, "zTXt")), "Image Load Error: unexpected end of file"},
        {data_url_of_bytes(png_with_chunk_declaring(25, "IDAT")), "Image Load Error: unexpected end of file"},
    };
    for (const auto& [url, expected] : cases) {
        EXPECT_EQ(decode_error(url), expected) << url.substr(0, 40);
        EXPECT_EQ(dots_error(url), expected) << "straight to dots: " << url.substr(0, 40);
    }
}

TEST(DecodeDataUrl, RefusesByTheHeaderWhatNoLabelNeeds) {
    // A label picture has at most 4800 pixels a side (200 mm at 600 dpi, either way round). Beyond that a
    // picture is refused from its header, before libpng sizes its row buffers by the width (2 GiB and 16 GiB
    // for the two pictures 2,147,483,647 pixels wide) and before any buffer is cleared for pixels that the
    // file then does not hold: the 64-byte file of a 49,408 x 4,681 one-bit picture fits the memory limit,
    // and was given 231 MB before its missing data was noticed.
    struct Case {
        const char* name;
        std::vector<std::uint8_t> png;
        std::string expected;
    };
    const std::string too_large = "Picture too large: a label picture has at most 4800 pixels a side";
    const std::string accepted = "Not enough image data"; // the header passed; the pixels are missing
    const std::vector<Case> cases{
        {"a row at the bound", png_declaring(4800, 1, 8, 0), accepted},
        {"a column at the bound, RGBA 16-bit", png_declaring(1, 4800, 16, 6), accepted},
        {"a row at the bound with transparency", png_declaring(4800, 1, 8, 0, true), accepted},
        {"one pixel wider", png_declaring(4801, 1, 8, 0), too_large},
        {"one pixel higher", png_declaring(1, 4801, 8, 0), too_large},
        {"49,408 x 4,681 at one bit", png_declaring(49408, 4681, 1, 0), too_large},
        {"a palette at one bit, wider than a label", png_declaring(16384, 2, 1, 3), too_large},
        {"2,147,483,647 x 1 grey", png_declaring(2147483647, 1, 8, 0), too_large},
        {"2,147,483,647 x 1 RGBA 16-bit", png_declaring(2147483647, 1, 16, 6), too_large},
        {"a side of 0 is libpng's to refuse", png_declaring(0, 5, 8, 0), "Invalid IHDR data"},
    };
    for (const auto& c : cases) {
        auto decoded = decode_png(c.png);
        EXPECT_EQ(decoded.ok() ? "decoded" : decoded.error(), c.expected) << c.name;
        // The header's judgement, which the fuzz target shares.
        const DeclaredPicture declared = declared_picture(c.png);
        EXPECT_EQ(std::string(declared.refusal).empty(), c.expected != too_large) << c.name;
    }
    // The largest picture the bound lets through fits the memory limit with room for another beside it.
    const DeclaredPicture largest = declared_picture(png_declaring(4800, 4800, 16, 6));
    EXPECT_STREQ(largest.refusal, "");
    EXPECT_EQ(largest.most_bytes, 4800ull * 4800 * 8);
    EXPECT_LT(2 * largest.most_bytes, kMaxDecodedBytes);
}

std::uint64_t peak_resident_bytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<std::uint64_t>(usage.ru_maxrss) * 1024;
}

TEST(DecodeDataUrl, HugeDeclarationsAnswerAtOnceAlsoManyAtATime) {
    // The time this test takes is the time of 96 such answers. Sized by their headers, the row buffers alone
    // would be 2 GiB and 16 GiB a call, and libpng clears them, so they would show in the peak memory; taken
    // on trust, the text chunk would cost 1.6 GB a call.
    const auto peak_before = peak_resident_bytes();
    const std::vector<std::string> urls{data_url_of_bytes(png_declaring(2147483647, 1, 8, 0)),
                                        data_url_of_bytes(png_declaring(2147483647, 1, 16, 6)),
                                        data_url_of_bytes(png_with_chunk_declaring(0x64000000))};
    std::vector<std::string> answers(32);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < answers.size(); ++t)
        threads.emplace_back([&, t] {
            std::string all;
            for (const auto& url : urls) all += decode_error(url) + ";";
            answers[t] = all;
        });
    for (auto& t : threads) t.join();
    for (const auto& a : answers)
        EXPECT_EQ(a, "Image Load Error: Picture too large: a label picture has at most 4800 pixels a side;"
                     "Image Load Error: Picture too large: a label picture has at most 4800 pixels a side;"
                     "Image Load Error: unexpected end of file;");
    EXPECT_LT(peak_resident_bytes() - peak_before, 64u << 20);
}

TEST(DecodeDataUrl, PicturesAliveAtOnceShareTheLimit) {
    const auto url = data_url(rgba_from_grey({{0, 255}}));
    {
        auto held = lease_decoded_bytes(kMaxDecodedBytes - 7); // what large pictures decoded elsewhere hold
        ASSERT_TRUE(held);
        EXPECT_FALSE(lease_decoded_bytes(8));
        EXPECT_EQ(decode_error(url), "Image Load Error: Memory limit exceeded"); // 8 bytes of RGBA do not fit
        auto small = lease_decoded_bytes(7);
        EXPECT_TRUE(small);
    }
    auto picture = decode_base64_image(url);
    ASSERT_TRUE(picture.ok());
    // A decoded picture holds its share until its last copy is gone.
    EXPECT_FALSE(lease_decoded_bytes(kMaxDecodedBytes));
    auto turned = rotate90_clockwise(picture.value());
    picture = quorix_lib::Err("dropped");
    EXPECT_FALSE(lease_decoded_bytes(kMaxDecodedBytes));
    turned = Picture{};
    EXPECT_TRUE(lease_decoded_bytes(kMaxDecodedBytes));
}

TEST(DecodePng, KeepsTheFilesLayoutAndExpandsPalettesAndInterlacing) {
    auto palette = decode_png(fixture("palette-4x2.png"));
    ASSERT_TRUE(palette.ok()) << palette.error();
    EXPECT_EQ(palette.value().layout, PixelLayout::Rgb);
    std::vector<std::uint8_t> grey(4);
    grey_row(palette.value(), 0, grey.data());
    EXPECT_EQ(grey, (std::vector<std::uint8_t>{18, 54, 54, 54}));

    auto plain = decode_png(fixture("gradient-13x7.png"));
    auto interlaced = decode_png(fixture("gradient-13x7-interlaced.png"));
    ASSERT_TRUE(plain.ok() && interlaced.ok());
    EXPECT_EQ(plain.value().width, 13u);
    EXPECT_TRUE(plain.value().samples == interlaced.value().samples);

    auto deep = make_picture(2, 1, PixelLayout::Grey, 16, {0x80, 0x00, 0x7F, 0x7F});
    auto back = decode_png(png_bytes(deep));
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(back.value().bit_depth, 16);
    EXPECT_TRUE(back.value().samples == deep.samples);
    grey_row(back.value(), 0, grey.data());
    EXPECT_EQ(grey[0], 128);
    EXPECT_EQ(grey[1], 127);
}

TEST(GreyConversion, UsesTheLumaWeightsOnStoredValuesAndDropsAlpha) {
    struct Case {
        std::vector<std::uint8_t> rgba;
        std::uint8_t grey;
    };
    const std::vector<Case> cases{{{255, 255, 255, 255}, 255}, {{0, 0, 0, 255}, 0},    {{127, 127, 127, 255}, 127},
                                  {{128, 128, 128, 255}, 128}, {{255, 0, 0, 255}, 54}, {{0, 255, 0, 255}, 182},
                                  {{0, 0, 255, 255}, 18},      {{0, 0, 0, 0}, 0},      {{255, 255, 255, 0}, 255}};
    for (const auto& c : cases) {
        std::uint8_t g = 1;
        grey_row(make_picture(1, 1, PixelLayout::Rgba, 8, c.rgba), 0, &g);
        EXPECT_EQ(int{g}, int{c.grey}) << int{c.rgba[0]} << "," << int{c.rgba[1]} << "," << int{c.rgba[2]};
        grey_row(make_picture(1, 1, PixelLayout::Rgb, 8, {c.rgba[0], c.rgba[1], c.rgba[2]}), 0, &g);
        EXPECT_EQ(int{g}, int{c.grey});
    }
    std::uint8_t g2[2];
    grey_row(make_picture(2, 1, PixelLayout::GreyAlpha, 8, {77, 0, 200, 255}), 0, g2);
    EXPECT_EQ(g2[0], 77);
    EXPECT_EQ(g2[1], 200);
}

TEST(MonochromeRows, MarkDarkOrLightPixelsAndLeaveThePaddingClear) {
    struct Case {
        std::vector<std::vector<std::uint8_t>> grey;
        bool invert;
        std::vector<std::uint8_t> data;
        std::size_t bytes_per_row;
    };
    std::vector<std::uint8_t> eight_dark(8, 0), nine_light(9, 255);
    const std::vector<Case> cases{
        {{{0, 255, 255}, {0, 255, 255}}, false, {0x80, 0x80}, 1},
        {{{0, 255, 255}, {0, 255, 255}}, true, {0x60, 0x60}, 1},
        {{{127}, {128}}, false, {0x80, 0x00}, 1},
        {{{127}, {128}}, true, {0x00, 0x80}, 1},
        {{eight_dark}, false, {0xFF}, 1},
        {{nine_light}, true, {0xFF, 0x80}, 2},
        {{nine_light}, false, {0x00, 0x00}, 2},
        {{{0, 255, 0, 255, 0, 255, 0, 255, 0}}, false, {0xAA, 0x80}, 2},
    };
    for (const auto& c : cases) {
        auto bitmap = image_to_monochrome_rows(rgba_from_grey(c.grey), c.invert);
        EXPECT_EQ(bitmap.data, c.data);
        EXPECT_EQ(bitmap.bytes_per_row, c.bytes_per_row);
        EXPECT_EQ(bitmap.rows, c.grey.size());
    }
    auto empty = image_to_monochrome_rows(make_picture(0, 3, PixelLayout::Rgba, 8, {}), false);
    EXPECT_EQ(empty.bytes_per_row, 0u);
    EXPECT_EQ(empty.rows, 3u);
    EXPECT_TRUE(empty.data.empty());
}

TEST(LabelDots, DecodedRowByRowAsFromTheWholePicture) {
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> files{
        {"palette", fixture("palette-4x2.png")},
        {"grey", fixture("gradient-13x7.png")},
        {"interlaced", fixture("gradient-13x7-interlaced.png")},
        {"RGBA", png_bytes(noise(37, 23, PixelLayout::Rgba, 8, 1))},
        {"RGB 16-bit", png_bytes(noise(9, 5, PixelLayout::Rgb, 16, 2))},
        {"grey with alpha", png_bytes(noise(17, 3, PixelLayout::GreyAlpha, 8, 3))},
        {"grey 16-bit", png_bytes(noise(8, 4, PixelLayout::Grey, 16, 4))},
    };
    for (const auto& [name, png] : files) {
        SCOPED_TRACE(name);
        auto picture = decode_base64_image(data_url_of_bytes(png));
        auto dots = decode_base64_label_dots(data_url_of_bytes(png));
        ASSERT_TRUE(picture.ok() && dots.ok());
        auto expected = image_to_monochrome_rows(picture.value(), false);
        EXPECT_EQ(dots.value().width, picture.value().width);
        EXPECT_EQ(dots.value().bits.bytes_per_row, expected.bytes_per_row);
        EXPECT_EQ(dots.value().bits.rows, expected.rows);
        EXPECT_EQ(dots.value().bits.data, expected.data);
    }
}

TEST(LabelDots, AOneBitPictureGivesItsZeroBitsAsTheDotsBeTheyTakenAsStoredOrExpanded) {
    // The print dialog's picture: 1-bit grey, a 0 bit where a dot prints. Its rows are taken as stored; the
    // same file expanded to grey and thresholded (the road of an interlaced file, and of the spooler's
    // fallback) gives the same dots. Sizes on both sides of whole bytes; padding bits black, which must not
    // turn into dots beyond the edge; a transparency chunk changes nothing, alpha being no part of the rule.
    struct Case {
        std::uint32_t width, height;
        bool interlaced, transparency;
    };
    const std::vector<Case> cases{{1, 1, false, false}, {7, 3, false, false}, {8, 2, false, false},
                                  {9, 5, false, false}, {17, 4, false, true}, {33, 9, true, false},
                                  {70, 13, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + (c.interlaced ? " interlaced" : "") +
                     (c.transparency ? " with tRNS" : ""));
        std::mt19937 rng(c.width * 131 + c.height);
        const std::size_t stride = (c.width + 7) / 8;
        std::vector<std::vector<std::uint8_t>> stored(c.height, std::vector<std::uint8_t>(stride));
        std::vector<std::uint8_t> expected;
        const auto edge = static_cast<std::uint8_t>(c.width % 8 ? 0xFFu << (8 - c.width % 8) : 0xFFu);
        for (auto& row : stored) {
            for (auto& byte : row) byte = static_cast<std::uint8_t>(rng());
            row.back() &= edge; // black padding
            for (std::size_t i = 0; i < stride; ++i)
                expected.push_back(static_cast<std::uint8_t>(~row[i] & (i + 1 == stride ? edge : 0xFF)));
        }
        const std::string url =
            data_url_of_bytes(print_test::one_bit_png(c.width, stored, c.interlaced, c.transparency));
        auto dots = decode_base64_label_dots(url);
        ASSERT_TRUE(dots.ok()) << dots.error();
        EXPECT_EQ(dots.value().width, c.width);
        EXPECT_EQ(dots.value().bits.bytes_per_row, stride);
        EXPECT_EQ(dots.value().bits.rows, c.height);
        EXPECT_EQ(dots.value().bits.data, expected);
        auto picture = decode_base64_image(url);
        ASSERT_TRUE(picture.ok()) << picture.error();
        EXPECT_EQ(picture.value().bit_depth, 8);
        EXPECT_EQ(image_to_monochrome_rows(picture.value(), false).data, expected);
    }
}

TEST(LabelDots, EveryEightBitColourIsDarkExactlyWhenItsGreyIsBelow128) {
    // Colour rows are thresholded on the weighted sum without a grey row: all 2^24 colours, without and with
    // an alpha sample, against the grey conversion and the packer of grey rows.
    const std::uint32_t w = 65536; // every green and blue for one red
    std::vector<std::uint8_t> rgb(3 * w), rgba(4 * w), grey(w), expected(w / 8), got(w / 8);
    for (int r = 0; r < 256; ++r) {
        for (std::uint32_t i = 0; i < w; ++i) {
            const auto g = static_cast<std::uint8_t>(i >> 8), b = static_cast<std::uint8_t>(i);
            rgb[3 * i] = rgba[4 * i] = static_cast<std::uint8_t>(r);
            rgb[3 * i + 1] = rgba[4 * i + 1] = g;
            rgb[3 * i + 2] = rgba[4 * i + 2] = b;
            rgba[4 * i + 3] = static_cast<std::uint8_t>(i * 7);
        }
        std::fill(expected.begin(), expected.end(), 0);
        grey_row(rgb.data(), w, PixelLayout::Rgb, 8, grey.data());
        pack_row(grey.data(), w, Marks::Below128, expected.data());
        for (auto [samples, layout] : {std::pair{rgb.data(), PixelLayout::Rgb}, {rgba.data(), PixelLayout::Rgba}}) {
            std::fill(got.begin(), got.end(), 0);
            dark_row(samples, w, layout, 8, grey.data(), got.data());
            ASSERT_EQ(got, expected) << "red " << r << ", layout " << static_cast<int>(layout);
        }
    }
}

TEST(LabelDots, TurnLikeThePicture) {
    // Sizes on both sides of whole bytes and of the 8-row blocks the turn works in.
    for (auto [w, h] : {std::pair{1u, 1u}, {3u, 2u}, {8u, 8u}, {9u, 17u}, {16u, 5u}, {33u, 64u}, {70u, 13u}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        auto picture = noise(w, h, PixelLayout::Grey, 8, w * 100 + h);
        auto turned = rotate90_clockwise(label_dots(picture));
        auto expected = label_dots(rotate90_clockwise(picture));
        EXPECT_EQ(turned.width, h);
        EXPECT_EQ(turned.bits.rows, w);
        EXPECT_EQ(turned.bits.bytes_per_row, expected.bits.bytes_per_row);
        EXPECT_EQ(turned.bits.data, expected.bits.data);
    }
}

TEST(EmptyPictures, NoLayoutReachesACopyWithoutPixels) {
    // A picture without columns has no sample buffer: nothing may copy from or into its null pointer
    // (the sanitizer build of these tests sees it), and every operation answers an empty result.
    const std::vector<std::pair<PixelLayout, std::uint8_t>> layouts{
        {PixelLayout::Grey, 8}, {PixelLayout::GreyAlpha, 8}, {PixelLayout::Rgb, 8},
        {PixelLayout::Rgba, 8}, {PixelLayout::Grey, 16},     {PixelLayout::Rgba, 16}};
    for (const auto& [layout, depth] : layouts) {
        SCOPED_TRACE(static_cast<int>(layout) * 100 + depth);
        for (auto [w, h] : {std::pair{0u, 3u}, std::pair{3u, 0u}, std::pair{0u, 0u}}) {
            auto empty = make_picture(w, h, layout, depth, {});
            std::vector<std::uint8_t> grey(w);
            for (std::uint32_t y = 0; y < h; ++y) grey_row(empty, y, grey.data());
            for (bool invert : {false, true}) {
                auto bitmap = image_to_monochrome_rows(empty, invert);
                EXPECT_TRUE(bitmap.data.empty());
                EXPECT_EQ(bitmap.rows, h);
            }
            auto turned = rotate90_clockwise(empty);
            EXPECT_EQ(turned.width, h);
            EXPECT_EQ(turned.height, w);
            EXPECT_TRUE(turned.samples.empty());
        }
    }
}

TEST(Rotation, TurnsClockwiseSoTheTopRowBecomesTheRightmostColumn) {
    // 3 x 2 grey: a b c / d e f  ->  2 x 3: d a / e b / f c
    auto turned = rotate90_clockwise(make_picture(3, 2, PixelLayout::Grey, 8, {'a', 'b', 'c', 'd', 'e', 'f'}));
    EXPECT_EQ(turned.width, 2u);
    EXPECT_EQ(turned.height, 3u);
    EXPECT_EQ(std::string(turned.samples.begin(), turned.samples.end()), "daebfc");

    // Whole pixels move, whatever their size; a picture larger than one tile keeps every pixel.
    auto big = make_picture(70, 130, PixelLayout::Rgba, 8, {});
    big.samples.resize(70 * 130 * 4);
    for (std::size_t i = 0; i < big.samples.size(); ++i) big.samples[i] = static_cast<std::uint8_t>(i * 7 + i / 4);
    auto r = rotate90_clockwise(big);
    for (std::uint32_t y = 0; y < big.height; y += 13)
        for (std::uint32_t x = 0; x < big.width; x += 3)
            for (int c = 0; c < 4; ++c)
                ASSERT_EQ(r.samples[(x * r.width + (big.height - 1 - y)) * 4 + c],
                          big.samples[(y * big.width + x) * 4 + c]);
}

} // namespace
