#include "print/raster_jobs.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "print/label_image.h"
#include "print/units.h"

namespace quorix_lib::protocol_printing {

using units::Length;

namespace {

// The gap between labels that the TSPL and EPL jobs state.
constexpr double kLabelGapMm = 2.0;

// ZPL documents each count of a ^GF field (bytes sent, bytes of the graphic, bytes per row) as 1 to 99,999
// and sets a larger one to that limit, which drops the rest of the picture: a 4 x 6 in label at 203 dpi
// already needs some 124,000 bytes. The picture goes out as bands of whole rows within it, one field each.
// TSPL's BITMAP, EPL's GW and CPCL's EG document no such limit, and are sent whole.
constexpr std::size_t kZplMaxFieldBytes = 99'999;

struct Density {
    int tspl, zpl, epl, cpcl;
};

Density density_for(std::int32_t depth) {
    if (depth == 7) return {3, 0, 1, 1};
    if (depth == 15) return {12, 8, 3, 3};
    return {8, 5, 2, 2};
}

void put(std::string& job, std::int64_t n) { job += std::to_string(n); }

// Numbers separated by commas, as every language writes a command's parameters.
void put_list(std::string& job, std::initializer_list<std::int64_t> numbers) {
    bool first = true;
    for (auto n : numbers) {
        if (!first) job += ',';
        first = false;
        put(job, n);
    }
}

void put_fixed2(std::string& job, double mm) {
    char buf[512];
    auto end = std::to_chars(buf, buf + sizeof buf, mm, std::chars_format::fixed, 2).ptr;
    job.append(buf, end);
}

void put_hex(std::string& job, const std::uint8_t* bytes, std::size_t count) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::size_t at = job.size();
    job.resize(at + 2 * count);
    char* out = job.data() + at;
    for (std::size_t i = 0; i < count; ++i) {
        *out++ = kDigits[bytes[i] >> 4];
        *out++ = kDigits[bytes[i] & 15];
    }
}

// For the languages whose 1 bits mean "no dot"; the clear padding bits of the dots become 1, no dot.
void put_inverted(std::string& job, const std::vector<std::uint8_t>& dots) {
    std::size_t at = job.size();
    job.resize(at + dots.size());
    char* out = job.data() + at;
    for (std::uint8_t v : dots) *out++ = static_cast<char>(~v);
}

} // namespace

Result<std::string> build_tspl_commands(const LabelDots& dots, const JobSettings& s) {
    if (dots.width == 0 || dots.bits.rows == 0) return Err("Invalid image size");
    const auto& bits = dots.bits;
    std::string job;
    job.reserve(bits.data.size() + 256);
    job += "SIZE ";
    put_fixed2(job, s.label_width_mm);
    job += " mm,";
    put_fixed2(job, s.label_height_mm);
    job += " mm\r\n";
    job += "GAP 2 mm, 0 mm\r\nDIRECTION 1\r\nREFERENCE 0, 0\r\nSET TEAR ON\r\nCLS\r\n";
    job += "DENSITY ";
    put(job, density_for(s.print_depth).tspl);
    job += "\r\nSPEED 4\r\nBITMAP ";
    put_list(job, {Length::mm(s.left_offset_mm).dots_at_least_zero(s.dpi),
                   Length::mm(s.top_offset_mm).dots_at_least_zero(s.dpi), static_cast<std::int64_t>(bits.bytes_per_row),
                   static_cast<std::int64_t>(bits.rows), 0});
    job += ',';
    put_inverted(job, bits.data);
    job += "\r\nPRINT 1\r\n";
    return job;
}

std::string build_zpl_commands(const LabelDots& dots, const JobSettings& s) {
    const auto& bits = dots.bits;
    const std::size_t per_row = bits.bytes_per_row;
    const std::size_t total = bits.data.size();
    const auto x = Length::mm(s.left_offset_mm).dots_at_least_zero(s.dpi);
    const auto y = Length::mm(s.top_offset_mm).dots_at_least_zero(s.dpi);
    const std::size_t band_rows = per_row == 0 ? bits.rows : std::max<std::size_t>(1, kZplMaxFieldBytes / per_row);
    const std::size_t bands = band_rows == 0 ? 1 : std::max<std::size_t>(1, (bits.rows + band_rows - 1) / band_rows);
    std::string job;
    job.reserve(2 * total + 64 + 48 * bands);
    job += "^XA\r\n^MD";
    put(job, density_for(s.print_depth).zpl);
    job += "\r\n^PW";
    put(job, Length::mm(s.label_width_mm).dots_at_least_zero(s.dpi));
    job += "\r\n^LL";
    put(job, Length::mm(s.label_height_mm).dots_at_least_zero(s.dpi));
    job += "\r\n";
    // One field per band of whole rows, each at its own place below the one before; an empty picture
    // still gets its one (empty) field.
    std::size_t row = 0;
    do {
        const std::size_t rows = std::min(band_rows, bits.rows - row);
        const std::size_t bytes = rows * per_row;
        job += "^FO";
        put_list(job, {x, y + static_cast<std::int64_t>(row)});
        job += "\r\n^GFA,";
        put_list(job, {static_cast<std::int64_t>(bytes), static_cast<std::int64_t>(bytes),
                       static_cast<std::int64_t>(per_row)});
        job += ',';
        if (bytes > 0) put_hex(job, bits.data.data() + row * per_row, bytes);
        job += "^FS\r\n";
        row += rows;
    } while (row < bits.rows && band_rows > 0);
    job += "^PQ1\r\n^XZ";
    return job;
}

std::string build_epl_commands(const LabelDots& dots, const JobSettings& s) {
    const auto& bits = dots.bits;
    std::string job;
    job.reserve(bits.data.size() + 128);
    job += "N\r\nQ";
    put(job, Length::mm(s.label_height_mm).dots(s.dpi));
    job += ',';
    put(job, Length::mm(kLabelGapMm).dots(s.dpi));
    job += "\r\nD";
    put(job, density_for(s.print_depth).epl);
    job += "\r\nGW";
    put_list(job, {Length::mm(s.left_offset_mm).dots_at_least_zero(s.dpi),
                   Length::mm(s.top_offset_mm).dots_at_least_zero(s.dpi), static_cast<std::int64_t>(bits.bytes_per_row),
                   static_cast<std::int64_t>(bits.rows)});
    job += ',';
    put_inverted(job, bits.data);
    job += "\r\nP1\r\n";
    return job;
}

std::string build_cpcl_commands(const LabelDots& dots, const JobSettings& s) {
    const auto& bits = dots.bits;
    std::string job;
    job.reserve(2 * bits.data.size() + 128);
    job += "! 0 200 200 ";
    put(job, Length::mm(s.label_height_mm).dots(s.dpi));
    job += " 1\r\nCONTRAST ";
    put(job, density_for(s.print_depth).cpcl);
    // EXPANDED-GRAPHICS: bytes per row, rows, position, then the rows in hexadecimal (1 = black).
    job += "\r\nEG ";
    put(job, static_cast<std::int64_t>(bits.bytes_per_row));
    job += ' ';
    put(job, static_cast<std::int64_t>(bits.rows));
    job += ' ';
    put(job, Length::mm(s.left_offset_mm).dots_at_least_zero(s.dpi));
    job += ' ';
    put(job, Length::mm(s.top_offset_mm).dots_at_least_zero(s.dpi));
    job += ' ';
    put_hex(job, bits.data.data(), bits.data.size());
    job += "\r\nPRINT\r\n";
    return job;
}

Result<std::string> build_tspl_commands(const Picture& picture, const JobSettings& s) {
    return build_tspl_commands(label_dots(picture), s);
}

std::string build_zpl_commands(const Picture& picture, const JobSettings& s) {
    return build_zpl_commands(label_dots(picture), s);
}

std::string build_epl_commands(const Picture& picture, const JobSettings& s) {
    return build_epl_commands(label_dots(picture), s);
}

std::string build_cpcl_commands(const Picture& picture, const JobSettings& s) {
    return build_cpcl_commands(label_dots(picture), s);
}

} // namespace quorix_lib::protocol_printing
