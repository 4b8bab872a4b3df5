#pragma once

// What the menu's items do, apart from the editing items, which act in the focused page.

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "framework/app_handle.h"

namespace quorix_lib::menu {

void handle_menu_event(framework::AppHandle app, const std::string& id);

// Quit asks "main" to close first, so its page can keep its settings (and ask about unsaved work); the
// application ends once "main" is gone. A page that cannot answer does not block it.
void quit_application(framework::AppHandle app);
void install_quit_handling(framework::AppHandle app);

// Opens the manual; when that fails, the page of "main" is told (event "user-manual-failed") where it lies.
void open_user_manual(framework::AppHandle app);
// The event's payload: the manual's path, whether it is there, and the reason it did not open.
nlohmann::json user_manual_failure(const std::filesystem::path& manual, const std::string& error);

} // namespace quorix_lib::menu
