#pragma once

#include "framework/assets.h"

namespace quorix_lib {

// The built front end, compressed into the executable at build time.
const framework::AssetTable& embedded_assets();

} // namespace quorix_lib
