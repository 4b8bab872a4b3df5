/*
 * Reads a label print request from JSON and sends it down one of two routes. System and fallback
 * protocols print a prepared picture through lpr; TSPL, ZPL, EPL and CPCL requests are decoded to
 * dots, turned if asked, built into a printer command job and sent raw. Validation comes before
 * either route, and the raw route keeps the dots and the stated label geometry in step when
 * turning.
 */
#include "print/protocol_printing.h"

#include <utility>

#include "print/label_image.h"
#include "print/png_codec.h"
#include "print/printing_cups.h"
#include "print/raster_jobs.h"
#include "print/raw_submission.h"

namespace quorix_lib::protocol_printing {

using nlohmann::json;

namespace {

constexpr std::int32_t kDefaultDpi = 203;
constexpr std::int32_t kDefaultPrintDepth = 12;

// The returned reader holds a reference to the slot, so the target must outlive it. A conversion
// error leaves the slot untouched.
template <class T> args::StructReader::FieldReader into(T& slot, Result<T> (*conv)(const json&)) {
    return [&slot, conv](const json& v) -> Result<void> {
        auto r = conv(v);
        if (!r.ok()) return Err(r.error());
        slot = std::move(r).value();
        return {};
    };
}

// Null reads as "not given".
template <class T> args::StructReader::FieldReader into(std::optional<T>& slot, Result<T> (*conv)(const json&)) {
    return [&slot, conv](const json& v) -> Result<void> {
        if (v.is_null()) {
            slot.reset();
            return {};
        }
        auto r = conv(v);
        if (!r.ok()) return Err(r.error());
        slot = std::move(r).value();
        return {};
    };
}

// The number 3 is accepted; 0 and 2.0 are invalid values, and the string "3" is an invalid type.
Result<std::int32_t> as_copies(const json& v) {
    const std::string expected = "a whole number of copies from 1 to " + std::to_string(kMaxCopies);
    if (!v.is_number()) return Err("invalid type: " + args::describe(v) + ", expected " + expected);
    // A JSON reader keeps positive whole numbers unsigned and negative ones signed; fractions and exponents
    // are neither.
    if (v.is_number_unsigned() && v.get<std::uint64_t>() >= 1 && v.get<std::uint64_t>() <= kMaxCopies)
        return static_cast<std::int32_t>(v.get<std::uint64_t>());
    if (v.is_number_integer() && v.get<std::int64_t>() >= 1 && v.get<std::int64_t>() <= kMaxCopies)
        return static_cast<std::int32_t>(v.get<std::int64_t>());
    return Err("invalid value: " + args::describe(v) + ", expected " + expected);
}

// Only the first argument is folded, so the second must already be lower case: "ZPL" matches
// "zpl", but "zpl" would not match "ZPL".
bool equals_ascii_folded(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char c = a[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != b[i]) return false;
    }
    return true;
}

// The default branch builds CPCL, so the caller must deal with System and Fallback before coming
// here.
Result<std::string> build_job(PrintPath path, const LabelDots& dots, const JobSettings& settings) {
    switch (path) {
    case PrintPath::Tspl: return build_tspl_commands(dots, settings);
    case PrintPath::Zpl: return build_zpl_commands(dots, settings);
    case PrintPath::Epl: return build_epl_commands(dots, settings);
    default: return build_cpcl_commands(dots, settings);
    }
}

// The label geometry the job states: turned with the picture when it was turned.
JobSettings job_settings(const ProtocolPrintPayload& p, std::int32_t dpi, bool turned) {
    JobSettings settings;
    settings.dpi = dpi;
    settings.print_depth = p.print_depth.value_or(kDefaultPrintDepth);
    settings.label_width_mm = p.width;
    settings.label_height_mm = p.height;
    settings.left_offset_mm = p.offset_x;
    settings.top_offset_mm = p.offset_y;
    // Offsets trade places along with the sides: a 50 by 30 mm label with offsets 2 left and 1 top
    // becomes 30 by 50 with 1 left and 2 top.
    if (turned) {
        std::swap(settings.label_width_mm, settings.label_height_mm);
        std::swap(settings.left_offset_mm, settings.top_offset_mm);
    }
    return settings;
}

} // namespace

Result<ProtocolPrintPayload> read_protocol_print_payload(const json& value) {
    ProtocolPrintPayload p;
    // The reader writes straight into p through the slots registered below, so p is complete only
    // once read has succeeded.
    args::StructReader reader("ProtocolPrintPayload");
    reader.field("printerName", true, into(p.printer_name, args::as_string))
        .field("imageData", true, into(p.image_data, args::as_string))
        .field("width", true, into(p.width, args::as_f64))
        .field("height", true, into(p.height, args::as_f64))
        .field("offsetX", true, into(p.offset_x, args::as_f64))
        .field("offsetY", true, into(p.offset_y, args::as_f64))
        .field("copies", true, into(p.copies, as_copies))
        .field("dpi", false, into(p.dpi, args::as_i32))
        .field("protocol", true, into(p.protocol, args::as_string))
        .field("rotate90", false, into(p.rotate90, args::as_bool))
        .field("printDepth", false, into(p.print_depth, args::as_i32));
    if (auto read = reader.read(value); !read.ok()) return Err(read.error());
    return p;
}

// Matches the whole protocol name in any ASCII letter case. An unknown name is not an error but
// becomes Fallback, which prints the same way as System.
PrintPath choose_print_path(std::string_view protocol) {
    if (equals_ascii_folded(protocol, "windows_printing") || equals_ascii_folded(protocol, "macos_printing"))
        return PrintPath::System;
    if (equals_ascii_folded(protocol, "tspl")) return PrintPath::Tspl;
    if (equals_ascii_folded(protocol, "zpl")) return PrintPath::Zpl;
    if (equals_ascii_folded(protocol, "epl")) return PrintPath::Epl;
    if (equals_ascii_folded(protocol, "cpcl")) return PrintPath::Cpcl;
    return PrintPath::Fallback;
}

Result<void> print_label_protocol(const args::Reader& reader) {
    auto read = reader.record<ProtocolPrintPayload>("payload", read_protocol_print_payload);
    if (!read.ok()) return Err(read.error());
    const ProtocolPrintPayload p = std::move(read).value();

    // The default applies on both routes, so a picture job without a dpi still states 203. A dpi
    // that was given is used as it is, even zero.
    const std::int32_t dpi = p.dpi.value_or(kDefaultDpi);
    const std::int32_t copies = p.copies;
    const PrintPath path = choose_print_path(p.protocol);

    if (path == PrintPath::System || path == PrintPath::Fallback) {
        // One picture and one job file for every copy; each copy is a job of its own.
        auto picture = printing_cups::spooler_picture(p.image_data, p.width, p.height, dpi, p.rotate90.value_or(false));
        if (!picture.ok()) return Err(picture.error());
        // Three copies mean one decoded picture and three lpr submissions.
        auto printed = printing_cups::print_png_with_lpr(p.printer_name, picture.value(), copies);
        if (!printed.ok()) return Err("Print failed: " + printed.error());
        return {};
    }

    const bool turned = p.rotate90.value_or(false);
    // Settings take the turn from the same flag as the dots below; if only one of them turned, the
    // job would state a label size that does not fit its picture.
    const JobSettings settings = job_settings(p, dpi, turned);

    // Decoded straight into dots: the jobs need nothing else of the picture.
    auto decoded = decode_base64_label_dots(p.image_data);
    if (!decoded.ok()) return Err(decoded.error());
    LabelDots dots = std::move(decoded).value();
    if (turned) dots = rotate90_clockwise(dots);
    // Every copy is built from the same dots and settings and sent as its own raw job. The first
    // failure stops the loop, but copies already sent are not withdrawn.
    for (std::int32_t i = 0; i < copies; ++i) {
        auto job = build_job(path, dots, settings);
        if (!job.ok()) return Err(job.error());
        auto sent = send_raw_to_printer_cross_platform(p.printer_name, job.value());
        if (!sent.ok()) return sent;
    }
    return {};
}

} // namespace quorix_lib::protocol_printing
