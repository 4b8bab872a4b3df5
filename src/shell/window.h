#pragma once

// Window commands and the routines the menu shares with them.

#include <string>

#include "common/result.h"
#include "framework/app_handle.h"

namespace quorix_lib::window {

// Hiding must never strand the user without a way back, so "main" is iconified rather than unmapped.
Result<void> hide_main_window(framework::AppHandle app);
// Brings "main" back to the front (Show All, Hide Others).
void show_main_window(framework::AppHandle app);
Result<void> emit_show_about(framework::AppHandle app);
Result<void> emit_show_preferences(framework::AppHandle app);

void close_window(framework::AppHandle app, const std::string& label);
void minimize_window(framework::AppHandle app, const std::string& label);
Result<void> toggle_maximize_window(framework::AppHandle app, const std::string& label);

const char* platform_name();

} // namespace quorix_lib::window
