/*
 * Turns the id of a chosen menu item into a window operation, a request to the page or background
 * work. Quitting takes two steps that share one flag in the core's state: the request sets it and
 * asks "main" to close, and a callback run when a window is destroyed ends the program if it is
 * set. install_quit_handling has to run before the first quit for this; without it a quit ends the
 * program at once.
 */
#include "shell/menu_events.h"

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <string_view>

#include "common/paths.h"
#include "framework/app_core.h"
#include "shell/url.h"
#include "shell/window.h"

namespace quorix_lib::menu {

namespace {

struct QuitState {
    // Tells a close of "main" that Quit asked for from another close, on which the callback does
    // nothing.
    std::atomic<bool> requested{false};
};

void report(const char* prefix, const Result<void>& result) {
    if (!result.ok()) std::fprintf(stderr, "%s%s\n", prefix, result.error().c_str());
}

} // namespace

void install_quit_handling(framework::AppHandle app) {
    // The core's state and the callback share this one object, so the flag set in quit_application
    // is the one the callback reads.
    auto state = std::make_shared<QuitState>();
    app.core()->state().manage<QuitState>(state);
    // The core keeps this callback, so it holds the core by plain pointer: a handle in it would keep the
    // core alive through itself, and nothing the core owns would ever be released.
    framework::AppCore* core = app.core();
    core->on_window_destroyed([core, state](const std::string& label) {
        if (label == "main" && state->requested) core->quit();
    });
}

void quit_application(framework::AppHandle app) {
    auto state = app.core()->state().try_get<QuitState>();
    auto& windows = app.core()->windows();
    // Without the flag or without "main" no destroyed window could lead to quit(), so it is called
    // directly.
    if (!state || !windows.exists("main")) {
        app.core()->quit();
        return;
    }
    // Set before the close is requested: "main" could be gone before a later line ran, and the
    // callback would then find the flag unset.
    state->requested = true;
    windows.request_close("main");
}

nlohmann::json user_manual_failure(const std::filesystem::path& manual, const std::string& error) {
    constexpr std::string_view launch_prefix = "Failed to open file: ";
    std::error_code ec;
    nlohmann::json failure = nlohmann::json::object();
    failure["path"] = manual.string();
    // With the error code, a path that cannot be examined counts as not found instead of throwing.
    failure["found"] = std::filesystem::exists(manual, ec);
    // "Failed to open file: no access" becomes "no access"; any other text passes unchanged.
    failure["error"] = error.starts_with(launch_prefix) ? error.substr(launch_prefix.size()) : error;
    return failure;
}

void open_user_manual(framework::AppHandle app) {
    app.core()->runtime().spawn([app] {
        auto opened = url_handler::open_resource_file(app, "README.html");
        report("Failed to open README.html: ", opened);
        // The menu has no other way to answer: without this the item would seem to do nothing.
        if (!opened.ok())
            app.core()->events().emit("user-manual-failed",
                                      user_manual_failure(paths::resource_dir() / "README.html", opened.error()),
                                      std::string("main"));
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
        // Both ids bring up the main window; an id that matches no branch is ignored.
        window::show_main_window(app);
    }
}

} // namespace quorix_lib::menu
