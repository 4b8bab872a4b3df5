/*
 * Window commands that act on the core's window list by label, or emit an event with a null
 * payload for a listener to act on.
 */
#include "shell/window.h"

#include "framework/app_core.h"

namespace quorix_lib::window {

Result<void> hide_main_window(framework::AppHandle app) {
    auto& windows = app.core()->windows();
    // A missing "main" is not an error here: nothing is iconified and the caller still gets
    // success.
    if (windows.exists("main")) windows.minimize("main");
    return {};
}

void show_main_window(framework::AppHandle app) {
    auto& windows = app.core()->windows();
    if (!windows.exists("main")) return;
    windows.show("main");
    windows.focus("main");
}

Result<void> emit_show_about(framework::AppHandle app) {
    app.core()->events().emit("show-about", nullptr);
    return {};
}

Result<void> emit_show_preferences(framework::AppHandle app) {
    app.core()->events().emit("show-preferences", nullptr);
    return {};
}

// The label is passed on unchecked and no result comes back, unlike toggle_maximize_window, which
// reports an unknown label.
void close_window(framework::AppHandle app, const std::string& label) { app.core()->windows().request_close(label); }

void minimize_window(framework::AppHandle app, const std::string& label) { app.core()->windows().minimize(label); }

Result<void> toggle_maximize_window(framework::AppHandle app, const std::string& label) {
    auto& windows = app.core()->windows();
    if (!windows.exists(label)) return Err("window not found: " + label);
    // No state is kept here; the direction follows what the window list reports at this call.
    if (windows.is_maximized(label))
        windows.unmaximize(label);
    else
        windows.maximize(label);
    return {};
}

const char* platform_name() { return "linux"; }

} // namespace quorix_lib::window
