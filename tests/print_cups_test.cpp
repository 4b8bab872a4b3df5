// Against a private cupsd (scripts/cups-test-server.sh, started by the CTest fixture): each job is read back
// from the queue's capture folder exactly as a printer behind the queue would receive it.

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

#include <unistd.h>

#include <gtest/gtest.h>

#include "print/label_image.h"
#include "print/png_codec.h"
#include "print/printers.h"
#include "print/printing_cups.h"
#include "print/protocol_printing.h"
#include "print/queue_details.h"
#include "print/raster_jobs.h"
#include "print/units.h"
#include "print_test_support.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using namespace quorix_lib;
using namespace quorix_lib::protocol_printing;

class CupsQueue : public testing::Test {
  protected:
    void SetUp() override {
        const char* dir = std::getenv("QUORIX_CUPS_TEST_DIR");
        if (!dir) GTEST_SKIP() << "QUORIX_CUPS_TEST_DIR is not set (run through ctest)";
        server_ = dir;
        client_.emplace(server_);
    }

    // A queue of this test process's own (the pid keeps repeated runs apart), raw unless a driver is named;
    // its jobs land in out/NAME.
    std::string add_queue(const std::string& base, const std::string& model = "raw", const std::string& option = "") {
        const std::string name = base + "_" + std::to_string(::getpid());
        std::string cmd = "'" + std::string(QUORIX_CUPS_SCRIPT) + "' add-queue '" + server_.string() + "' '" + name +
                          "' '" + model + "'" + (option.empty() ? "" : " '" + option + "'");
        EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
        return name;
    }

    // The captured jobs of a queue in job order, once `count` of them have landed. A driver queue's filters
    // take seconds on a busy machine; the bound is for a job that never comes.
    std::vector<std::string> jobs(const std::string& queue, std::size_t count) {
        const fs::path out = server_ / "out" / queue;
        for (const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
             std::chrono::steady_clock::now() < end;) {
            std::vector<std::pair<int, fs::path>> found;
            for (const auto& e : fs::directory_iterator(out))
                if (e.path().extension() == ".prn") found.emplace_back(std::stoi(e.path().stem().string()), e.path());
            if (found.size() >= count) {
                std::sort(found.begin(), found.end());
                std::vector<std::string> bytes;
                for (const auto& f : found) bytes.push_back(print_test::read_file(f.second));
                return bytes;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ADD_FAILURE() << "fewer than " << count << " jobs arrived at " << queue;
        return {};
    }

    std::string options_of_first_job(const std::string& queue) {
        for (const auto& e : fs::directory_iterator(server_ / "out" / queue))
            if (e.path().extension() == ".options") return print_test::read_file(e.path());
        return "";
    }

    fs::path server_;
    std::optional<print_test::PrivateCupsClient> client_;
};

// A label picture for 60 x 40 mm at 203 dpi, one column short so every row has a padding bit: a frame,
// bars like a barcode, and a grey ramp across the threshold.
Picture label_picture() {
    const std::uint32_t w = 479, h = 320;
    std::vector<std::vector<std::uint8_t>> rows(h, std::vector<std::uint8_t>(w, 255));
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) {
            if (x < 4 || y < 4 || x >= w - 4 || y >= h - 4)
                rows[y][x] = 0;
            else if (y > 40 && y < 140 && ((x / 3) % 5 < 2))
                rows[y][x] = 0;
            else if (y > 200 && y < 300)
                rows[y][x] = static_cast<std::uint8_t>(x * 255 / w);
        }
    return print_test::rgba_from_grey(rows);
}

// The dots every language's job prints for the picture: where the grey level is below 128.
std::vector<bool> expected_dots(const Picture& p) {
    std::vector<bool> dark;
    std::vector<std::uint8_t> grey(p.width);
    for (std::uint32_t y = 0; y < p.height; ++y) {
        grey_row(p, y, grey.data());
        for (auto g : grey) dark.push_back(g < 128);
    }
    return dark;
}

json payload(const std::string& queue, const std::string& protocol, const Picture& picture) {
    return json{{"printerName", queue}, {"imageData", print_test::data_url(picture)},
                {"width", 60},          {"height", 40},
                {"offsetX", 1},         {"offsetY", 0.5},
                {"copies", 1},          {"dpi", 203},
                {"protocol", protocol}, {"printDepth", 12}};
}

Result<void> print(const json& p) {
    args::Payload call = json{{"payload", p}};
    return print_label_protocol(args::Reader("print_label_protocol", call));
}

TEST_F(CupsQueue, EachLanguageArrivesByteForByteAndDecodesToThePicture) {
    const auto picture = label_picture();
    const JobSettings settings{203, 12, 60, 40, 1, 0.5};
    for (const std::string language : {"tspl", "zpl", "epl", "cpcl"}) {
        SCOPED_TRACE(language);
        auto queue = add_queue("lang_" + language);
        auto sent = print(payload(queue, language, picture));
        ASSERT_TRUE(sent.ok()) << sent.error();
        auto got = jobs(queue, 1);
        ASSERT_EQ(got.size(), 1u);
        std::string expected = language == "tspl"  ? build_tspl_commands(picture, settings).value()
                               : language == "zpl" ? build_zpl_commands(picture, settings)
                               : language == "epl" ? build_epl_commands(picture, settings)
                                                   : build_cpcl_commands(picture, settings);
        EXPECT_TRUE(got[0] == expected) << "the queue changed the job";
        auto g = print_test::graphic_of(language, got[0]);
        ASSERT_TRUE(g);
        EXPECT_EQ(g->x, 8);
        EXPECT_EQ(g->y, 4);
        EXPECT_EQ(g->rows, 320u);
        EXPECT_EQ(g->bytes_per_row, 60u);
        EXPECT_TRUE(print_test::printed_dots(language, *g, picture.width) == expected_dots(picture));
        // The padding dot beyond the right edge never prints.
        auto padded = print_test::printed_dots(language, *g, 480);
        for (std::size_t y = 0; y < g->rows; ++y) ASSERT_FALSE(padded[y * 480 + 479]) << "row " << y;
    }
}

TEST_F(CupsQueue, CopiesAreSeparateJobs) {
    auto queue = add_queue("copies");
    auto p = payload(queue, "ZPL", print_test::rgba_from_grey({{0, 255}}));
    p["copies"] = 3;
    ASSERT_TRUE(print(p).ok());
    auto got = jobs(queue, 3);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0], got[2]);
    EXPECT_EQ(got[0].substr(got[0].size() - 3), "^XZ");
}

TEST_F(CupsQueue, PicturePrintingSendsThePngAtLabelSize) {
    auto queue = add_queue("picture");
    auto picture = print_test::rgba_from_grey({{0, 255, 255}, {0, 255, 255}});
    auto p = payload(queue, "windows_printing", picture);
    p["rotate90"] = true;
    ASSERT_TRUE(print(p).ok());
    auto got = jobs(queue, 1);
    ASSERT_EQ(got.size(), 1u);
    auto back = decode_png(std::vector<std::uint8_t>(got[0].begin(), got[0].end()));
    ASSERT_TRUE(back.ok()) << back.error();
    // The turned dots in black and white, as grey samples.
    EXPECT_EQ(back.value().layout, PixelLayout::Grey);
    EXPECT_TRUE(std::vector<std::uint8_t>(back.value().samples.begin(), back.value().samples.end()) ==
                (std::vector<std::uint8_t>{0, 0, 255, 255, 255, 255}));
    auto options = options_of_first_job(queue);
    EXPECT_NE(options.find("media=Custom.113.39x170.08pt"), std::string::npos) << options;
    EXPECT_NE(options.find("orientation-requested=3"), std::string::npos) << options;
    EXPECT_NE(options.find("nofit-to-page"), std::string::npos) << options;
}

// CUPS's own ZPL label printer driver (sample.drv), its image filter and rastertolabel: what a stock label
// printer queue does with a picture job. The printer gets one stored graphic, one page, per label.
TEST_F(CupsQueue, SystemPrintingPutsEachLabelOnOnePageOfAStockLabelPrinterQueue) {
    struct Case {
        const char* name;
        double width_mm, height_mm;
        std::int32_t dpi;
        bool turned;
    };
    const std::vector<Case> cases{{"60 x 40 mm at 203 dpi", 60, 40, 203, false},
                                  {"60 x 40 mm at 300 dpi", 60, 40, 300, false},
                                  {"100 x 150 mm turned, 203 dpi", 100, 150, 203, true}};
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.name);
        const std::string resolution = std::to_string(c.dpi) + "dpi";
        auto queue =
            add_queue("zebra_zpl_" + std::to_string(i), "drv:///sample.drv/zebra.ppd", "Resolution=" + resolution);
        // The picture the print dialog renders: the canvas size (96 per inch) times dpi / 96, fractions
        // dropped; a frame round it and a block in its top left corner.
        const auto w = static_cast<std::uint32_t>(c.width_mm * 3.779528 * c.dpi / 96.0);
        const auto h = static_cast<std::uint32_t>(c.height_mm * 3.779528 * c.dpi / 96.0);
        const std::uint32_t frame = c.dpi / 40;
        std::vector<std::vector<std::uint8_t>> rows(h, std::vector<std::uint8_t>(w, 255));
        for (std::uint32_t y = 0; y < h; ++y)
            for (std::uint32_t x = 0; x < w; ++x)
                if (x < frame || y < frame || x >= w - frame || y >= h - frame || (x < w / 5 && y < h / 5))
                    rows[y][x] = 0;
        json p = payload(queue, "windows_printing", print_test::rgba_from_grey(rows));
        p["width"] = c.width_mm;
        p["height"] = c.height_mm;
        p["dpi"] = c.dpi;
        p["rotate90"] = c.turned;
        auto sent = print(p);
        ASSERT_TRUE(sent.ok()) << sent.error();
        auto got = jobs(queue, 1);
        ASSERT_EQ(got.size(), 1u);
        auto pages = print_test::zpl_stored_graphics(got[0]);
        ASSERT_EQ(pages.size(), 1u) << "one label, one page";

        // The page is the label's picture at the queue's resolution (CUPS's image filter may lose a row or a
        // column to rounding), and the whole frame is on it.
        const long dots_w = c.turned ? h : w, dots_h = c.turned ? w : h;
        const auto& page = pages[0];
        const auto pw = got[0].find("^PW");
        ASSERT_NE(pw, std::string::npos);
        const long width = std::stol(got[0].substr(pw + 3));
        EXPECT_NEAR(width, dots_w, 1);
        EXPECT_NEAR(static_cast<long>(page.rows), dots_h, 1);
        ASSERT_GE(static_cast<long>(page.bytes_per_row * 8), width);
        auto dot = [&](long x, long y) { return (page.data[y * page.bytes_per_row + x / 8] & (0x80 >> (x % 8))) != 0; };
        auto dark_share = [&](bool along_row, long at, long from, long to) {
            long n = 0;
            for (long i = from; i < to; ++i) n += along_row ? dot(i, at) : dot(at, i);
            return static_cast<double>(n) / static_cast<double>(to - from);
        };
        const long rows_n = static_cast<long>(page.rows), inset = 2; // the filter may shift a dot
        for (long edge : {inset, rows_n - 1 - inset})
            EXPECT_GT(dark_share(true, edge, 0, width), 0.95) << "row " << edge;
        for (long edge : {inset, width - 1 - inset})
            EXPECT_GT(dark_share(false, edge, 0, rows_n), 0.95) << "column " << edge;
        // The block stays in its corner: top left, or top right once the label is turned clockwise.
        const long bx = c.turned ? width - width / 10 : width / 10, by = rows_n / 10;
        EXPECT_TRUE(dot(bx, by));
        EXPECT_FALSE(dot(c.turned ? width / 10 : width - width / 10, by));
        EXPECT_NE(options_of_first_job(queue).find("print-scaling=none"), std::string::npos);
    }
}

// A label printer's driver dithers grey into hatching; the spooler gets the raw job's dots instead, so the
// label comes out of the stock ZPL driver as the raw ZPL job prints it.
TEST_F(CupsQueue, SystemPrintingGivesTheDriverTheDotsOfTheRawJob) {
    // 60 x 30 mm at 203 dpi: rings with soft edges, every grey level from black to white on the way.
    const std::uint32_t w = 480, h = 240;
    std::vector<std::vector<std::uint8_t>> rows(h, std::vector<std::uint8_t>(w, 255));
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) {
            const double r = std::hypot(static_cast<double>(x) - 240, static_cast<double>(y) - 120);
            rows[y][x] = static_cast<std::uint8_t>(std::lround(127.5 + 127.5 * std::cos(r / 2.5)));
        }
    const auto picture = print_test::rgba_from_grey(rows);
    const auto expected = expected_dots(picture);

    auto queue = add_queue("zebra_dots", "drv:///sample.drv/zebra.ppd", "Resolution=203dpi");
    json p = payload(queue, "windows_printing", picture);
    p["width"] = 60;
    p["height"] = 30;
    ASSERT_TRUE(print(p).ok());
    auto got = jobs(queue, 1);
    ASSERT_EQ(got.size(), 1u);
    auto pages = print_test::zpl_stored_graphics(got[0]);
    ASSERT_EQ(pages.size(), 1u);
    const auto& page = pages[0];
    auto dot = [&](long x, long y) {
        return x >= 0 && y >= 0 && y < static_cast<long>(page.rows) && x < static_cast<long>(page.bytes_per_row * 8) &&
               (page.data[y * page.bytes_per_row + x / 8] & (0x80 >> (x % 8))) != 0;
    };
    // The image filter may place the page a dot off; the best of those places counts.
    long best = static_cast<long>(w * h);
    for (long dy = -1; dy <= 1; ++dy)
        for (long dx = -1; dx <= 1; ++dx) {
            long differ = 0;
            for (long y = 2; y < static_cast<long>(h) - 2; ++y)
                for (long x = 2; x < static_cast<long>(w) - 2; ++x)
                    differ += dot(x + dx, y + dy) != expected[y * w + x];
            best = std::min(best, differ);
        }
    EXPECT_LT(static_cast<double>(best) / (w * h), 0.002) << best << " dots differ";
}

// The spooler gets the print dialog's 1-bit picture of the dots as it came (or, turned, the turned dots
// encoded as one); before, it got an 8-bit grey picture of the same dots. CUPS's stock ZPL label driver
// prints the same dots from either, byte for byte.
TEST_F(CupsQueue, TheOneBitPictureGivesTheDriverTheDotsOfTheEightBitOne) {
    struct Case {
        const char* name;
        double width_mm, height_mm;
        std::int32_t dpi;
        bool turned;
    };
    const std::vector<Case> cases{{"60 x 30 mm at 203 dpi", 60, 30, 203, false},
                                  {"60 x 40 mm at 300 dpi", 60, 40, 300, false},
                                  {"40 x 60 mm turned, 203 dpi", 40, 60, 203, true}};
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.name);
        auto queue = add_queue("zebra_bits_" + std::to_string(i), "drv:///sample.drv/zebra.ppd",
                               "Resolution=" + std::to_string(c.dpi) + "dpi");
        // Rings with soft edges, every grey level on the way, as dots: what the print dialog sends.
        const auto w = static_cast<std::uint32_t>(units::Length::mm(c.width_mm).dots(c.dpi));
        const auto h = static_cast<std::uint32_t>(units::Length::mm(c.height_mm).dots(c.dpi));
        std::vector<std::vector<std::uint8_t>> rows(h, std::vector<std::uint8_t>(w, 255));
        for (std::uint32_t y = 0; y < h; ++y)
            for (std::uint32_t x = 0; x < w; ++x) {
                const double r = std::hypot(static_cast<double>(x) - w / 3.0, static_cast<double>(y) - h / 3.0);
                rows[y][x] = static_cast<std::uint8_t>(std::lround(127.5 + 127.5 * std::cos(r / 2.5)));
            }
        const LabelDots dots = label_dots(print_test::rgba_from_grey(rows));
        const auto one_bit = encode_dots_png(dots.bits.data, dots.bits.bytes_per_row, dots.width, h, 0).value();

        json p = payload(queue, "windows_printing", print_test::rgba_from_grey({{0}}));
        p["imageData"] = print_test::data_url_of_bytes(one_bit);
        p["width"] = c.width_mm;
        p["height"] = c.height_mm;
        p["dpi"] = c.dpi;
        p["rotate90"] = c.turned;
        ASSERT_TRUE(print(p).ok());
        const LabelDots sent = c.turned ? rotate90_clockwise(dots) : dots;
        printing_cups::SpoolerPicture eight_bit{encode_png(black_and_white_picture(sent).value(), c.dpi).value(),
                                                c.turned ? c.height_mm : c.width_mm,
                                                c.turned ? c.width_mm : c.height_mm, c.dpi};
        ASSERT_TRUE(printing_cups::print_png_with_lpr(queue, eight_bit).ok());

        auto got = jobs(queue, 2);
        ASSERT_EQ(got.size(), 2u);
        auto now = print_test::zpl_stored_graphics(got[0]), before = print_test::zpl_stored_graphics(got[1]);
        ASSERT_EQ(now.size(), 1u);
        ASSERT_EQ(before.size(), 1u);
        EXPECT_EQ(now[0].rows, before[0].rows);
        EXPECT_EQ(now[0].bytes_per_row, before[0].bytes_per_row);
        EXPECT_TRUE(now[0].data == before[0].data) << "the printed dots differ";
        // And they are the label's dots, not a blank page.
        EXPECT_NEAR(static_cast<double>(now[0].rows), static_cast<double>(sent.bits.rows), 1);
        EXPECT_NE(std::count(now[0].data.begin(), now[0].data.end(), 0), static_cast<long>(now[0].data.size()));
    }
}

// What a queue reports of itself: a raw queue nothing; CUPS's stock label drivers their resolutions (the one
// the queue was set to as its own) and their smallest page of a size of the printer's choosing, 0.5 inch.
TEST_F(CupsQueue, AQueueReportsItsResolutionsAndItsSmallestPage) {
    struct Case {
        const char* name;
        std::string model, option;
        std::vector<std::int32_t> resolutions;
        std::optional<std::int32_t> own;
        bool smallest_page;
    };
    const std::vector<Case> cases{
        {"raw", "raw", "", {}, {}, false},
        {"zpl_300", "drv:///sample.drv/zebra.ppd", "Resolution=300dpi", {203, 300, 600}, 300, true},
        {"cpcl", "drv:///sample.drv/zebracpl.ppd", "", {203}, 203, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto queue = add_queue(std::string("details_") + c.name, c.model, c.option);
        auto details = queue_details::describe_print_queue(queue);
        ASSERT_TRUE(details.ok()) << details.error();
        EXPECT_EQ(details.value().resolutions, c.resolutions);
        EXPECT_EQ(details.value().default_resolution, c.own);
        ASSERT_EQ(details.value().smallest_page.has_value(), c.smallest_page);
        if (c.smallest_page) {
            EXPECT_DOUBLE_EQ(details.value().smallest_page->width_mm, 12.7);
            EXPECT_DOUBLE_EQ(details.value().smallest_page->height_mm, 12.7);
        }
    }
    // A queue that does not exist, and no name, which CUPS would take for the default queue.
    for (const auto& [name, error] : std::vector<std::pair<std::string, std::string>>{
             {"no_such_queue", "The printer or class does not exist."}, {"", "No printer was named"}}) {
        SCOPED_TRACE(name);
        auto missing = queue_details::describe_print_queue(name);
        ASSERT_FALSE(missing.ok());
        EXPECT_EQ(missing.error(), error);
    }
    print_test::ScopedEnv gone("CUPS_SERVER", (server_ / "run" / "no-such.sock").string());
    auto stopped = queue_details::describe_print_queue("quorix_default");
    ASSERT_FALSE(stopped.ok());
    EXPECT_EQ(stopped.error(), "the CUPS scheduler is not running");
}

TEST_F(CupsQueue, AQueueNameWithALeadingDashIsAName) {
    auto queue = add_queue("-dash");
    ASSERT_TRUE(print(payload(queue, "EPL", print_test::rgba_from_grey({{0}}))).ok());
    auto got = jobs(queue, 1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].rfind("N\r\nQ320,16\r\n", 0), 0u);
}

TEST_F(CupsQueue, UnknownQueuesAreRefusedWithTheToolsMessage) {
    auto picture = print_test::rgba_from_grey({{0}});
    for (const std::string name : {"no_such_queue", "Front Desk", "it's \"quoted\""}) {
        SCOPED_TRACE(name);
        auto raw = print(payload(name, "TSPL", picture));
        ASSERT_FALSE(raw.ok());
        EXPECT_EQ(raw.error().rfind("Print command failed: lp: ", 0), 0u) << raw.error();
        EXPECT_EQ(raw.error().back(), '\n');
        auto spooled = print(payload(name, "windows_printing", picture));
        ASSERT_FALSE(spooled.ok());
        EXPECT_EQ(spooled.error().rfind("Print failed: Print command failed: lpr: ", 0), 0u) << spooled.error();
    }
}

TEST_F(CupsQueue, DiscoveryListsTheQueuesAndTheDefault) {
    auto queue = add_queue("Zebra_ZD421");
    auto names = printers::list_printers();
    ASSERT_TRUE(names.ok()) << names.error();
    EXPECT_NE(std::find(names.value().begin(), names.value().end(), queue), names.value().end());
    auto details = printers::get_printer_details_command();
    ASSERT_TRUE(details.ok());
    for (const auto& p : details.value()) {
        EXPECT_EQ(p.is_default, p.name == "quorix_default") << p.name;
        if (p.name == queue) {
            EXPECT_EQ(p.printer_type, "receipt");
        }
    }
    auto label = printers::filter_printers("label");
    ASSERT_TRUE(label.ok());
    EXPECT_NE(std::find(label.value().begin(), label.value().end(), queue), label.value().end());
}

// The user's own choice of default printer holds, read as `lpstat -d` reads it: LPDEST, then PRINTER, then the
// user's lpoptions, then the one in the tools' configuration folder (where the root user's `lpoptions -d`
// writes), and only then the server's default.
TEST_F(CupsQueue, DiscoveryKeepsTheUsersOwnDefault) {
    const auto first = add_queue("own_first"), second = add_queue("own_second");
    struct Case {
        const char* name;
        std::string home_default, config_default;
        std::optional<std::string> printer, lpdest;
        std::string expected;
    };
    const std::vector<Case> cases{
        {"nothing of the user's: the server's default", "", "", {}, {}, "quorix_default"},
        {"the configuration folder's lpoptions", "", first, {}, {}, first},
        {"the home's lpoptions before the configuration folder's", second, first, {}, {}, second},
        {"PRINTER before lpoptions", first, first, second, {}, second},
        {"LPDEST before PRINTER", "", "", first, second, second},
    };
    auto lpoptions = [](const fs::path& file, const std::string& queue) {
        fs::create_directories(file.parent_path());
        if (queue.empty())
            fs::remove(file);
        else
            print_test::write_file(file, "Default " + queue + "\n");
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        lpoptions(client_->home() / ".cups" / "lpoptions", c.home_default);
        lpoptions(client_->server_root() / "lpoptions", c.config_default);
        print_test::ScopedEnv printer("PRINTER", c.printer), lpdest("LPDEST", c.lpdest);
        auto details = printers::get_printer_details_command();
        ASSERT_TRUE(details.ok()) << details.error();
        std::vector<std::string> defaults;
        for (const auto& p : details.value())
            if (p.is_default) defaults.push_back(p.name);
        EXPECT_EQ(defaults, std::vector<std::string>{c.expected});
    }
}

TEST_F(CupsQueue, DiscoveryAndPrintingSayWhenTheSchedulerIsNotRunning) {
    auto queue = add_queue("stopped");
    print_test::ScopedEnv gone("CUPS_SERVER", (server_ / "run" / "no-such.sock").string());
    testing::internal::CaptureStderr();
    auto names = printers::list_printers();
    auto err = testing::internal::GetCapturedStderr();
    ASSERT_FALSE(names.ok());
    EXPECT_EQ(names.error(), "Failed to get printers on Linux: the CUPS scheduler is not running");
    EXPECT_EQ(err, names.error() + "\n");
    // lp and lpr themselves would say "The printer or class does not exist."
    const auto picture = print_test::rgba_from_grey({{0}});
    const std::vector<std::pair<std::string, std::string>> cases{
        {"ZPL", "Print command failed: the CUPS scheduler is not running"},
        {"windows_printing", "Print failed: Print command failed: the CUPS scheduler is not running"},
        {"PDF", "Print failed: Print command failed: the CUPS scheduler is not running"},
    };
    for (const auto& [protocol, expected] : cases) {
        auto r = print(payload(queue, protocol, picture));
        ASSERT_FALSE(r.ok()) << protocol;
        EXPECT_EQ(r.error(), expected);
    }
}

} // namespace
