#pragma once

// The arguments the two spooler print commands share, read in their fixed order.

#include <cstdint>
#include <optional>
#include <string>

#include "common/args.h"
#include "common/result.h"

namespace quorix_lib::printing {

struct SpoolerPrintArgs {
    std::string printer_name;
    std::string image_base64;
    double label_width_mm = 0;
    double label_height_mm = 0;
    double offset_x_mm = 0;
    double offset_y_mm = 0;
    std::optional<std::int32_t> dpi;
    std::optional<bool> rotate90;
};

// The first argument that is missing or of another type ends the reading with the reader's refusal.
Result<SpoolerPrintArgs> read_spooler_print_args(const args::Reader& reader, bool with_rotate90);

} // namespace quorix_lib::printing
