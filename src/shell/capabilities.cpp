#include "shell/capabilities.h"

#include <initializer_list>
#include <string>

namespace quorix_lib {

namespace {

struct Namespace {
    const char* name;
    std::initializer_list<const char*> commands;
};

// What the core default sets, the window operations, the save dialog and the file permissions resolve to.
// Laid out by hand: one namespace a line, its commands filling the lines.
// clang-format off
const Namespace kGranted[] = {
    {"app", {"bundle_type", "identifier", "name", "register_listener", "remove_listener", "version", "framework_version"}},
    {"event", {"emit", "emit_to", "listen", "unlisten"}},
    {"image", {"from_bytes", "from_path", "new", "rgba", "size"}},
    {"menu",
     {"append", "create_default", "get", "insert", "is_checked", "is_enabled", "items", "new", "popup", "prepend",
      "remove", "remove_at", "set_accelerator", "set_as_app_menu", "set_as_help_menu_for_nsapp", "set_as_window_menu",
      "set_as_windows_menu_for_nsapp", "set_checked", "set_enabled", "set_icon", "set_text", "text"}},
    {"path", {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve", "resolve_directory"}},
    {"resources", {"close"}},
    {"tray",
     {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template", "set_menu", "set_show_menu_on_left_click",
      "set_temp_dir_path", "set_title", "set_tooltip", "set_visible"}},
    {"webview", {"get_all_webviews", "internal_toggle_devtools", "webview_position", "webview_size"}},
    {"window",
     {"available_monitors", "close", "current_monitor", "cursor_position", "destroy", "get_all_windows",
      "inner_position", "inner_size", "internal_toggle_maximize", "is_always_on_top", "is_closable", "is_decorated",
      "is_enabled", "is_focused", "is_fullscreen", "is_maximizable", "is_maximized", "is_minimizable", "is_minimized",
      "is_resizable", "is_visible", "maximize", "minimize", "monitor_from_point", "outer_position", "outer_size",
      "primary_monitor", "scale_factor", "set_focus", "start_dragging", "theme", "title", "toggle_maximize",
      "unmaximize"}},
    // The page holds a close request while it asks the user about unsaved changes, and lets it go.
    {"window", {"hold_close", "release_close"}},
    {"dialog", {"save"}},
    {"fs", {"open", "read_dir", "read_file", "write", "write_file"}},
};
// clang-format on

} // namespace

std::shared_ptr<const framework::AccessList> main_window_access_list() {
    auto acl = std::make_shared<framework::AccessList>();
    for (const auto& ns : kGranted) {
        for (const char* command : ns.commands) {
            acl->grant(std::string("plugin:") + ns.name + "|" + command,
                       framework::GrantRecord{{"main"}, {}, /*local=*/true});
        }
    }
    return acl;
}

} // namespace quorix_lib
