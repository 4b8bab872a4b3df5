// Label picture -> printer job, as print_label_protocol makes it from the print dialog's data URL, timed
// against decoding the PNG alone and against ImageMagick's 1-bit conversion of the same file, for two label
// sizes; then the same label as the print dialog sends it now, a 1-bit PNG of its dots, beside the RGBA
// picture it sent before: the data URL's size, and its decoding into dots and into a ZPL job; and the file the
// spooler gets of it, the 1-bit picture as it came (with its resolution) beside the dots encoded again and
// the 8-bit grey picture sent before. Prints a table of medians, then how long PNGs whose headers declare
// huge pictures take to refuse.
//
//   quorix_print_bench [runs]      (ImageMagick's `convert` must be on PATH; it also draws the pictures)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/resource.h>

#include "common/base64.h"
#include "print/label_image.h"
#include "print/png_codec.h"
#include "print/printing_cups.h"
#include "print/process.h"
#include "print/raster_jobs.h"
#include "print/units.h"

namespace {

namespace fs = std::filesystem;
using namespace quorix_lib;
using namespace quorix_lib::protocol_printing;
using Clock = std::chrono::steady_clock;

struct Label {
    const char* name;
    double width_mm, height_mm;
    int dpi;
};

std::string num(long v) { return std::to_string(v); }

// A label as the designer would render it: a bold title, address lines, a barcode, a photo-like block and
// a frame, over white, saved as 8-bit RGBA like the canvas export.
bool draw_label(const Label& l, const fs::path& out) {
    const long w = units::Length::mm(l.width_mm).dots(l.dpi), h = units::Length::mm(l.height_mm).dots(l.dpi);
    const double u = l.dpi / 203.0; // design sizes below are for 203 dpi
    auto s = [&](double v) { return num(static_cast<long>(v * u)); };
    std::mt19937 rng(42);
    std::string bars;
    long x = static_cast<long>(30 * u);
    while (x < w * 0.9) {
        long bar = static_cast<long>((1 + rng() % 4) * 2 * u), gap = static_cast<long>((1 + rng() % 3) * 2 * u);
        bars += "rectangle " + num(x) + "," + num(static_cast<long>(h * 0.62)) + " " + num(x + bar - 1) + "," +
                num(static_cast<long>(h * 0.80)) + " ";
        x += bar + gap;
    }
    const long photo_w = w / 2, photo_h = static_cast<long>(h * 0.25);
    // Laid out by hand: the tool's arguments grouped as they read, an option with its values.
    // clang-format off
    std::vector<std::string> argv{
        "-size", num(w) + "x" + num(h), "xc:white",
        "(", "-seed", "7", "-size", num(photo_w) + "x" + num(photo_h), "plasma:fractal", "-blur", "0x2", ")",
        "-geometry", "+" + num(w - photo_w - static_cast<long>(20 * u)) + "+" + num(static_cast<long>(h * 0.30)),
        "-composite",
        "-fill", "black", "-font", "DejaVu-Sans-Bold", "-pointsize", s(56), "-annotate",
        "+" + s(30) + "+" + s(90), "QUORIX LOGISTICS",
        "-font", "DejaVu-Sans", "-pointsize", s(28),
        "-annotate", "+" + s(30) + "+" + s(150), "Ship to: Jane Example",
        "-annotate", "+" + s(30) + "+" + s(190), "42 Harbour Road, Unit 7",
        "-annotate", "+" + s(30) + "+" + s(230), "1234 AB Portsville",
        "-annotate", "+" + s(30) + "+" + s(270), "Weight 2.4 kg  Ref 0098-1123",
        "-draw", bars,
        "-fill", "none", "-stroke", "black", "-strokewidth", s(6),
        "-draw", "rectangle " + s(8) + "," + s(8) + " " + num(w - static_cast<long>(8 * u)) + "," +
                     num(h - static_cast<long>(8 * u)),
        "-stroke", "none", "-fill", "black", "-pointsize", s(24),
        "-annotate", "+" + s(30) + "+" + num(static_cast<long>(h * 0.86)), "9 781234 567897",
        "PNG32:" + out.string()};
    // clang-format on
    auto r = process::run("convert", argv);
    if (!r.ok() || !r.value().succeeded()) {
        std::fprintf(stderr, "convert failed: %s\n", r.ok() ? r.value().err.c_str() : r.error().c_str());
        return false;
    }
    return true;
}

// The medians of several measures taken in turns, run after run, so that the machine's load (it is shared)
// weighs on a measure and its peer alike.
std::vector<double> medians_ms(int runs, const std::vector<std::function<void()>>& fs) {
    std::vector<std::vector<double>> t(fs.size());
    for (const auto& f : fs) f(); // warm caches and the allocator
    for (int i = 0; i < runs; ++i)
        for (std::size_t k = 0; k < fs.size(); ++k) {
            auto a = Clock::now();
            fs[k]();
            t[k].push_back(std::chrono::duration<double, std::milli>(Clock::now() - a).count());
        }
    std::vector<double> m;
    for (auto& v : t) {
        std::sort(v.begin(), v.end());
        m.push_back(v[v.size() / 2]);
    }
    return m;
}

double median_ms(int runs, const std::function<void()>& f) {
    std::vector<double> t;
    f(); // warm caches and the allocator
    for (int i = 0; i < runs; ++i) {
        auto a = Clock::now();
        f();
        t.push_back(std::chrono::duration<double, std::milli>(Clock::now() - a).count());
    }
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

volatile std::size_t sink; // keeps results alive so nothing is optimised away

void put32(std::vector<std::uint8_t>& v, std::uint32_t n) {
    for (int s = 24; s >= 0; s -= 8) v.push_back(static_cast<std::uint8_t>(n >> s));
}

std::uint32_t crc32(const std::vector<std::uint8_t>& bytes) {
    std::uint32_t c = 0xFFFFFFFF;
    for (auto b : bytes) {
        c ^= b;
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
    }
    return ~c;
}

// A 65-byte PNG declaring a picture 2,147,483,647 pixels wide and 1 high, with a token pixel stream.
std::string huge_header_url(std::uint8_t depth, std::uint8_t color_type) {
    std::vector<std::uint8_t> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    auto chunk = [&](const char* type, std::vector<std::uint8_t> data) {
        put32(png, static_cast<std::uint32_t>(data.size()));
        std::vector<std::uint8_t> body(type, type + 4);
        body.insert(body.end(), data.begin(), data.end());
        png.insert(png.end(), body.begin(), body.end());
        put32(png, crc32(body));
    };
    std::vector<std::uint8_t> ihdr;
    put32(ihdr, 2147483647);
    put32(ihdr, 1);
    ihdr.insert(ihdr.end(), {depth, color_type, 0, 0, 0});
    chunk("IHDR", ihdr);
    chunk("IDAT", {0x78, 0x9C, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01});
    chunk("IEND", {});
    return "data:image/png;base64," + base64::encode(png);
}

// 65 bytes: a 1 x 1 header, then a text chunk that declares 1,677,721,600 bytes and ends after a few.
std::string chunk_past_end_url() {
    std::vector<std::uint8_t> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> ihdr;
    put32(ihdr, 1);
    put32(ihdr, 1);
    ihdr.insert(ihdr.end(), {8, 0, 0, 0, 0});
    std::vector<std::uint8_t> body{'I', 'H', 'D', 'R'};
    body.insert(body.end(), ihdr.begin(), ihdr.end());
    put32(png, static_cast<std::uint32_t>(ihdr.size()));
    png.insert(png.end(), body.begin(), body.end());
    put32(png, crc32(body));
    put32(png, 0x64000000);
    for (char c : std::string("tEXtComment")) png.push_back(static_cast<std::uint8_t>(c));
    png.resize(65, 'x');
    return "data:image/png;base64," + base64::encode(png);
}

// The dots as a 1-bit grey PNG, a 0 bit where a dot prints, as the print dialog writes its picture.
std::vector<std::uint8_t> one_bit_png(const LabelDots& dots) {
    return encode_dots_png(dots.bits.data, dots.bits.bytes_per_row, dots.width,
                           static_cast<std::uint32_t>(dots.bits.rows), 0)
        .value();
}

long peak_rss_kib() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void report_huge_headers() {
    std::printf("PNG headers declaring 2,147,483,647 x 1 pixels, and a text chunk declaring 1.6 GB in a 65-byte "
                "file (one call; 16 calls on 16 threads at once)\n");
    const std::pair<const char*, std::string> cases[] = {{"grey 8-bit", huge_header_url(8, 0)},
                                                         {"RGBA 16-bit", huge_header_url(16, 6)},
                                                         {"text chunk", chunk_past_end_url()}};
    for (const auto& [name, url] : cases) {
        const long rss_before = peak_rss_kib();
        std::string answer;
        double one = median_ms(11, [&] {
            auto r = decode_base64_image(url);
            answer = r.ok() ? "decoded" : r.error();
        });
        auto start = Clock::now();
        std::vector<std::thread> threads;
        for (int t = 0; t < 16; ++t) threads.emplace_back([&] { sink = decode_base64_label_dots(url).ok(); });
        for (auto& t : threads) t.join();
        double sixteen = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        std::printf("  %-12s %-40s %8.1f us  %8.1f us  peak memory +%ld KiB\n", name, answer.c_str(), one * 1000,
                    sixteen * 1000, peak_rss_kib() - rss_before);
    }
}

} // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 11;
    const fs::path dir = fs::temp_directory_path() / ("quorix-print-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const Label labels[] = {{"100 x 150 mm @ 203 dpi", 100, 150, 203},
                            {"100 x 150 mm @ 600 dpi", 100, 150, 600},
                            {"200 x 200 mm @ 600 dpi", 200, 200, 600}};

    std::printf("median of %d runs, milliseconds\n\n", runs);
    std::printf("%-24s %12s %9s %8s %8s %8s %8s %12s  %s\n", "label", "picture", "png KiB", "decode", "TSPL", "ZPL",
                "EPL", "ImageMagick", "worst / decode");
    int failures = 0;
    for (const auto& l : labels) {
        const fs::path png_path = dir / (std::to_string(l.dpi) + ".png");
        if (!draw_label(l, png_path)) return 1;
        std::ifstream in(png_path, std::ios::binary);
        std::string file((std::istreambuf_iterator<char>(in)), {});
        std::vector<std::uint8_t> png(file.begin(), file.end());
        const std::string url = "data:image/png;base64," + base64::encode(png);
        auto probe = decode_png(png);
        if (!probe.ok()) {
            std::fprintf(stderr, "decode failed: %s\n", probe.error().c_str());
            return 1;
        }
        const JobSettings settings{l.dpi, 12, l.width_mm, l.height_mm, 0, 0};

        // The printer-language path of the command: the data URL decoded straight into dots, then the job.
        auto job = [&](auto build) {
            return [&url, build] {
                auto dots = decode_base64_label_dots(url);
                sink = build(dots.value()).size();
            };
        };
        const auto m =
            medians_ms(runs, {[&] { sink = decode_png(png).value().samples.size(); },
                              job([&](const LabelDots& d) { return build_tspl_commands(d, settings).value(); }),
                              job([&](const LabelDots& d) { return build_zpl_commands(d, settings); }),
                              job([&](const LabelDots& d) { return build_epl_commands(d, settings); }),
                              job([&](const LabelDots& d) { return build_cpcl_commands(d, settings); }),
                              [&] { sink = decode_base64_image(url).value().samples.size(); }});
        const double decode = m[0], tspl = m[1], zpl = m[2], epl = m[3], cpcl = m[4], url_only = m[5];
        double magick = median_ms(runs, [&] {
            auto r = process::run("convert", {png_path.string(), "-colorspace", "Gray", "-threshold", "50%", "pbm:-"});
            if (!r.ok() || !r.value().succeeded())
                ++failures;
            else
                sink = r.value().out.size();
        });
        // What starting ImageMagick costs by itself, for reading its figure.
        double magick_start = median_ms(runs, [&] {
            auto r = process::run("convert", {"-size", "1x1", "xc:white", "pbm:-"});
            if (!r.ok() || !r.value().succeeded()) ++failures;
        });
        double worst = std::max({tspl, zpl, epl, cpcl});
        char size[32];
        std::snprintf(size, sizeof size, "%ux%u", probe.value().width, probe.value().height);
        std::printf("%-24s %12s %9zu %8.1f %8.1f %8.1f %8.1f %12.1f  %.2fx\n", l.name, size, png.size() / 1024, decode,
                    tspl, zpl, epl, magick, worst / decode);
        std::printf("%-24s %12s %9s %8s %8s %8s %8s %12s\n", "", "", "", "", "CPCL", "", "", "(1x1 start)");
        std::printf("%-24s %12s %9s %8s %8.1f %8s %8s %12.1f\n", "", "", "", "", cpcl, "", "", magick_start);
        std::printf("%-24s %12s %9s %8s  data URL -> picture alone: %.1f\n", "", "", "", "", url_only);

        // The same dots as the print dialog sends them now, beside the RGBA picture of before.
        const std::vector<std::uint8_t> one_bit = one_bit_png(decode_base64_label_dots(url).value());
        const std::string one_bit_url = "data:image/png;base64," + base64::encode(one_bit);
        if (decode_base64_label_dots(one_bit_url).value().bits.data !=
            decode_base64_label_dots(url).value().bits.data) {
            std::fprintf(stderr, "the 1-bit picture does not give the same dots\n");
            return 1;
        }
        const auto paired = medians_ms(
            runs, {[&] { sink = decode_base64_label_dots(url).value().bits.data.size(); },
                   [&] { sink = decode_base64_label_dots(one_bit_url).value().bits.data.size(); },
                   [&] { sink = build_zpl_commands(decode_base64_label_dots(url).value(), settings).size(); },
                   [&] { sink = build_zpl_commands(decode_base64_label_dots(one_bit_url).value(), settings).size(); }});
        std::printf("%-24s data URL -> dots: RGBA picture %.1f ms (%zu KiB), 1-bit picture %.1f ms (%zu KiB); "
                    "-> ZPL job: %.1f ms, %.1f ms\n",
                    "", paired[0], url.size() / 1024, paired[1], one_bit_url.size() / 1024, paired[2], paired[3]);

        // The spooler's picture from the print dialog's data URL: the 1-bit file as it came with its
        // resolution stated (what is sent now), the dots encoded again as a 1-bit file (a turned label) at
        // two compression levels, and the 8-bit grey picture of the dots that was sent before.
        std::size_t sizes[4] = {};
        // The dots decoded and encoded again as a 1-bit PNG at this zlib level: the file's size.
        const auto encoded_again = [&](int level) {
            auto d = decode_base64_label_dots(one_bit_url).value();
            return encode_dots_png(d.bits.data, d.bits.bytes_per_row, d.width, static_cast<std::uint32_t>(d.bits.rows),
                                   l.dpi, level)
                .value()
                .size();
        };
        const auto spooled =
            medians_ms(runs, {[&] {
                                  sizes[0] =
                                      printing_cups::spooler_picture(one_bit_url, l.width_mm, l.height_mm, l.dpi, false)
                                          .value()
                                          .png.size();
                              },
                              [&] { sizes[1] = encoded_again(1); }, [&] { sizes[2] = encoded_again(6); },
                              [&] {
                                  auto d = decode_base64_label_dots(one_bit_url).value();
                                  sizes[3] = encode_png(black_and_white_picture(d).value(), l.dpi).value().size();
                              }});
        std::printf("%-24s data URL -> spooler's file: 1-bit as it came %.1f ms (%zu KiB); 1-bit encoded again %.1f "
                    "ms (%zu KiB), at level 6 %.1f ms (%zu KiB); before, 8-bit grey %.1f ms (%zu KiB)\n\n",
                    "", spooled[0], sizes[0] / 1024, spooled[1], sizes[1] / 1024, spooled[2], sizes[2] / 1024,
                    spooled[3], sizes[3] / 1024);
    }
    fs::remove_all(dir);
    report_huge_headers();
    if (failures) std::fprintf(stderr, "ImageMagick failed %d times\n", failures);
    return failures ? 1 : 0;
}
