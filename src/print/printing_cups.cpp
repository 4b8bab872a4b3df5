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

using protocol_printing::Picture;

namespace {

std::string points_text(double mm) {
    if (!std::isfinite(mm) || mm <= 0) mm = 1.0;
    char buf[512];
    auto end = std::to_chars(buf, buf + sizeof buf, units::Length::mm(mm).points(), std::chars_format::fixed, 2).ptr;
    return std::string(buf, end);
}

} // namespace

std::string media_option(double width_mm, double height_mm) {
    return "media=Custom." + points_text(width_mm) + "x" + points_text(height_mm) + "pt";
}

std::string page_size_option(double width_mm, double height_mm) {
    return "PageSize=Custom." + points_text(width_mm) + "x" + points_text(height_mm);
}

Result<void> print_image_with_lpr(const std::string& printer_name, const Picture& picture, double width_mm,
                                  double height_mm, std::optional<std::int32_t> dpi) {
    auto png = dpi ? protocol_printing::encode_png(picture, *dpi) : protocol_printing::encode_png(picture);
    if (!png.ok()) return Err("Failed to save temporary image: " + png.error());
    // The ".png" ending tells the spooler what the file holds.
    auto file = print_jobs::JobFile::create("/tmp", "label_designer_", ".png");
    if (!file.ok()) return Err("Failed to save temporary image: " + file.error());
    if (auto written = file.value().write_all(png.value()); !written.ok())
        return Err("Failed to save temporary image: " + written.error());

    std::vector<std::string> args{
        "-P", printer_name, "-o", media_option(width_mm, height_mm), "-o", page_size_option(width_mm, height_mm)};
    for (const char* option : kPictureJobOptions) args.insert(args.end(), {"-o", option});
    args.push_back(file.value().path().string());
    return printing_tools::submit("lpr", args);
}

Result<void> print_image_via_spooler(const std::string& printer_name, const std::string& image_data, double width_mm,
                                     double height_mm, double /*offset_x_mm*/, double /*offset_y_mm*/,
                                     std::optional<std::int32_t> dpi, std::optional<bool> rotate90) {
    // The spooler gets the dots a raw job prints, black and white: a label printer's driver dithers the grey
    // edges of an anti-aliased picture into hatching, and an office printer has nothing to gain from them.
    auto decoded = protocol_printing::decode_base64_label_dots(image_data);
    if (!decoded.ok()) return Err(decoded.error());

    protocol_printing::LabelDots dots = std::move(decoded).value();
    if (rotate90.value_or(false)) {
        dots = protocol_printing::rotate90_clockwise(dots);
        std::swap(width_mm, height_mm);
    }
    auto picture = protocol_printing::black_and_white_picture(dots);
    if (!picture.ok()) return Err("Print failed: Failed to save temporary image: " + picture.error());
    dots = {}; // its budget share goes back before the file is written
    auto printed = print_image_with_lpr(printer_name, picture.value(), width_mm, height_mm, dpi);
    if (!printed.ok()) return Err("Print failed: " + printed.error());
    return {};
}

} // namespace quorix_lib::printing_cups
