/*
 * Holds the menu bar as data, built once on the first call of menu_bar, with its keys read from
 * the shortcut table's JSON. The table yields two lookups, one from item id to key and one of the
 * ids whose key is the menu's own, and each item is filled from both by its id. Keys stay in the
 * table's "+" notation until gtk_accelerator converts one.
 */
#include "shell/menu_model.h"

#include <cstdio>
#include <map>
#include <sstream>

#include <nlohmann/json.hpp>

#include "shell/shortcut_table.h"

namespace quorix_lib::menu {

std::map<std::string, std::string> accelerators_of_table(std::string_view table_json) {
    std::map<std::string, std::string> accelerators;
    // With exceptions turned off, broken text parses to a discarded value, which is no object and
    // so gives an empty result.
    auto table = nlohmann::json::parse(table_json, nullptr, false);
    if (!table.is_object() || !table.contains("actions") || !table["actions"].is_array()) return accelerators;
    for (const auto& action : table["actions"]) {
        // A malformed action, or one without a menu item, is passed over and the rest still count.
        if (!action.is_object() || !action.contains("menu") || !action["menu"].is_string()) continue;
        const auto menu_key = action.find("menuKey");
        const auto keys = action.find("keys");
        std::string key;
        // An action with menuKey "cmd+y" and keys ["cmd+shift+z"] gives "cmd+y"; without menuKey
        // it gives "cmd+shift+z". An empty menuKey string does not fall back to keys, so it leaves
        // the item without an accelerator.
        if (menu_key != action.end() && menu_key->is_string())
            key = menu_key->get<std::string>();
        else if (keys != action.end() && keys->is_array() && !keys->empty() && keys->front().is_string())
            key = keys->front().get<std::string>();
        // emplace keeps what is there: when two actions name the same menu item, the first one
        // with a key wins.
        if (!key.empty()) accelerators.emplace(action["menu"].get<std::string>(), key);
    }
    return accelerators;
}

std::set<std::string> own_items_of_table(std::string_view table_json) {
    std::set<std::string> items;
    auto table = nlohmann::json::parse(table_json, nullptr, false);
    if (!table.is_object() || !table.contains("actions") || !table["actions"].is_array()) return items;
    for (const auto& action : table["actions"]) {
        if (!action.is_object() || !action.contains("menu") || !action["menu"].is_string()) continue;
        const auto native = action.find("native");
        // Only the JSON value true counts; 1 or "true" does not mark the item.
        if (native != action.end() && native->is_boolean() && native->get<bool>())
            items.insert(action["menu"].get<std::string>());
    }
    return items;
}

namespace {

const std::set<std::string>& table_own_items() {
    static const auto items = own_items_of_table(shortcut_table_json);
    return items;
}

const std::map<std::string, std::string>& table_accelerators() {
    // The initializer runs once, so an empty table is reported once and not for each item looked
    // up.
    static const auto accelerators = [] {
        auto found = accelerators_of_table(shortcut_table_json);
        if (found.empty()) std::fprintf(stderr, "The shortcut table names no menu keys: the menu has none\n");
        return found;
    }();
    return accelerators;
}

// Every item takes its key from the shortcut table, which the page's keys and help lists come from too.
MenuEntry item(const char* id, const char* title, const char* failure) {
    // The id must equal the action's "menu" text in the table; an id not found there gives an item
    // with no key, not an error.
    auto key = table_accelerators().find(id);
    return MenuEntry{
        false,  id, title, key == table_accelerators().end() ? "" : key->second, table_own_items().count(id) > 0,
        failure};
}

MenuEntry separator() { return MenuEntry{true, "", "", "", false, ""}; }

} // namespace

const std::vector<Submenu>& menu_bar() {
    // Entries appear here in menu order. The item ids are also what handle_menu_event compares
    // against, so renaming one means changing it there and in the shortcut table too.
    static const std::vector<Submenu> bar = {
        // The program has no preferences window here, so the menu offers no Preferences... item that would
        // do nothing when chosen.
        {"Label Designer",
         {item("about", "About Label Designer", "Failed to create About menu item"), separator(),
          item("hide", "Hide Label Designer", "Failed to create Hide menu item"),
          item("hide_others", "Hide Others", "Failed to create Hide Others menu item"),
          item("show_all", "Show All", "Failed to create Show All menu item"), separator(),
          item("quit", "Quit Label Designer", "Failed to create Quit menu item")},
         "Failed to create App menu"},
        {"Edit",
         {item("undo", "Undo", "Failed to create Undo menu item"),
          item("redo", "Redo", "Failed to create Redo menu item"), separator(),
          item("cut", "Cut", "Failed to create Cut menu item"), item("copy", "Copy", "Failed to create Copy menu item"),
          item("paste", "Paste", "Failed to create Paste menu item"), separator(),
          item("select_all", "Select All", "Failed to create Select All menu item")},
         "Failed to create Edit menu"},
        {"Window",
         {item("minimize", "Minimize", "Failed to create Minimize menu item"),
          item("zoom", "Zoom", "Failed to create Zoom menu item")},
         "Failed to create Window menu"},
        {"Help",
         {item("user_manual", "User Manual", "Failed to create User Manual menu item")},
         "Failed to create Help menu"},
    };
    return bar;
}

// Modifiers are written in the order they come and the key goes last, wherever it stood:
// "cmd+shift+," becomes "<Control><Shift>comma". If several parts are no modifiers, the last of
// them is the key.
std::string gtk_accelerator(const std::string& accelerator) {
    if (accelerator.empty()) return "";
    std::string out;
    std::string key;
    std::stringstream parts(accelerator);
    std::string part;
    while (std::getline(parts, part, '+')) {
        // "+" is both the joiner and a possible key: "cmd++" splits into "cmd" and an empty part,
        // and that empty part means the "+" key.
        if (part.empty()) part = "+";
        if (part == "cmd" || part == "ctrl")
            out += "<Control>";
        else if (part == "alt")
            out += "<Alt>";
        else if (part == "shift")
            out += "<Shift>";
        else
            key = part;
    }
    // GTK knows this key by its keysym name, not by the character.
    if (key == ",") key = "comma";
    return out + key;
}

} // namespace quorix_lib::menu
