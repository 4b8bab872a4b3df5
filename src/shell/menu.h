#pragma once

#include "common/result.h"
#include "framework/app_handle.h"

namespace quorix_lib::menu {

// Builds the menu bar of "main" and installs its event handler.
Result<void> build_app_menu(framework::AppHandle app);

} // namespace quorix_lib::menu
