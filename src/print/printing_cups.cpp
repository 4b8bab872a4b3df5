/*
 * Turns a label picture into a PNG of black and white dots and submits it through lpr at the
 * label's physical size. The picture is prepared first, with its dots, size and resolution kept
 * together in one struct, and the print step builds the size and resolution options from that
 * struct. Callers that need several copies can prepare once and let the print step submit
 * repeatedly.
 */
#include "print/printing_cups.h"

#include <charconv>
#include <cmath>
#include <utility>

#include "print/job_file.h"
#include "print/label_image.h"
#include "print/png_codec.h"
#include "print/printing_tools.h"
#include "print/units.h"

namespace quorix_lib::printing_cups {

namespace {

std::string points_text(double mm) {
    // NaN compares false with everything, so the sign test alone would let it through.
    if (!std::isfinite(mm) || mm <= 0) mm = 1.0;
    char buf[512];
    // std::to_chars ignores the locale, so the decimal separator is a point. The buffer has room
    // for the longest finite double in fixed notation, over 300 digits.
    auto end = std::to_chars(buf, buf + sizeof buf, units::Length::mm(mm).points(), std::chars_format::fixed, 2).ptr;
    return std::string(buf, end);
}

} // namespace

// A 50 by 30 mm label gives "media=Custom.141.73x85.04pt", at 72 points to 25.4 mm.
std::string media_option(double width_mm, double height_mm) {
    return "media=Custom." + points_text(width_mm) + "x" + points_text(height_mm) + "pt";
}

std::string page_size_option(double width_mm, double height_mm) {
    return "PageSize=Custom." + points_text(width_mm) + "x" + points_text(height_mm);
}

Result<SpoolerPicture> spooler_picture(const std::string& image_data, double width_mm, double height_mm,
                                       std::optional<std::int32_t> dpi, bool rotate90) {
    auto png = protocol_printing::png_of_data_url(image_data);
    if (!png.ok()) return Err(png.error());
    // Decoded in any case: a picture the spooler's filters could not read fails here, with the decoder's word.
    auto decoded = protocol_printing::label_dots_of_png(png.value());
    if (!decoded.ok()) return Err(decoded.error());

    SpoolerPicture picture;
    picture.dpi = dpi;
    picture.width_mm = width_mm;
    picture.height_mm = height_mm;
    // A turned picture can't take this shortcut, as its dots have to be rearranged and encoded
    // again.
    if (!rotate90 && protocol_printing::is_plain_dots_png(png.value())) {
        // The print dialog's picture is the dots already, in black and white.
        auto stated = protocol_printing::with_resolution(png.value(), dpi.value_or(0));
        if (!stated.ok()) return Err("Print failed: Failed to save temporary image: " + stated.error());
        picture.png = std::move(stated).value();
        return picture;
    }
    // Any other picture goes as the dots a raw job prints: a label printer's driver dithers the grey edges
    // of an anti-aliased picture into hatching, and an office printer has nothing to gain from them.
    protocol_printing::LabelDots dots = std::move(decoded).value();
    if (rotate90) {
        dots = protocol_printing::rotate90_clockwise(dots);
        // The page must turn with the dots: a 50 by 30 mm label is now 30 by 50 mm.
        std::swap(picture.width_mm, picture.height_mm);
    }
    auto encoded = protocol_printing::encode_dots_png(dots.bits.data, dots.bits.bytes_per_row, dots.width,
                                                      static_cast<std::uint32_t>(dots.bits.rows), dpi.value_or(0));
    if (!encoded.ok()) return Err("Print failed: Failed to save temporary image: " + encoded.error());
    picture.png = std::move(encoded).value();
    return picture;
}

Result<void> print_png_with_lpr(const std::string& printer_name, const SpoolerPicture& picture, std::int32_t copies) {
    // The ".png" ending tells the spooler what the file holds.
    auto file = print_jobs::JobFile::create("/tmp", "label_designer_", ".png");
    if (!file.ok()) return Err("Failed to save temporary image: " + file.error());
    if (auto written = file.value().write_all(picture.png); !written.ok())
        return Err("Failed to save temporary image: " + written.error());

    // Each element reaches lpr as one argument, so a space in the printer name does not split it.
    std::vector<std::string> args{"-P", printer_name,
                                  "-o", media_option(picture.width_mm, picture.height_mm),
                                  "-o", page_size_option(picture.width_mm, picture.height_mm)};
    // A missing, zero or negative dpi leaves the resolution option out.
    if (picture.dpi && *picture.dpi > 0)
        args.insert(args.end(), {"-o", "Resolution=" + std::to_string(*picture.dpi) + "dpi"});
    for (const char* option : kPictureJobOptions) args.insert(args.end(), {"-o", option});
    args.push_back(file.value().path().string());
    // Each pass submits a separate job from the same file. Copies accepted before a failure stay
    // submitted, and a count of zero or less sends nothing and succeeds.
    for (std::int32_t i = 0; i < copies; ++i)
        if (auto sent = printing_tools::submit("lpr", args); !sent.ok()) return sent;
    return {};
}

Result<void> print_image_via_spooler(const std::string& printer_name, const std::string& image_data, double width_mm,
                                     double height_mm, double /*offset_x_mm*/, double /*offset_y_mm*/,
                                     std::optional<std::int32_t> dpi, std::optional<bool> rotate90) {
    auto picture = spooler_picture(image_data, width_mm, height_mm, dpi, rotate90.value_or(false));
    // Passed on unchanged, while print errors below gain the "Print failed: " prefix; encoding
    // errors already carry it.
    if (!picture.ok()) return Err(picture.error());
    auto printed = print_png_with_lpr(printer_name, picture.value());
    if (!printed.ok()) return Err("Print failed: " + printed.error());
    return {};
}

} // namespace quorix_lib::printing_cups
