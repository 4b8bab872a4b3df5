/*
 * Checks which commands the main window's access list admits, and how a hand-built list weighs
 * refusals against grants. A table drives the real list through check(), which takes the command,
 * the window label, the web view label and whether the caller is local. Further tests pin the size
 * of the granted set and the wildcard matching that label patterns such as "splash*" call for.
 */
#include "shell/capabilities.h"

#include <gtest/gtest.h>

#include "framework/acl.h"

namespace {

// One call to the list and whether it must pass; a row that is not admitted must also fail with
// the exact refusal text.
struct AclCase {
    const char* command;
    const char* window;
    bool local;
    bool admitted;
};

class MainWindowAccess : public testing::TestWithParam<AclCase> {};

TEST_P(MainWindowAccess, AdmitsOnlyTheGrantForMainFromOurOrigin) {
    const auto& c = GetParam();
    auto acl = quorix_lib::main_window_access_list();
    // The window's label serves as the web view's label too, so a row needs only one name.
    auto result = acl->check(c.command, c.window, c.window, c.local);
    EXPECT_EQ(result.ok(), c.admitted) << c.command << " from " << c.window;
    if (!c.admitted) {
        EXPECT_EQ(result.error(), std::string("Command ") + c.command + " not allowed by ACL");
    }
}

// Refused rows differ from a grant in one respect at a time: another window, a command without a
// grant, a caller that is not local. "Main" and "plugin:window|close " with its trailing blank
// show that names are compared exactly, with no case folding or trimming.
INSTANTIATE_TEST_SUITE_P(
    Table, MainWindowAccess,
    testing::Values(
        AclCase{"plugin:window|start_dragging", "main", true, true},
        AclCase{"plugin:window|destroy", "main", true, true}, AclCase{"plugin:window|is_maximized", "main", true, true},
        AclCase{"plugin:event|listen", "main", true, true}, AclCase{"plugin:dialog|save", "main", true, true},
        AclCase{"plugin:fs|write_file", "main", true, true}, AclCase{"plugin:window|hold_close", "main", true, true},
        AclCase{"plugin:window|release_close", "main", true, true},
        AclCase{"plugin:window|hold_close", "splashscreen", true, false},
        AclCase{"plugin:window|set_title", "main", true, false}, AclCase{"plugin:window|hide", "main", true, false},
        AclCase{"plugin:dialog|open", "main", true, false}, AclCase{"plugin:log|log", "main", true, false},
        AclCase{"plugin:window|close", "splashscreen", true, false},
        AclCase{"plugin:event|listen", "splashscreen", true, false},
        AclCase{"plugin:window|close", "main", false, false}, AclCase{"plugin:window|close", "Main", true, false},
        AclCase{"plugin:window|close ", "main", true, false}));

TEST(MainWindowAccess, GrantsExactlyTheResolvedCommandSet) {
    // The count is pinned, so adding or removing a grant means changing this number as well.
    auto names = quorix_lib::main_window_access_list()->granted_commands();
    // The framework's resolved set and the two commands of the held close request.
    EXPECT_EQ(names.size(), 104u);
    // rfind with position 0 can match only at the start, so this is a prefix test.
    for (const auto& n : names) EXPECT_EQ(n.rfind("plugin:", 0), 0u) << n;
}

// The main window's list refuses nothing, but the check honours refusals as the list's data may hold them:
// a refusal that names the caller outweighs every grant, and names it by window, web view and origin alike.
TEST(AccessList, ARefusalNamingTheCallerOutweighsItsGrants) {
    using quorix_lib::framework::AccessList;
    using quorix_lib::framework::GrantRecord;
    AccessList acl;
    for (const char* command : {"plugin:window|close", "plugin:window|minimize"}) {
        // Two grants for each command, one for local callers and one for the others, both for
        // every window. Whatever fails below therefore fails because of the refusal.
        acl.grant(command, GrantRecord{{"*"}, {}, true});
        acl.grant(command, GrantRecord{{"*"}, {}, false});
    }
    // The window patterns and the web view patterns are alternatives: "main" with the web view
    // "preview" is refused although "main" does not match "splash*". The origin flag must agree as
    // well.
    acl.refuse("plugin:window|close", GrantRecord{{"splash*"}, {"preview"}, true});
    struct Case {
        const char* command;
        const char* window;
        const char* webview;
        bool local;
        bool admitted;
    };
    for (const auto& c : std::vector<Case>{
             {"plugin:window|close", "main", "main", true, true},
             {"plugin:window|close", "splashscreen", "splashscreen", true, false},
             {"plugin:window|close", "main", "preview", true, false},
             {"plugin:window|close", "splashscreen", "splashscreen", false, true}, // the refusal is for our origin
             {"plugin:window|minimize", "splashscreen", "preview", true, true},    // and for its command only
         }) {
        auto result = acl.check(c.command, c.window, c.webview, c.local);
        EXPECT_EQ(result.ok(), c.admitted) << c.command << " from " << c.window << "/" << c.webview << " " << c.local;
        if (!result.ok()) {
            EXPECT_EQ(result.error(), std::string("Command ") + c.command + " not allowed by ACL");
        }
    }
}

// A star may stand for nothing: "*" matches the empty text, and the last star of "*n*" matches the
// nothing after the final n of "splashscreen". A question mark needs exactly one character, so
// "m?in" fails on "mn". The pattern must cover the whole text, which is why "main" does not match
// "main2".
TEST(Glob, MatchesStarsAndQuestionMarks) {
    using quorix_lib::framework::glob_match;
    EXPECT_TRUE(glob_match("main", "main"));
    EXPECT_FALSE(glob_match("main", "main2"));
    EXPECT_TRUE(glob_match("ma*", "main"));
    EXPECT_TRUE(glob_match("*", ""));
    EXPECT_TRUE(glob_match("m?in", "main"));
    EXPECT_FALSE(glob_match("m?in", "mn"));
    EXPECT_TRUE(glob_match("*n*", "splashscreen"));
}

} // namespace
