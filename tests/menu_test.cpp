/*
 * Checks the menu from its fixed contents to what its items do. The bar is compared first with a
 * written-out list and then with the shortcut table on disk, so the code and the table cannot
 * drift apart unnoticed; small tables in the tests cover malformed input. The MenuEvents tests
 * send item ids to handle_menu_event on a fake app and read the result from the window calls it
 * recorded, the event records delivered, or a count of quits. The last test covers the report for
 * a user manual that could not be opened.
 */
#include "shell/menu_model.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include <unistd.h>

#include "framework/app_core.h"
#include "shell/menu_events.h"
#include "support/fake_app.h"

namespace menu = quorix_lib::menu;

namespace {

// Each entry is written as id|title|key, so an item without a key ends in a bar, as in
// "zoom|Zoom|".
TEST(MenuBar, HasTheItemsInOrderWithTheirIdsTitlesAndKeys) {
    // "-" is a separator.
    const std::vector<std::pair<std::string, std::vector<std::string>>> expected = {
        {"Label Designer",
         {"about|About Label Designer|", "-", "hide|Hide Label Designer|cmd+h", "hide_others|Hide Others|cmd+alt+h",
          "show_all|Show All|", "-", "quit|Quit Label Designer|cmd+q"}},
        {"Edit",
         {"undo|Undo|cmd+z", "redo|Redo|cmd+shift+z", "-", "cut|Cut|cmd+x", "copy|Copy|cmd+c", "paste|Paste|cmd+v", "-",
          "select_all|Select All|cmd+a"}},
        {"Window", {"minimize|Minimize|cmd+m", "zoom|Zoom|"}},
        {"Help", {"user_manual|User Manual|"}},
    };
    const auto& bar = menu::menu_bar();
    // Stops the test on a different count, since the loop indexes expected by the bar's positions.
    ASSERT_EQ(bar.size(), expected.size());
    for (std::size_t i = 0; i < bar.size(); ++i) {
        EXPECT_EQ(bar[i].title, expected[i].first);
        std::vector<std::string> items;
        for (const auto& e : bar[i].entries)
            items.push_back(e.separator ? "-" : e.id + "|" + e.title + "|" + e.accelerator);
        EXPECT_EQ(items, expected[i].second) << bar[i].title;
    }
}

// The menu shows the keys of the program's one shortcut table, the file the page's keys and help lists
// are made from: every item the table names is on the bar with the table's key, and no other item has one.
TEST(MenuBar, TakesEveryKeyFromTheShortcutTable) {
    std::ifstream file(QUORIX_SHORTCUT_TABLE);
    ASSERT_TRUE(file) << QUORIX_SHORTCUT_TABLE;
    std::stringstream text;
    text << file.rdbuf();
    auto table = menu::accelerators_of_table(text.str());
    // An empty table would match a bar that shows no keys at all, and the comparison below would
    // then prove nothing.
    ASSERT_FALSE(table.empty());
    std::map<std::string, std::string> shown;
    for (const auto& sub : menu::menu_bar())
        for (const auto& e : sub.entries)
            if (!e.separator && !e.accelerator.empty()) shown.emplace(e.id, e.accelerator);
    // Comparing whole maps works both ways: a key missing from the bar and a key the table does
    // not name both fail.
    EXPECT_EQ(shown, table);
}

TEST(MenuBar, ReadsAnItemsKeyFromATable) {
    auto accelerators = menu::accelerators_of_table(R"({"actions": [
        {"id": "redo", "keys": ["cmd+y", "cmd+shift+z"], "menu": "redo", "menuKey": "cmd+shift+z"},
        {"id": "undo", "keys": ["cmd+z"], "menu": "undo"},
        {"id": "paste", "keys": ["cmd+v"]},
        {"id": "odd", "menu": 7}
    ]})");
    // redo takes its menuKey although cmd+y comes first in its keys, and undo, without a menuKey,
    // takes its one key. paste names no menu item and the menu of odd is not a string, so both are
    // left out.
    EXPECT_EQ(accelerators, (std::map<std::string, std::string>{{"redo", "cmd+shift+z"}, {"undo", "cmd+z"}}));
    // Text that is not JSON, a wrong top level, actions that are no array and entries that are no
    // objects must each give an empty map.
    for (const char* junk : {"", "[]", "{\"actions\": 3}", "{\"actions\": [1, \"x\"]}"})
        EXPECT_TRUE(menu::accelerators_of_table(junk).empty()) << junk;
}

// The items whose keys act while the page does not answer are the ones the table marks as the menu's own, and
// no others.
TEST(MenuBar, KeepsItsOwnKeysForTheItemsTheTableMarks) {
    std::ifstream file(QUORIX_SHORTCUT_TABLE);
    ASSERT_TRUE(file) << QUORIX_SHORTCUT_TABLE;
    std::stringstream text;
    text << file.rdbuf();
    std::set<std::string> own;
    for (const auto& sub : menu::menu_bar())
        for (const auto& e : sub.entries)
            if (e.own_key) own.insert(e.id);
    EXPECT_EQ(own, menu::own_items_of_table(text.str()));
    // The comparison above would still pass if the bar and the table changed together; this list
    // makes such a change show up here.
    EXPECT_EQ(own, (std::set<std::string>{"hide", "hide_others", "minimize", "quit"}));
}

TEST(MenuBar, ReadsTheMenusOwnItemsFromATable) {
    // An item counts as the menu's own only if its action names a menu item and has native as the
    // boolean true. The string "yes" does not count, nor does native without a menu.
    struct Case {
        const char* table;
        std::set<std::string> own;
    };
    const Case cases[] = {
        {R"({"actions": [{"id": "quit", "keys": ["cmd+q"], "menu": "quit", "native": true}]})", {"quit"}},
        {R"({"actions": [{"id": "undo", "keys": ["cmd+z"], "menu": "undo"}]})", {}},
        {R"({"actions": [{"id": "undo", "keys": ["cmd+z"], "menu": "undo", "native": false}]})", {}},
        {R"({"actions": [{"id": "odd", "keys": ["cmd+o"], "menu": "odd", "native": "yes"}]})", {}},
        {R"({"actions": [{"id": "quit", "keys": ["cmd+q"], "native": true}]})", {}},
        {"", {}},
        {"[]", {}},
        {R"({"actions": 3})", {}},
        {R"({"actions": [1, "x"]})", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(menu::own_items_of_table(c.table), c.own) << c.table;
}

TEST(MenuBar, AcceleratorsBecomeControlKeys) {
    EXPECT_EQ(menu::gtk_accelerator("cmd+,"), "<Control>comma");
    EXPECT_EQ(menu::gtk_accelerator("cmd+h"), "<Control>h");
    EXPECT_EQ(menu::gtk_accelerator("cmd+alt+h"), "<Control><Alt>h");
    EXPECT_EQ(menu::gtk_accelerator("cmd+shift+z"), "<Control><Shift>z");
    EXPECT_EQ(menu::gtk_accelerator(""), "");
}

// Joins each delivered event's label and record into one string, and has main listen for the two
// events that the menu items send to the page.
struct MenuEvents : testing::Test {
    quorix_test::FakeApp app;
    std::vector<std::string> events;
    void SetUp() override {
        app.core->events().set_delivery(
            [this](const std::string& label, const std::string& record, auto) { events.push_back(label + record); });
        app.core->events().listen("main", "show-about");
        app.core->events().listen("main", "show-preferences");
    }
};

TEST_F(MenuEvents, ItemsActOnMainOrTellThePage) {
    app.windows->add("main", true);
    // The same id toggles: the first zoom maximizes main and the second restores it.
    menu::handle_menu_event(app.handle, "zoom");
    EXPECT_TRUE(app.windows->is_maximized("main"));
    menu::handle_menu_event(app.handle, "zoom");
    EXPECT_FALSE(app.windows->is_maximized("main"));
    menu::handle_menu_event(app.handle, "hide");
    menu::handle_menu_event(app.handle, "show_all");
    menu::handle_menu_event(app.handle, "minimize");
    menu::handle_menu_event(app.handle, "about");
    // This id is not among the bar's items listed above, yet the handler still answers it.
    menu::handle_menu_event(app.handle, "preferences");
    menu::handle_menu_event(app.handle, "Zoom"); // ids are compared exactly
    // hide minimizes main, which is the first "minimize main"; show_all shows and then focuses it;
    // minimize adds the last call. The two items meant for the page and the miswritten "Zoom"
    // leave no window call.
    EXPECT_EQ(app.windows->calls_copy(), (std::vector<std::string>{"maximize main", "unmaximize main", "minimize main",
                                                                   "show main", "focus main", "minimize main"}));
    ASSERT_EQ(events.size(), 2u);
    // The searched text spans two members, so it also requires payload to follow event directly,
    // with no space between them.
    EXPECT_NE(events[0].find(R"("event":"show-about","payload":null)"), std::string::npos);
    EXPECT_NE(events[1].find(R"("event":"show-preferences")"), std::string::npos);
}

TEST_F(MenuEvents, WithoutMainTheWindowItemsDoNothing) {
    for (const char* id : {"hide", "zoom", "minimize", "show_all"}) menu::handle_menu_event(app.handle, id);
    EXPECT_TRUE(app.windows->calls_copy().empty());
}

TEST_F(MenuEvents, QuitClosesMainThroughItsPageThenEnds) {
    int quits = 0;
    app.core->set_quit([&] { ++quits; });
    app.windows->add("main", true);
    app.windows->add("splashscreen", true);
    menu::install_quit_handling(app.handle);
    menu::handle_menu_event(app.handle, "quit");
    // Quitting only asks main to close; the splash screen gets no call, and the program must not
    // end yet.
    EXPECT_EQ(app.windows->calls_copy(), (std::vector<std::string>{"close main"}));
    EXPECT_EQ(quits, 0);
    // The end comes with the news that main is gone, even though the splash screen was never
    // closed.
    app.core->notify_window_destroyed("main");
    EXPECT_EQ(quits, 1);
}

// With no main window there is no destruction to wait for, so the quit callback must run within
// the menu event itself.
TEST_F(MenuEvents, QuitWithoutMainEndsAtOnce) {
    int quits = 0;
    app.core->set_quit([&] { ++quits; });
    menu::install_quit_handling(app.handle);
    menu::handle_menu_event(app.handle, "quit");
    EXPECT_EQ(quits, 1);
}

TEST(UserManual, AFailureTellsWhereTheManualIsAndWhetherItIsThere) {
    namespace fs = std::filesystem;
    // The process id in the name keeps test processes running side by side out of each other's
    // folder.
    auto dir = fs::temp_directory_path() / ("quorix-manual-" + std::to_string(getpid()));
    fs::create_directories(dir);
    auto manual = dir / "README.html";

    // The folder exists but the file does not yet, so found must be false.
    auto missing = menu::user_manual_failure(manual, "Resource file not found: README.html");
    EXPECT_EQ(missing["path"], manual.string());
    EXPECT_EQ(missing["found"], false);
    EXPECT_EQ(missing["error"], "Resource file not found: README.html");

    // The unnamed stream closes at the end of this statement, so the file is there for the next
    // call.
    std::ofstream(manual) << "<html></html>";
    auto unopened = menu::user_manual_failure(manual, "Failed to open file: No application is registered");
    EXPECT_EQ(unopened["found"], true);
    // The leading "Failed to open file: " is dropped here, while the "Resource file not found: "
    // above stays in the error.
    EXPECT_EQ(unopened["error"], "No application is registered");
    fs::remove_all(dir);
}

} // namespace
