#include "shell/menu_model.h"

#include <sstream>

namespace quorix_lib::menu {

namespace {

MenuEntry item(const char* id, const char* title, const char* accelerator, const char* failure) {
    return MenuEntry{false, id, title, accelerator, failure};
}

MenuEntry separator() { return MenuEntry{true, "", "", "", ""}; }

} // namespace

const std::vector<Submenu>& menu_bar() {
    static const std::vector<Submenu> bar = {
        // The program has no preferences window here, so the menu offers no Preferences... item that would
        // do nothing when chosen.
        {"Label Designer",
         {item("about", "About Label Designer", "", "Failed to create About menu item"), separator(),
          item("hide", "Hide Label Designer", "cmd+h", "Failed to create Hide menu item"),
          item("hide_others", "Hide Others", "cmd+alt+h", "Failed to create Hide Others menu item"),
          item("show_all", "Show All", "", "Failed to create Show All menu item"), separator(),
          item("quit", "Quit Label Designer", "cmd+q", "Failed to create Quit menu item")},
         "Failed to create App menu"},
        {"Edit",
         {item("undo", "Undo", "cmd+z", "Failed to create Undo menu item"),
          item("redo", "Redo", "cmd+shift+z", "Failed to create Redo menu item"), separator(),
          item("cut", "Cut", "cmd+x", "Failed to create Cut menu item"),
          item("copy", "Copy", "cmd+c", "Failed to create Copy menu item"),
          item("paste", "Paste", "cmd+v", "Failed to create Paste menu item"), separator(),
          item("select_all", "Select All", "cmd+a", "Failed to create Select All menu item")},
         "Failed to create Edit menu"},
        {"Window",
         {item("minimize", "Minimize", "cmd+m", "Failed to create Minimize menu item"),
          item("zoom", "Zoom", "", "Failed to create Zoom menu item")},
         "Failed to create Window menu"},
        {"Help", {item("user_manual", "User Manual", "", "Failed to create User Manual menu item")},
         "Failed to create Help menu"},
    };
    return bar;
}

std::string gtk_accelerator(const std::string& accelerator) {
    if (accelerator.empty()) return "";
    std::string out;
    std::string key;
    std::stringstream parts(accelerator);
    std::string part;
    while (std::getline(parts, part, '+')) {
        if (part.empty()) part = "+";
        if (part == "cmd")
            out += "<Control>";
        else if (part == "alt")
            out += "<Alt>";
        else if (part == "shift")
            out += "<Shift>";
        else
            key = part;
    }
    if (key == ",") key = "comma";
    return out + key;
}

} // namespace quorix_lib::menu
