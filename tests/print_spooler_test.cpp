#include <unistd.h>

#include <gtest/gtest.h>

#include "print/png_codec.h"
#include "print/printing.h"
#include "print/printing_cross_platform.h"
#include "print_test_support.h"

namespace {

using nlohmann::json;
using namespace quorix_lib;
using print_test::FakeSpooler;
using print_test::rgba_from_grey;

// 3 x 2: a dark left column on white.
protocol_printing::Picture sample() { return rgba_from_grey({{0, 255, 255}, {0, 255, 255}}); }

// What the spooler gets of a picture: 8-bit grey, black where a raw job prints a dot, white elsewhere.
std::vector<std::uint8_t> black_and_white(const std::vector<std::vector<std::uint8_t>>& rows) {
    std::vector<std::uint8_t> out;
    for (const auto& row : rows)
        for (auto g : row) out.push_back(g < 128 ? 0 : 255);
    return out;
}

json spooler_args(const std::string& printer = "office") {
    return json{{"printerName", printer}, {"imageBase64", print_test::data_url(sample())},
                {"labelWidthMm", 60},     {"labelHeightMm", 40},
                {"offsetXMm", 0.0},       {"offsetYMm", 0.0}};
}

Result<void> run_cross(const json& a) {
    args::Payload payload = a;
    return printing_cross_platform::print_raw_image_cross_platform(
        args::Reader("print_raw_image_cross_platform", payload));
}

Result<void> run_plain(const json& a) {
    args::Payload payload = a;
    return printing::print_raw_image(args::Reader("print_raw_image", payload));
}

// media: "<w>x<h>" in points; resolution: the queue's option for the dpi, when one is asked.
std::vector<std::string> lpr_args(const std::string& printer, const std::string& size, const std::string& file,
                                  const std::string& resolution = "") {
    std::vector<std::string> args{"-P", printer, "-o", "media=Custom." + size + "pt", "-o", "PageSize=Custom." + size};
    if (!resolution.empty()) args.insert(args.end(), {"-o", resolution});
    args.insert(args.end(),
                {"-o", "fit-to-page=false", "-o", "print-scaling=none", "-o", "orientation-requested=3", file});
    return args;
}

// The bit depth and colour type a PNG's header states.
std::pair<int, int> png_depth_and_colour(const std::string& png) {
    return {static_cast<std::uint8_t>(png.at(24)), static_cast<std::uint8_t>(png.at(25))};
}

// The types of a PNG's chunks, in order.
std::vector<std::string> chunk_types(const std::string& png) {
    std::vector<std::string> types;
    for (std::size_t at = 8; at + 12 <= png.size();) {
        std::uint32_t length = 0;
        for (int i = 0; i < 4; ++i) length = length << 8 | static_cast<std::uint8_t>(png[at + i]);
        types.push_back(png.substr(at + 4, 4));
        at += 12 + std::size_t{length};
    }
    return types;
}

protocol_printing::Picture decoded_job(const FakeSpooler& s, int call) {
    auto bytes = s.job("lpr", call);
    auto picture = protocol_printing::decode_png(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    EXPECT_TRUE(picture.ok());
    return picture.ok() ? picture.value() : protocol_printing::Picture{};
}

TEST(SpoolerPrinting, RunsLprWithTheMediaSizeAndAPngOfThePicture) {
    FakeSpooler spooler;
    ASSERT_TRUE(run_cross(spooler_args()).ok());
    ASSERT_EQ(spooler.calls("lpr"), 1);
    auto argv = spooler.args("lpr", 1);
    ASSERT_EQ(argv.size(), 13u);
    const std::string file = argv[12];
    EXPECT_EQ(argv, lpr_args("office", "170.08x113.39", file));
    // A file of its own: /tmp/label_designer_<pid>_<unique>.png, owner-only, gone afterwards.
    const std::string prefix = "/tmp/label_designer_" + std::to_string(::getpid()) + "_";
    EXPECT_EQ(file.rfind(prefix, 0), 0u) << file;
    EXPECT_EQ(file.substr(file.size() - 4), ".png");
    EXPECT_GT(file.size(), prefix.size() + 4);
    EXPECT_EQ(spooler.mode("lpr", 1), "600");
    EXPECT_FALSE(std::filesystem::exists(file));
    // One bit a pixel, grey: what the dots need, and an eighth of the bytes of an 8-bit picture.
    EXPECT_EQ(png_depth_and_colour(spooler.job("lpr", 1)), std::make_pair(1, 0));
    auto printed = decoded_job(spooler, 1);
    EXPECT_EQ(printed.width, 3u);
    EXPECT_EQ(printed.layout, protocol_printing::PixelLayout::Grey);
    EXPECT_TRUE(std::vector<std::uint8_t>(printed.samples.begin(), printed.samples.end()) ==
                black_and_white({{0, 255, 255}, {0, 255, 255}}));
}

// The print dialog sends the dots as a 1-bit picture already: the spooler gets that file as it came, its
// resolution stated (in place of any it had), and nothing else changed.
TEST(SpoolerPrinting, TheDialogsOneBitPictureGoesAsItCameWithItsResolution) {
    const std::vector<std::uint8_t> dots{0x80, 0x00, 0x40, 0x00}; // 9 x 2 dots: (0, 0) and (1, 1)
    auto plain = protocol_printing::encode_dots_png(dots, 2, 9, 2, 0).value();
    auto own_resolution = protocol_printing::encode_dots_png(dots, 2, 9, 2, 96).value();
    for (const auto& original : {plain, own_resolution}) {
        const std::string file(original.begin(), original.end());
        SCOPED_TRACE(testing::PrintToString(chunk_types(file)));
        FakeSpooler spooler;
        auto a = spooler_args();
        a["imageBase64"] = print_test::data_url_of_bytes(original);
        a["dpi"] = 300;
        ASSERT_TRUE(run_cross(a).ok());
        const std::string job = spooler.job("lpr", 1);
        EXPECT_EQ(chunk_types(job), (std::vector<std::string>{"IHDR", "pHYs", "IDAT", "IEND"}));
        EXPECT_EQ(print_test::png_resolution(job), (print_test::PngResolution{11812, 11812, true}));
        // Without its resolution, the job is the file that came (without the one it had).
        auto without = [](const std::string& png) {
            const auto at = png.find("pHYs");
            return at == std::string::npos ? png : png.substr(0, at - 4) + png.substr(at + 4 + 9 + 4);
        };
        EXPECT_TRUE(without(job) == without(file));
        auto printed = decoded_job(spooler, 1);
        EXPECT_TRUE(std::vector<std::uint8_t>(printed.samples.begin(), printed.samples.end()) ==
                    black_and_white(
                        {{0, 255, 255, 255, 255, 255, 255, 255, 255}, {255, 0, 255, 255, 255, 255, 255, 255, 255}}));
    }
}

// A label printer's driver dithers grey into hatching, so the spooler gets the raw job's dots: every level
// below 128 black, the rest white, transparency ignored as the raw jobs ignore it.
TEST(SpoolerPrinting, ThePictureIsTheRawJobsDotsInBlackAndWhite) {
    const std::vector<std::vector<std::uint8_t>> ramp{{0, 40, 127, 128, 200, 255}, {255, 128, 127, 0, 90, 160}};
    auto picture = rgba_from_grey(ramp);
    picture.samples[4 * 5 + 3] = 0; // a transparent white pixel stays white
    picture.samples[4 * 0 + 3] = 0; // and a transparent black one black
    FakeSpooler spooler;
    auto a = spooler_args();
    a["imageBase64"] = print_test::data_url(picture);
    ASSERT_TRUE(run_cross(a).ok());
    auto printed = decoded_job(spooler, 1);
    ASSERT_EQ(printed.layout, protocol_printing::PixelLayout::Grey);
    ASSERT_EQ(printed.bit_depth, 8);
    EXPECT_TRUE(std::vector<std::uint8_t>(printed.samples.begin(), printed.samples.end()) == black_and_white(ramp));
}

TEST(SpoolerPrinting, TurnsThePictureAndTheMediaOnlyWhenAsked) {
    struct Case {
        json rotate90; // null: key left out
        bool with_key;
        bool turned;
    };
    for (const auto& c :
         {Case{true, true, true}, Case{false, true, false}, Case{nullptr, true, false}, Case{nullptr, false, false}}) {
        FakeSpooler spooler;
        auto a = spooler_args();
        if (c.with_key) a["rotate90"] = c.rotate90;
        ASSERT_TRUE(run_cross(a).ok());
        auto argv = spooler.args("lpr", 1);
        EXPECT_EQ(argv[3], c.turned ? "media=Custom.113.39x170.08pt" : "media=Custom.170.08x113.39pt");
        EXPECT_EQ(argv[5], c.turned ? "PageSize=Custom.113.39x170.08" : "PageSize=Custom.170.08x113.39");
        auto printed = decoded_job(spooler, 1);
        EXPECT_EQ(printed.width, c.turned ? 2u : 3u);
        if (c.turned) {
            // The dark left column became the top row.
            EXPECT_TRUE(std::vector<std::uint8_t>(printed.samples.begin(), printed.samples.end()) ==
                        black_and_white({{0, 0}, {255, 255}, {255, 255}}));
        }
    }
    // print_raw_image never reads rotate90.
    FakeSpooler spooler;
    auto a = spooler_args();
    a["rotate90"] = true;
    ASSERT_TRUE(run_plain(a).ok());
    EXPECT_EQ(spooler.args("lpr", 1)[3], "media=Custom.170.08x113.39pt");
}

TEST(SpoolerPrinting, TheDpiBecomesThePicturesAndTheQueuesResolutionAndOffsetsTakeNoPart) {
    // The spooler's image filter sizes a picture by its resolution: without one it assumes 200 ppi and
    // splits a 203 dpi label over several pages. Pixels per metre are the dpi / 0.0254 rounded up, so that
    // a reader dropping the fraction of the dpi it reads back (as CUPS's image filter does) gets the dpi.
    // A queue with a driver is asked to print at the dpi as well, so that it does not resample the dots.
    struct Case {
        json dpi; // null: key left out
        bool with_key;
        std::optional<print_test::PngResolution> resolution;
        std::string option;
    };
    const std::vector<Case> cases{
        {203, true, print_test::PngResolution{7993, 7993, true}, "Resolution=203dpi"},
        {300, true, print_test::PngResolution{11812, 11812, true}, "Resolution=300dpi"},
        {600, true, print_test::PngResolution{23623, 23623, true}, "Resolution=600dpi"},
        {nullptr, true, std::nullopt, ""},
        {nullptr, false, std::nullopt, ""},
        {0, true, std::nullopt, ""}, // no resolution PNG could state, nor a queue print at
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dpi.dump());
        FakeSpooler spooler;
        auto a = spooler_args();
        if (c.with_key) a["dpi"] = c.dpi;
        ASSERT_TRUE(run_plain(a).ok());
        a["offsetXMm"] = 5;
        a["offsetYMm"] = -5;
        ASSERT_TRUE(run_cross(a).ok());
        for (int call : {1, 2}) {
            auto argv = spooler.args("lpr", call);
            EXPECT_EQ(argv, lpr_args("office", "170.08x113.39", argv.back(), c.option));
            EXPECT_EQ(print_test::png_resolution(spooler.job("lpr", call)), c.resolution);
            auto printed = decoded_job(spooler, call);
            EXPECT_TRUE(std::vector<std::uint8_t>(printed.samples.begin(), printed.samples.end()) ==
                        black_and_white({{0, 255, 255}, {0, 255, 255}}));
        }
    }
}

TEST(SpoolerPrinting, PrinterNamesReachLprAsOneArgument) {
    for (const std::string name : {"Front Desk", "it's \"quoted\"", "-P", "-o raw", "", "a;b|c$(x)"}) {
        FakeSpooler spooler;
        ASSERT_TRUE(run_cross(spooler_args(name)).ok()) << name;
        auto argv = spooler.args("lpr", 1);
        ASSERT_EQ(argv.size(), 13u) << name;
        EXPECT_EQ(argv[1], name);
    }
}

TEST(SpoolerPrinting, FailuresNameTheirCauseAndLeaveNoFile) {
    struct Case {
        const char* name;
        std::function<void(FakeSpooler&)> arrange;
        std::string expected;
        bool prefix_only;
    };
    const std::vector<Case> cases{
        {"queue refused", [](FakeSpooler& s) { s.answer("lpr", "", "lpr: The printer or class does not exist.\n", 1); },
         "Print failed: Print command failed: lpr: The printer or class does not exist.\n", false},
        {"scheduler stopped",
         [](FakeSpooler& s) {
             s.answer("lpr", "", "lpr: Error - The printer or class does not exist.\n", 1);
             s.answer("lpstat-r", "scheduler is not running\n");
         },
         "Print failed: Print command failed: the CUPS scheduler is not running", false},
        {"odd stderr", [](FakeSpooler& s) { s.answer("lpr", "ignored", "bad \xFF byte", 3); },
         "Print failed: Print command failed: bad \xEF\xBF\xBD byte", false},
        {"killed", [](FakeSpooler& s) { s.end_by_signal("lpr", 15); }, "Print failed: Print command failed: ", false},
        {"lpr missing", [](FakeSpooler& s) { s.remove_tool("lpr"); },
         "Print failed: Failed to execute print command: No such file or directory", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeSpooler spooler;
        c.arrange(spooler);
        auto before = print_test::files_with_prefix("/tmp", "label_designer_" + std::to_string(::getpid()) + "_");
        auto r = run_cross(spooler_args());
        ASSERT_FALSE(r.ok());
        if (c.prefix_only)
            EXPECT_EQ(r.error().rfind(c.expected, 0), 0u) << r.error();
        else
            EXPECT_EQ(r.error(), c.expected);
        auto after = print_test::files_with_prefix("/tmp", "label_designer_" + std::to_string(::getpid()) + "_");
        EXPECT_EQ(after, before);
    }
}

TEST(SpoolerPrinting, BadPicturesFailBeforeLprWithTheDecodingText) {
    const std::vector<std::pair<std::string, std::string>> cases{
        {"iVBORw0KGgo=", "Invalid base64 image data"},
        {"data:image/png;base64,", "Invalid base64 image data"},
        {"data:,aGVsbG8=", "Image Load Error: The image format could not be determined"},
        {"data:,aGVsbG8", "Base64 Decode Error: Invalid padding"},
    };
    for (const auto& [image, expected] : cases) {
        FakeSpooler spooler;
        auto a = spooler_args();
        a["imageBase64"] = image;
        auto r = run_cross(a);
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error(), expected);
        EXPECT_EQ(spooler.calls("lpr"), 0);
    }
}

TEST(SpoolerPrinting, ArgumentsAreReadInOrderBeforeAnythingRuns) {
    const std::string cmd = "print_raw_image_cross_platform";
    auto refusal = [&](const std::string& key, const std::string& detail) {
        return "invalid args `" + key + "` for command `" + cmd + "`: " + detail;
    };
    struct Case {
        std::function<void(json&)> change;
        std::string expected;
    };
    const std::vector<Case> cases{
        {[](json& a) { a.erase("offsetXMm"); },
         refusal("offsetXMm", "command " + cmd + " missing required key offsetXMm")},
        {[](json& a) { a["dpi"] = 2.5; }, refusal("dpi", "invalid type: floating point `2.5`, expected i32")},
        {[](json& a) { a["dpi"] = "300"; }, refusal("dpi", "invalid type: string \"300\", expected i32")},
        {[](json& a) { a["rotate90"] = 1; }, refusal("rotate90", "invalid type: integer `1`, expected a boolean")},
        {[](json& a) { a["printerName"] = nullptr; }, refusal("printerName", "invalid type: null, expected a string")},
        {[](json& a) {
             a.erase("labelHeightMm");
             a["imageBase64"] = 5;
         },
         refusal("imageBase64", "invalid type: integer `5`, expected a string")},
    };
    for (const auto& c : cases) {
        FakeSpooler spooler;
        auto a = spooler_args();
        c.change(a);
        auto r = run_cross(a);
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error(), c.expected);
        EXPECT_EQ(spooler.calls("lpr"), 0);
    }
    // Whole numbers are taken as millimetres too.
    FakeSpooler spooler;
    auto a = spooler_args();
    a["labelWidthMm"] = 50.8;
    a["labelHeightMm"] = 25.4;
    ASSERT_TRUE(run_cross(a).ok());
    EXPECT_EQ(spooler.args("lpr", 1)[3], "media=Custom.144.00x72.00pt");
}

} // namespace
