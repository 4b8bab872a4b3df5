#pragma once

#include "framework/context.h"

namespace quorix_lib {

// Everything fixed at build time: product settings, the two windows, the access list, the assets.
framework::AppContext build_app_context();

} // namespace quorix_lib
