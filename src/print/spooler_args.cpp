/*
 * Copies the arguments of a spooler print command from the reader into one record, key by key.
 * Reading stops at the first refusal, which is returned in place of the record, so a caller never
 * gets a half-filled one.
 */
#include "print/spooler_args.h"

namespace quorix_lib::printing {

Result<SpoolerPrintArgs> read_spooler_print_args(const args::Reader& reader, bool with_rotate90) {
    SpoolerPrintArgs a;
    auto take_text = [&](const char* key, std::string& into) -> Result<void> {
        auto v = reader.string(key);
        if (!v.ok()) return Err(v.error());
        into = std::move(v).value();
        return {};
    };
    auto take_number = [&](const char* key, double& into) -> Result<void> {
        auto v = reader.number(key);
        if (!v.ok()) return Err(v.error());
        into = v.value();
        return {};
    };
    // One by one, in this order: the first failure is the answer.
    if (auto r = take_text("printerName", a.printer_name); !r.ok()) return Err(r.error());
    if (auto r = take_text("imageBase64", a.image_base64); !r.ok()) return Err(r.error());
    if (auto r = take_number("labelWidthMm", a.label_width_mm); !r.ok()) return Err(r.error());
    if (auto r = take_number("labelHeightMm", a.label_height_mm); !r.ok()) return Err(r.error());
    if (auto r = take_number("offsetXMm", a.offset_x_mm); !r.ok()) return Err(r.error());
    if (auto r = take_number("offsetYMm", a.offset_y_mm); !r.ok()) return Err(r.error());
    // Only a refusal ends the reading here: an empty resolution is passed on for the caller to
    // deal with.
    auto dpi = reader.optional_i32("dpi");
    if (!dpi.ok()) return Err(dpi.error());
    a.dpi = dpi.value();
    // Without the flag rotate90 is not looked at: a value of the wrong type then raises no error,
    // and the field stays empty.
    if (with_rotate90) {
        auto rotate = reader.optional_bool("rotate90");
        if (!rotate.ok()) return Err(rotate.error());
        a.rotate90 = rotate.value();
    }
    return a;
}

} // namespace quorix_lib::printing
