#pragma once

// The menu bar as data: what the GTK builder puts on screen and what tests compare against.

#include <string>
#include <vector>

namespace quorix_lib::menu {

struct MenuEntry {
    bool separator = false;
    std::string id;
    std::string title;
    std::string accelerator; // "cmd", "alt", "shift" and the key joined by "+"; empty for none
    std::string failure;     // the message when the item cannot be created
};

struct Submenu {
    std::string title;
    std::vector<MenuEntry> entries;
    std::string failure;
};

const std::vector<Submenu>& menu_bar();

// A GTK accelerator string ("<Control><Alt>h") for the notation above; "cmd" is the Control key here.
std::string gtk_accelerator(const std::string& accelerator);

} // namespace quorix_lib::menu
