/*
 * Reads the label arguments without a turn flag and passes them to the CUPS picture path with no
 * rotation value, which that path treats as not turned.
 */
#include "print/printing.h"

#include "print/printing_cups.h"
#include "print/spooler_args.h"

namespace quorix_lib::printing {

Result<void> print_raw_image(const args::Reader& reader) {
    auto a = read_spooler_print_args(reader, false);
    if (!a.ok()) return Err(a.error());
    const auto& v = a.value();
    return printing_cups::print_image_via_spooler(v.printer_name, v.image_base64, v.label_width_mm, v.label_height_mm,
                                                  v.offset_x_mm, v.offset_y_mm, v.dpi, std::nullopt);
}

} // namespace quorix_lib::printing
