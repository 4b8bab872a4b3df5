#pragma once

// Printing a label picture through the spooler as a picture at the label's physical size, with `lpr`.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/result.h"

namespace quorix_lib::printing_cups {

// "media=Custom.<w>x<h>pt" with both sides in points to two decimals; a side that is not a finite number
// above zero counts as 1 mm.
std::string media_option(double width_mm, double height_mm);

// "PageSize=Custom.<w>x<h>", the same size for a queue with a printer driver: the scheduler turns a custom
// media size into a page size of whole points, which cuts the last row and column of dots off a label.
std::string page_size_option(double width_mm, double height_mm);

// The options besides the size that make the spooler print the picture at exactly that size, as one page:
// placed at its own resolution, neither scaled nor turned. (With fit-to-page=false alone, CUPS's image
// filter takes the natural-scaling road and splits one label over several pages.)
inline constexpr const char* kPictureJobOptions[] = {"fit-to-page=false", "print-scaling=none",
                                                     "orientation-requested=3"};

// A label picture as the spooler gets it: a 1-bit PNG of the dots a raw job prints (grey below 128),
// stating the dpi as its resolution so that the spooler gives it the label's size, and that size.
struct SpoolerPicture {
    std::vector<std::uint8_t> png;
    double width_mm = 0;
    double height_mm = 0;
    std::optional<std::int32_t> dpi;
};

// Decodes the data URL into its dots and turns them 90 degrees clockwise when asked (the label's width and
// height trade places with them). The print dialog's picture, a 1-bit PNG of the dots already, goes on as
// it came, with its resolution stated. Errors: the decoding error as it is, or "Print failed: Failed to save
// temporary image: " + the encoder's.
Result<SpoolerPicture> spooler_picture(const std::string& image_data, double width_mm, double height_mm,
                                       std::optional<std::int32_t> dpi, bool rotate90);

// Writes the picture to a job file of its own in /tmp and runs, `copies` times,
//   lpr -P <printer> -o <media> -o <page size> [-o Resolution=<dpi>dpi] -o fit-to-page=false
//       -o print-scaling=none -o orientation-requested=3 <file>
// The resolution asks a queue with a driver to print at the picture's own, so that it does not resample the
// dots. The first failing copy ends it. Errors: "Failed to save temporary image: ", "Failed to execute print
// command: ", "Print command failed: " + the tool's standard error.
Result<void> print_png_with_lpr(const std::string& printer_name, const SpoolerPicture& picture,
                                std::int32_t copies = 1);

// spooler_picture, then print_png_with_lpr once. Offsets take no part in a picture job. Errors: those of
// spooler_picture, or "Print failed: " + the error of print_png_with_lpr.
Result<void> print_image_via_spooler(const std::string& printer_name, const std::string& image_data, double width_mm,
                                     double height_mm, double offset_x_mm, double offset_y_mm,
                                     std::optional<std::int32_t> dpi, std::optional<bool> rotate90);

} // namespace quorix_lib::printing_cups
