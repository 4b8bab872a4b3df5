#pragma once

#include "common/result.h"
#include "framework/app_handle.h"

namespace quorix_lib {

// Builds the whole native side and runs the event loop; returns the process's exit status.
int run();

// The setup hook: the menu bar, then the backend start-up task.
Result<void> setup_app(framework::AppHandle app);

} // namespace quorix_lib
