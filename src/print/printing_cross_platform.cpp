/*
 * Reads the label arguments with an optional turn flag and passes them to the CUPS picture path;
 * if reading fails, its error is returned and nothing is printed.
 */
#include "print/printing_cross_platform.h"

#include "print/printing_cups.h"
#include "print/spooler_args.h"

namespace quorix_lib::printing_cross_platform {

Result<void> print_raw_image_cross_platform(const args::Reader& reader) {
    auto a = printing::read_spooler_print_args(reader, true);
    if (!a.ok()) return Err(a.error());
    const auto& v = a.value();
    return printing_cups::print_image_via_spooler(v.printer_name, v.image_base64, v.label_width_mm, v.label_height_mm,
                                                  v.offset_x_mm, v.offset_y_mm, v.dpi, v.rotate90);
}

} // namespace quorix_lib::printing_cross_platform
