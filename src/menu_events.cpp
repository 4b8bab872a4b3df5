/*
 * Carries out menu commands chosen by string id and ties quitting to the closing of the main
 * window. quit_application raises a flag shared through the core's state and asks that window to
 * close; the callback from install_quit_handling quits the core once the window is destroyed.
 * install_quit_handling has to run first for this path, as quitting is immediate without its
 * state.
 */
#include "menu_events.h"

#include <atomic>
#include <cstdio>

#include "framework/app_core.h"
#include "url.h"
#include "window.h"

namespace quorix_lib::menu {

namespace {

struct QuitState {
    std::atomic<bool> requested{false};
};

void report(const char* prefix, const Result<void>& result) {
    if (!result.ok()) std::fprintf(stderr, "%s%s\n", prefix, result.error().c_str());
}

} // namespace

void install_quit_handling(framework::AppHandle app) {
    auto state = std::make_shared<QuitState>();
    app.core()->state().manage<QuitState>(state);
    // The core keeps this callback, so it holds the core by plain pointer: a handle in it would keep the
    // core alive through itself, and nothing the core owns would ever be released.
    framework::AppCore* core = app.core();
    core->on_window_destroyed([core, state](const std::string& label) {
        // Destroying the main window without a quit request does not quit the core here, nor does
        // destroying another window.
        if (label == "main" && state->requested) core->quit();
    });
}

void quit_application(framework::AppHandle app) {
    auto state = app.core()->state().try_get<QuitState>();
    auto& windows = app.core()->windows();
    // With no main window there is no destruction to wait for, so the core quits directly.
    if (!state || !windows.exists("main")) {
        app.core()->quit();
        return;
    }
    // Set before the close request, so the callback finds it true even if the window is destroyed
    // during that call.
    state->requested = true;
    windows.request_close("main");
}

void open_user_manual(framework::AppHandle app) {
    // The task captures its own copy of the handle, as it may run after this function has
    // returned.
    app.core()->runtime().spawn([app] {
        report("Failed to open README.html: ", url_handler::open_resource_file(app, "README.html"));
    });
}

void handle_menu_event(framework::AppHandle app, const std::string& id) {
    auto& windows = app.core()->windows();
    if (id == "hide") {
        report("Failed to hide app: ", window::hide_main_window(app));
    } else if (id == "quit") {
        quit_application(app);
    } else if (id == "zoom") {
        if (windows.exists("main")) {
            if (windows.is_maximized("main"))
                windows.unmaximize("main");
            else
                windows.maximize("main");
        }
    } else if (id == "about") {
        report("Failed to show About window: ", window::emit_show_about(app));
    } else if (id == "preferences") {
        report("Failed to show Preferences: ", window::emit_show_preferences(app));
    } else if (id == "minimize") {
        if (windows.exists("main")) windows.minimize("main");
    } else if (id == "user_manual") {
        open_user_manual(app);
    } else if (id == "show_all" || id == "hide_others") {
        // Both ids only show the main window. An id that matches no branch does nothing.
        window::show_main_window(app);
    }
}

} // namespace quorix_lib::menu
