#pragma once

// The command print_raw_image: a label picture to the spooler at label size, never turned.

#include "common/args.h"
#include "common/result.h"

namespace quorix_lib::printing {

// Reads printerName, imageBase64, labelWidthMm, labelHeightMm, offsetXMm, offsetYMm (required) and dpi
// (optional); a key named rotate90 is not read.
Result<void> print_raw_image(const args::Reader& reader);

} // namespace quorix_lib::printing
