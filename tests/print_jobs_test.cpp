/*
 * Checks the TSPL, ZPL, EPL and CPCL jobs built from a picture and its settings. Small pictures
 * are compared byte for byte with literal expected jobs. Larger ones are read back with graphic_of
 * and unpacked with printed_dots, so that the comparison is between dots and not between
 * encodings. The rule behind all of them is that a grey below 128 prints: ZPL and CPCL write it as
 * a 1 bit in hex text, TSPL and EPL as a 0 bit in raw bytes.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "print/raster_jobs.h"
#include "print_test_support.h"

namespace {

using namespace quorix_lib::protocol_printing;
using print_test::make_picture;
using print_test::rgba_from_grey;

// Appends byte by byte, so a 0x00 stays in the string; a string built from a plain literal would
// end at it.
std::string raw(std::initializer_list<int> bytes) {
    std::string s;
    for (int b : bytes) s += static_cast<char>(b);
    return s;
}

// Only the size, the density, the bitmap header and the data vary between the expected TSPL jobs.
// The header must end in a comma, because the raw data follows it directly.
std::string tspl(const std::string& size, int density, const std::string& bitmap_head, const std::string& data) {
    return "SIZE " + size + "\r\nGAP 2 mm, 0 mm\r\nDIRECTION 1\r\nREFERENCE 0, 0\r\nSET TEAR ON\r\nCLS\r\nDENSITY " +
           std::to_string(density) + "\r\nSPEED 4\r\nBITMAP " + bitmap_head + data + "\r\nPRINT 1\r\n";
}

struct GoldenCase {
    const char* name;
    Picture picture;
    // The brace lists below fill this in the order dpi, print depth, label width, label height,
    // left offset and top offset, the last four in millimetres.
    JobSettings settings;
    std::string tspl, zpl, epl, cpcl;
};

// Escapes everything outside printable ASCII, so that a failed comparison of binary jobs gives a
// readable message. The loop variable is unsigned because a negative char would be widened and
// print as more than two hex digits.
std::string show(const std::string& job) {
    std::string s;
    for (unsigned char c : job) {
        if (c >= 32 && c < 127)
            s += static_cast<char>(c);
        else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            s += buf;
        }
    }
    return s;
}

// Millimetres become dots as mm / 25.4 * dpi, rounded: 60 mm at 203 dpi is 479.5, so 480, and the
// 2 mm gap in the EPL Q line is 16. Depths 7, 12 and 15 select low, medium and high; the unlisted
// 10 gives medium. A negative offset becomes 0 in all four languages, while a negative height
// becomes 0 only in ZPL and stays -80 in EPL and CPCL.
std::vector<GoldenCase> golden_cases() {
    // Nine pixels need two bytes per row, the second holding one pixel and seven padding bits. The
    // dark row packs to FF 80 and the row with only its last pixel dark to 00 80; TSPL and EPL
    // send the inverse, 00 7F and FF 7F.
    std::vector<std::uint8_t> nine_dark(9, 0), row2(8, 255);
    row2.push_back(0);
    return {
        {"black dot, 203 dpi, medium depth",
         rgba_from_grey({{0}}),
         {203, 12, 60, 40, 0, 0},
         tspl("60.00 mm,40.00 mm", 8, "0,0,1,1,0,", raw({0x7F})),
         "^XA\r\n^MD5\r\n^PW480\r\n^LL320\r\n^FO0,0\r\n^GFA,1,1,1,80^FS\r\n^PQ1\r\n^XZ",
         "N\r\nQ320,16\r\nD2\r\nGW0,0,1,1," + raw({0x7F}) + "\r\nP1\r\n",
         "! 0 200 200 320 1\r\nCONTRAST 2\r\nEG 1 1 0 0 80\r\nPRINT\r\n"},
        // One threshold: 127 prints a dot, 128 and 129 do not, in every language. ZPL and CPCL send the dot
        // as a 1 bit (80), TSPL and EPL send "no dot" as a 1 bit (7F), the padding included.
        {"thresholds 127/128/129, 300 dpi, low depth, 1 mm offsets",
         rgba_from_grey({{127, 128, 129}}),
         {300, 7, 60, 40, 1, 1},
         tspl("60.00 mm,40.00 mm", 3, "12,12,1,1,0,", raw({0x7F})),
         "^XA\r\n^MD0\r\n^PW709\r\n^LL472\r\n^FO12,12\r\n^GFA,1,1,1,80^FS\r\n^PQ1\r\n^XZ",
         "N\r\nQ472,24\r\nD1\r\nGW12,12,1,1," + raw({0x7F}) + "\r\nP1\r\n",
         "! 0 200 200 472 1\r\nCONTRAST 1\r\nEG 1 1 12 12 80\r\nPRINT\r\n"},
        {"width 9, 600 dpi, high depth, negative left offset",
         rgba_from_grey({nine_dark, row2}),
         {600, 15, 10, 5, -2, 0.5},
         tspl("10.00 mm,5.00 mm", 12, "0,12,2,2,0,", raw({0x00, 0x7F, 0xFF, 0x7F})),
         "^XA\r\n^MD8\r\n^PW236\r\n^LL118\r\n^FO0,12\r\n^GFA,4,4,2,FF800080^FS\r\n^PQ1\r\n^XZ",
         "N\r\nQ118,47\r\nD3\r\nGW0,12,2,2," + raw({0x00, 0x7F, 0xFF, 0x7F}) + "\r\nP1\r\n",
         "! 0 200 200 118 1\r\nCONTRAST 3\r\nEG 2 2 0 12 FF800080\r\nPRINT\r\n"},
        {"width 8 with a line-feed byte, unlisted depth, 101.6 mm",
         rgba_from_grey({{0, 0, 0, 0, 255, 0, 255, 0}}),
         {203, 10, 101.6, 25.4, 1, 0},
         tspl("101.60 mm,25.40 mm", 8, "8,0,1,1,0,", raw({0x0A})),
         "^XA\r\n^MD5\r\n^PW812\r\n^LL203\r\n^FO8,0\r\n^GFA,1,1,1,F5^FS\r\n^PQ1\r\n^XZ",
         "N\r\nQ203,16\r\nD2\r\nGW8,0,1,1," + raw({0x0A}) + "\r\nP1\r\n",
         "! 0 200 200 203 1\r\nCONTRAST 2\r\nEG 1 1 8 0 F5\r\nPRINT\r\n"},
        {"dpi 0 makes every dot count 0",
         rgba_from_grey({{255}}),
         {0, 12, 60, 40, 5, 5},
         tspl("60.00 mm,40.00 mm", 8, "0,0,1,1,0,", raw({0xFF})),
         "^XA\r\n^MD5\r\n^PW0\r\n^LL0\r\n^FO0,0\r\n^GFA,1,1,1,00^FS\r\n^PQ1\r\n^XZ",
         "N\r\nQ0,0\r\nD2\r\nGW0,0,1,1," + raw({0xFF}) + "\r\nP1\r\n",
         "! 0 200 200 0 1\r\nCONTRAST 2\r\nEG 1 1 0 0 00\r\nPRINT\r\n"},
        {"negative label height",
         rgba_from_grey({{255}}),
         {203, 12, 60, -10, 0, 0},
         tspl("60.00 mm,-10.00 mm", 8, "0,0,1,1,0,", raw({0xFF})),
         "^XA\r\n^MD5\r\n^PW480\r\n^LL0\r\n^FO0,0\r\n^GFA,1,1,1,00^FS\r\n^PQ1\r\n^XZ",
         "N\r\nQ-80,16\r\nD2\r\nGW0,0,1,1," + raw({0xFF}) + "\r\nP1\r\n",
         "! 0 200 200 -80 1\r\nCONTRAST 2\r\nEG 1 1 0 0 00\r\nPRINT\r\n"},
    };
}

TEST(RasterJobs, GoldenBytes) {
    for (const auto& c : golden_cases()) {
        SCOPED_TRACE(c.name);
        // Only the TSPL builder returns a result that can fail; the other three return the job
        // string itself.
        auto t = build_tspl_commands(c.picture, c.settings);
        ASSERT_TRUE(t.ok()) << t.error();
        EXPECT_EQ(show(t.value()), show(c.tspl));
        EXPECT_EQ(show(build_zpl_commands(c.picture, c.settings)), show(c.zpl));
        EXPECT_EQ(show(build_epl_commands(c.picture, c.settings)), show(c.epl));
        EXPECT_EQ(show(build_cpcl_commands(c.picture, c.settings)), show(c.cpcl));
    }
}

TEST(RasterJobs, EveryLanguagePrintsTheSameDotsForEveryGreyLevel) {
    // Grey 0 to 255 in one row, three times over, 768 + 3 pixels wide so the rows end in padding.
    std::vector<std::uint8_t> ramp;
    for (int i = 0; i < 771; ++i) ramp.push_back(static_cast<std::uint8_t>(i % 256));
    auto picture = rgba_from_grey({ramp, ramp});
    JobSettings s{203, 12, 60, 40, 0, 0};
    // One flag per pixel, row after row without padding, to match what printed_dots returns for
    // the picture's real width.
    std::vector<bool> expected;
    for (int y = 0; y < 2; ++y)
        for (auto g : ramp) expected.push_back(g < 128);
    const std::vector<std::pair<const char*, std::string>> jobs{{"tspl", build_tspl_commands(picture, s).value()},
                                                                {"zpl", build_zpl_commands(picture, s)},
                                                                {"epl", build_epl_commands(picture, s)},
                                                                {"cpcl", build_cpcl_commands(picture, s)}};
    for (const auto& [language, job] : jobs) {
        auto g = print_test::graphic_of(language, job);
        ASSERT_TRUE(g) << language;
        EXPECT_EQ(print_test::printed_dots(language, *g, picture.width), expected) << language;
        // 771 pixels take 97 bytes, or 776 bits, per row. Unpacking at 776 exposes the five
        // padding bits: index 775 is the last one of the first row, and 776 + 771 the first one of
        // the second row.
        auto padded = print_test::printed_dots(language, *g, 776);
        EXPECT_FALSE(padded[775] || padded[776 + 771]) << language << " prints a padding dot";
    }
}

TEST(RasterJobs, PaddingOfWideRowsMeansNoDotInEveryLanguage) {
    // 100 x 50 white: B = 13, 4 padding bits per row. TSPL and EPL mark light dots with 1, so their
    // padding is 1; ZPL and CPCL mark dark dots, so theirs is 0. No language prints a stripe.
    std::vector<std::vector<std::uint8_t>> white(50, std::vector<std::uint8_t>(100, 255));
    auto picture = rgba_from_grey(white);
    JobSettings s{203, 12, 60, 40, 0, 0};
    for (const char* language : {"tspl", "epl"}) {
        auto job =
            std::string(language) == "tspl" ? build_tspl_commands(picture, s).value() : build_epl_commands(picture, s);
        auto g = print_test::graphic_of(language, job);
        ASSERT_TRUE(g);
        EXPECT_EQ(g->bytes_per_row, 13u);
        EXPECT_EQ(g->rows, 50u);
        // 13 bytes times 50 rows is 650. Comparing whole bytes covers the padding bits as well as
        // the pixels.
        EXPECT_EQ(g->data, std::vector<std::uint8_t>(650, 0xFF)) << language;
    }
    auto zpl = build_zpl_commands(picture, s);
    // Hex text takes two digits per byte, so 650 bytes become 1300 zeros, while the counts in the
    // header still give bytes.
    EXPECT_NE(zpl.find("^GFA,650,650,13," + std::string(1300, '0') + "^FS\r\n"), std::string::npos);
    auto cpcl = build_cpcl_commands(picture, s);
    EXPECT_NE(cpcl.find("\r\nEG 13 50 0 0 " + std::string(1300, '0') + "\r\n"), std::string::npos);
}

// A ZPL graphic field holds at most 99,999 bytes (its three counts are documented as 1 to 99,999, and a
// printer sets a larger one to that limit): a large label goes out in bands of whole rows, each placed with
// ^FO below the one before, and reads back as the picture dot for dot.
TEST(RasterJobs, ZplBandsEveryGraphicFieldWithinTheDocumentedRange) {
    struct Case {
        double width_mm, height_mm;
        std::int32_t dpi;
        std::size_t fields; // 0: more than one, any number
    };
    const std::vector<Case> cases{
        {100, 150, 203, 0},
        {100, 150, 300, 0},
        {100, 150, 600, 0},
        {60, 30, 600, 0},
        // 60 x 30 mm at 203 dpi is 479 x 239 pixels, 14,340 bytes: one field, as ever.
        {60, 30, 203, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width_mm) + " x " + std::to_string(c.height_mm) + " mm at " +
                     std::to_string(c.dpi));
        // At 203 dpi, 100 x 150 mm is 799 x 1199 pixels. That makes 100 bytes per row and 119,900
        // bytes in all, too many for one field, so even the lowest resolution needs bands at this
        // size.
        const auto w = static_cast<std::uint32_t>(std::lround(c.width_mm / 25.4 * c.dpi));
        const auto h = static_cast<std::uint32_t>(std::lround(c.height_mm / 25.4 * c.dpi));
        // A pattern that differs in every row and column, so that a band out of place or a row lost shows.
        std::vector<std::uint8_t> grey(std::size_t{w} * h);
        std::vector<bool> expected(grey.size());
        // A fixed seed gives the same picture on every run. The unsigned arithmetic wraps by
        // definition, and the grey comes from bits 16 to 23 because the low bits of such a
        // generator repeat quickly.
        std::uint32_t seed = 12345;
        for (std::size_t i = 0; i < grey.size(); ++i) {
            seed = seed * 1103515245u + 12345u;
            grey[i] = static_cast<std::uint8_t>(seed >> 16);
            // Has to be worked out here, since the grey buffer is moved into the picture right
            // after the loop.
            expected[i] = grey[i] < 128;
        }
        auto picture = make_picture(w, h, PixelLayout::Grey, 8, std::move(grey));
        JobSettings s{c.dpi, 12, c.width_mm, c.height_mm, 1, 2};
        const auto job = build_zpl_commands(picture, s);

        std::size_t fields = 0, bytes = 0;
        // The graphic data is hex digits, so a caret cannot occur inside it and each match is a
        // real field.
        for (auto at = job.find("^GFA,"); at != std::string::npos; at = job.find("^GFA,", at + 1)) {
            long counts[3];
            // Skips the five characters of "^GFA,". The loop then reads the three counts, each
            // ended by a comma: the total bytes twice, then the bytes per row.
            std::size_t pos = at + 5;
            for (long& n : counts) {
                auto comma = job.find(',', pos);
                n = std::stol(job.substr(pos, comma - pos));
                pos = comma + 1;
            }
            EXPECT_TRUE(counts[0] >= 1 && counts[0] <= 99999 && counts[1] == counts[0]) << counts[0];
            EXPECT_EQ(counts[2], static_cast<long>((w + 7) / 8));
            bytes += static_cast<std::size_t>(counts[0]);
            ++fields;
        }
        // The fields together must carry exactly the bytes of the picture, so a row that is
        // dropped or sent twice shows up here even before the dots are compared.
        EXPECT_EQ(bytes, std::size_t{(w + 7) / 8} * h);
        if (c.fields == 0)
            EXPECT_GT(fields, 1u);
        else
            EXPECT_EQ(fields, c.fields);

        auto g = print_test::graphic_of("zpl", job);
        ASSERT_TRUE(g);
        // The position read back is that of the whole graphic: at 203 dpi the 1 mm and 2 mm
        // offsets give 8 and 16 dots.
        EXPECT_EQ(g->x, std::lround(1 / 25.4 * c.dpi));
        EXPECT_EQ(g->y, std::lround(2 / 25.4 * c.dpi));
        // The rows of all bands must add up to the picture height before the dots can be compared.
        ASSERT_EQ(g->rows, h);
        EXPECT_TRUE(print_test::printed_dots("zpl", *g, w) == expected);
    }
}

// TSPL refuses a picture when either side is zero. The other three still build a complete job
// around an empty graphic, checked here for zero width: EPL and CPCL keep the 5 rows in their
// header, while ZPL writes all three counts as 0.
TEST(RasterJobs, PictureWithoutPixels) {
    JobSettings s{203, 12, 60, 40, 0, 0};
    for (auto picture : {make_picture(0, 5, PixelLayout::Rgba, 8, {}), make_picture(4, 0, PixelLayout::Rgba, 8, {})}) {
        auto t = build_tspl_commands(picture, s);
        ASSERT_FALSE(t.ok());
        EXPECT_EQ(t.error(), "Invalid image size");
    }
    auto empty = make_picture(0, 5, PixelLayout::Rgba, 8, {});
    EXPECT_NE(build_zpl_commands(empty, s).find("^GFA,0,0,0,^FS\r\n^PQ1"), std::string::npos);
    EXPECT_NE(build_epl_commands(empty, s).find("GW0,0,0,5,\r\nP1\r\n"), std::string::npos);
    EXPECT_NE(build_cpcl_commands(empty, s).find("EG 0 5 0 0 \r\nPRINT\r\n"), std::string::npos);
}

} // namespace
