#pragma once

// The menu bar as data: what the GTK builder puts on screen and what tests compare against.

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace quorix_lib::menu {

struct MenuEntry {
    bool separator = false;
    std::string id;
    std::string title;
    std::string accelerator; // "cmd", "alt", "shift" and the key joined by "+"; empty for none
    bool own_key = false;    // the item's key is the menu's alone: it acts even while the page does not answer
    std::string failure;     // the message when the item cannot be created
};

struct Submenu {
    std::string title;
    std::vector<MenuEntry> entries;
    std::string failure;
};

// The menu bar; each item's accelerator is its key in the program's shortcut table, or none.
const std::vector<Submenu>& menu_bar();

// The accelerator of each menu item that a shortcut table (its JSON text) gives a key: the key the action
// names for its menu item, else its first key. Empty when the text is no table.
std::map<std::string, std::string> accelerators_of_table(std::string_view table_json);

// The menu items whose actions the table marks as the native menu's own (the page leaves their keys alone).
// Empty when the text is no table.
std::set<std::string> own_items_of_table(std::string_view table_json);

// A GTK accelerator string ("<Control><Alt>h") for the notation above; "cmd" is the Control key here.
std::string gtk_accelerator(const std::string& accelerator);

} // namespace quorix_lib::menu
