#pragma once

// The command print_raw_image_cross_platform: as print_raw_image, with an optional 90-degree turn.

#include "common/args.h"
#include "common/result.h"

namespace quorix_lib::printing_cross_platform {

// Reads the arguments of print_raw_image and then rotate90 (optional boolean).
Result<void> print_raw_image_cross_platform(const args::Reader& reader);

} // namespace quorix_lib::printing_cross_platform
