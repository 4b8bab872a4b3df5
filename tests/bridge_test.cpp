#include "framework/bridge.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "framework/core_plugins.h"
#include "framework/fs_scope.h"
#include "shell/capabilities.h"
#include "support/fake_app.h"

using namespace quorix_lib::framework;
using quorix_test::Answer;
using quorix_test::FakeApp;
using quorix_test::recording_reply;

namespace {

constexpr const char* kPage = "app://localhost/index.html";

// A fresh app and router for each test, so windows closed or paths allowed by one test do not
// reach the next.
struct BridgeFixture : testing::Test {
    FakeApp app;
    std::vector<std::string> handled;
    std::unique_ptr<Router> router;

    void SetUp() override {
        app.windows->add("main", true);
        app.windows->add("splashscreen", true);
        // Stands in for the application's own commands. Returning false means the name is unknown,
        // which the router reports as "not found"; an exception must come back as a rejection
        // carrying its text.
        router = std::make_unique<Router>(app.handle, quorix_lib::main_window_access_list(), [this](CommandMessage& m) {
            if (m.name == "throws") throw std::runtime_error("boom inside");
            if (m.name != "known") return false;
            handled.push_back(m.window_label);
            m.reply.resolve("42");
            return true;
        });
        router->add_plugin(make_window_plugin());
        router->add_plugin(make_event_plugin());
        router->add_plugin(make_fs_plugin());
    }

    // Returns the answer by value right after routing, so it suits only commands that are answered
    // before route() returns.
    Answer call(const std::string& cmd, const std::string& args = "null", const std::string& window = "main",
                const std::string& page = kPage) {
        // Shared between this function and the reply, which is handed over to the router.
        auto answer = std::make_shared<Answer>();
        IncomingMessage m;
        m.page_uri = page;
        m.window_label = window;
        m.command = cmd;
        m.arguments = args;
        router->route(std::move(m), recording_reply(answer));
        // Checked on every call, so each test using this helper also proves that no message is
        // left unanswered or answered twice.
        EXPECT_EQ(answer->count, 1) << cmd << " must be answered exactly once";
        return *answer;
    }
};

// text is the result when ok is true and the error otherwise.
struct RouteCase {
    const char* command;
    const char* window;
    const char* page;
    bool ok;
    const char* text;
};

// Joins the shared fixture with the table parameter; testing::TestWithParam would bring in a
// second testing::Test base.
class Routing : public BridgeFixture, public testing::WithParamInterface<RouteCase> {};

TEST_P(Routing, AnswersEachMessageOnceWithTheRightText) {
    const auto& c = GetParam();
    auto a = call(c.command, "{}", c.window, c.page);
    EXPECT_EQ(a.ok, c.ok);
    EXPECT_EQ(a.text, c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Routing,
    testing::Values(
        RouteCase{"known", "main", kPage, true, "42"},
        RouteCase{"known", "splashscreen", "app://localhost/splashscreen.html", true, "42"},
        RouteCase{"Known", "main", kPage, false, "Command Known not found"},
        RouteCase{"known ", "main", kPage, false, "Command known  not found"},
        RouteCase{"kno", "main", kPage, false, "Command kno not found"},
        RouteCase{"throws", "main", kPage, false, "boom inside"},
        RouteCase{"known", "main", "https://evil.example/", false, "Command known not allowed from this page"},
        RouteCase{"known", "main", "app://localhostile/x", false, "Command known not allowed from this page"},
        RouteCase{"plugin:window|is_maximized", "main", kPage, true, "false"},
        RouteCase{"plugin:window|is_maximized", "splashscreen", "app://localhost/splashscreen.html", false,
                  "Command plugin:window|is_maximized not allowed by ACL"},
        RouteCase{"plugin:window|is_maximized", "main", "file:///tmp/x.html", false,
                  "Command plugin:window|is_maximized not allowed by ACL"},
        RouteCase{"plugin:window|set_title", "main", kPage, false,
                  "Command plugin:window|set_title not allowed by ACL"},
        // Granted, but no plug-in serves it here.
        RouteCase{"plugin:path|join", "main", kPage, false, "Command plugin:path|join not found"}));

// Builds its message by hand because call() would set the command, which is left untouched here.
TEST_F(BridgeFixture, MessagesWithoutATextCommandAreRefused) {
    auto answer = std::make_shared<Answer>();
    IncomingMessage m;
    m.page_uri = kPage;
    m.window_label = "main";
    router->route(std::move(m), recording_reply(answer));
    EXPECT_FALSE(answer->ok);
    EXPECT_EQ(answer->count, 1);
}

// The steps build on each other: maximize, then toggle back, and destroy last because the caller's
// window is gone afterwards. Without a label in the arguments a command acts on the window the
// message came from.
TEST_F(BridgeFixture, WindowCommandsActOnTheCallersWindowOrANamedOne) {
    EXPECT_TRUE(call("plugin:window|maximize").ok);
    EXPECT_TRUE(app.windows->is_maximized("main"));
    EXPECT_EQ(call("plugin:window|is_maximized").text, "true");
    EXPECT_TRUE(call("plugin:window|toggle_maximize").ok);
    EXPECT_EQ(call("plugin:window|is_maximized").text, "false");
    // The label in the arguments wins over the calling window, and an unknown one is an error
    // rather than a fall back to "main".
    auto missing = call("plugin:window|minimize", R"({"label":"nowhere"})");
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(missing.text, "window not found: nowhere");
    EXPECT_TRUE(call("plugin:window|destroy").ok);
    EXPECT_FALSE(app.windows->exists("main"));
}

TEST_F(BridgeFixture, EventsReachOnlyThePagesThatListen) {
    std::vector<std::pair<std::string, std::string>> delivered;
    // Replaces delivery to a real page by a list. The completion callback may be empty, so it is
    // tested before the call.
    app.core->events().set_delivery([&](const std::string& label, const std::string& record, auto done) {
        delivered.emplace_back(label, record);
        if (done) done(true);
    });
    auto id = call("plugin:event|listen", R"({"event":"show-about"})");
    ASSERT_TRUE(id.ok);
    app.core->events().emit("show-about", nullptr);
    // Nobody listens for this event, and "splashscreen" listens for nothing, so the single record
    // below proves both filters.
    app.core->events().emit("other", nullptr);
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0].first, "main");
    // The id that listen answered is inserted without quotes, so the record must carry the same
    // JSON number.
    EXPECT_EQ(delivered[0].second, R"({"event":"show-about","payload":null,"id":)" + id.text + "}");

    EXPECT_TRUE(call("plugin:event|unlisten", R"({"event":"show-about","eventId":)" + id.text + "}").ok);
    app.core->events().emit("show-about", nullptr);
    // Still one: after unlisten the second emit reaches no page.
    EXPECT_EQ(delivered.size(), 1u);
}

// The order matters: the write is tried before the path is allowed, to show that the grant from
// the file scope is what makes it pass.
TEST_F(BridgeFixture, FileWriterWritesOnlyPathsTheSaveDialogHandedOut) {
    // The process id in the name keeps test runs that happen side by side out of each other's
    // folder.
    auto dir = std::filesystem::temp_directory_path() / ("quorix-fs-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    auto target = (dir / "label.png").string();
    std::string args = R"({"path":")" + target + R"(","data":"aGVsbG8="})";

    auto refused = call("plugin:fs|write_file", args);
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.text, "forbidden path: " + target);
    // A refusal must come before the file is opened, or an empty file would be left here.
    EXPECT_FALSE(std::filesystem::exists(target));

    // Takes the place of the save dialog, which hands out a path once the user has picked it.
    app.core->fs_scope().allow(target);
    EXPECT_TRUE(call("plugin:fs|write_file", args).ok);
    std::ifstream in(target);
    std::string content((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(content, "hello");

    // A path that only normalises to an allowed one is still the same file.
    auto sneaky = dir.string() + "/./label.png";
    EXPECT_TRUE(call("plugin:fs|write_file", R"({"path":")" + sneaky + R"(","data":"aGk="})").ok);
    // Permission covers one file and not its folder, so a neighbour stays forbidden.
    auto other = (dir / "other.png").string();
    EXPECT_FALSE(call("plugin:fs|write_file", R"({"path":")" + other + R"(","data":"aGk="})").ok);
    // The path is allowed here, so only the malformed Base64 data can be the reason for the
    // failure.
    EXPECT_FALSE(call("plugin:fs|write_file", R"({"path":")" + target + R"(","data":"not base64!"})").ok);
    std::filesystem::remove_all(dir);
}

// Writing over a file as a text editor does: a private file stays private, and a link is written through
// to the file it names, which every other link and name of it then shows.
TEST(WriteFileAtomically, KeepsTheFilesModeAndWritesThroughLinks) {
    namespace fs = std::filesystem;
    // Removed first as well as last, so leftovers of an earlier run with the same process id
    // cannot disturb the cases.
    const auto dir = fs::temp_directory_path() / ("quorix-write-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "elsewhere");
    // A fixed umask makes the expected modes independent of the environment: a file created with
    // 0666 ends up as 0644.
    const mode_t saved_umask = ::umask(022);
    // The mode is set in a second step because creating the file is subject to the umask, which
    // would turn 0666 into 0644.
    auto make = [&](const char* name, mode_t mode) {
        std::ofstream(dir / name) << "old";
        fs::permissions(dir / name, static_cast<fs::perms>(mode));
    };
    auto read = [](const fs::path& p) {
        std::ifstream in(p);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    };
    // Follows links and keeps only the nine permission bits, so the result can be compared with
    // the octal values in the table.
    auto mode_of = [](const fs::path& p) { return static_cast<mode_t>(fs::status(p).permissions()) & 0777; };
    // Each setup runs just before its own write. All cases share one folder, so their file names
    // must not overlap.
    struct Case {
        const char* name;
        std::function<void()> setup;
        const char* written; // the path handed to the writer
        const char* file;    // where the contents must land
        mode_t mode;
        std::vector<std::pair<std::string, std::string>> links; // each stays a link, to this target
    };
    // "shared.png" has mode 0666, which a newly created replacement would lose to the umask, so
    // the old mode has to be applied explicitly. The links are relative and absolute, single and
    // chained, and one points to a file that does not exist yet: the write must create that file
    // with the mode of a new one.
    const std::vector<Case> cases{
        {"new file", [] {}, "new.png", "new.png", 0644, {}},
        {"private file", [&] { make("private.png", 0600); }, "private.png", "private.png", 0600, {}},
        {"file the umask would narrow", [&] { make("shared.png", 0666); }, "shared.png", "shared.png", 0666, {}},
        {"link",
         [&] {
             make("elsewhere/real.png", 0600);
             fs::create_symlink("elsewhere/real.png", dir / "link.png");
         },
         "link.png",
         "elsewhere/real.png",
         0600,
         {{"link.png", "elsewhere/real.png"}}},
        {"link to a link",
         [&] {
             make("end.png", 0640);
             fs::create_symlink(dir / "end.png", dir / "middle.png");
             fs::create_symlink("middle.png", dir / "first.png");
         },
         "first.png",
         "end.png",
         0640,
         {{"first.png", "middle.png"}, {"middle.png", (dir / "end.png").string()}}},
        {"link to nothing yet",
         [&] { fs::create_symlink("elsewhere/made.png", dir / "dangling.png"); },
         "dangling.png",
         "elsewhere/made.png",
         0644,
         {{"dangling.png", "elsewhere/made.png"}}},
    };
    for (const auto& c : cases) {
        c.setup();
        auto written = write_file_atomically(dir / c.written, {'n', 'e', 'w'});
        ASSERT_TRUE(written.ok()) << c.name << ": " << written.error();
        EXPECT_EQ(read(dir / c.file), "new") << c.name;
        // symlink_status does not follow links, so this proves that the contents landed in a real
        // file at that very path.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir / c.file))) << c.name;
        EXPECT_EQ(mode_of(dir / c.file), c.mode) << c.name;
        for (const auto& [link, target] : c.links) {
            // Replacing the link itself by a new file would also make the contents readable
            // through its name; only this check tells the two apart.
            ASSERT_TRUE(fs::is_symlink(dir / link)) << c.name << ": " << link;
            EXPECT_EQ(fs::read_symlink(dir / link), target) << c.name;
        }
    }

    // A loop of links names no file: nothing is written, and the links stay.
    fs::create_symlink("loop-b", dir / "loop-a");
    // The two links name each other, so following them never reaches a file.
    fs::create_symlink("loop-a", dir / "loop-b");
    auto looped = write_file_atomically(dir / "loop-a", {'x'});
    ASSERT_FALSE(looped.ok());
    EXPECT_EQ(looped.error(), "failed to write " + (dir / "loop-a").string() + ": Too many levels of symbolic links");
    EXPECT_TRUE(fs::is_symlink(dir / "loop-a"));

    // No temporary file is left behind anywhere.
    for (const auto& entry : fs::recursive_directory_iterator(dir))
        EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << entry.path();
    ::umask(saved_umask);
    fs::remove_all(dir);
}

// Checks how a suggested name is split into a start folder and a file name. A bare name starts in
// the home folder, and a relative folder is resolved against home: "labels/x.json" opens in the
// labels folder. When the folder is missing only the folder is replaced and the name "x.pdf" is
// kept. An empty suggestion gives the home folder and an empty name.
TEST(SaveDialogStart, OpensInTheSuggestedFolderWhileItExistsElseInTheHomeFolder) {
    namespace fs = std::filesystem;
    auto home = fs::temp_directory_path() / ("quorix-home-" + std::to_string(getpid()));
    fs::create_directories(home / "labels");
    const std::string labels = (home / "labels").string();
    struct Case {
        std::string suggested;
        std::string folder;
        std::string name;
    };
    for (const auto& c : std::vector<Case>{
             {"Shelf A-203dpi-2025-03-05.png", home.string(), "Shelf A-203dpi-2025-03-05.png"},
             {labels + "/x.pdf", labels, "x.pdf"},
             {labels + "/gone/x.pdf", home.string(), "x.pdf"},
             {"labels/x.json", labels, "x.json"},
             {"", home.string(), ""},
         }) {
        auto start = save_dialog_start(c.suggested, home);
        EXPECT_EQ(start.folder, c.folder) << c.suggested;
        EXPECT_EQ(start.name, c.name) << c.suggested;
    }
    fs::remove_all(home);
}

// A page waiting for an answer would wait forever if a handler lost its reply, so destroying an
// unsettled one counts as a rejection.
TEST(Reply, AnUnansweredReplyRejectsOnceWhenDropped) {
    auto answer = std::make_shared<Answer>();
    { auto reply = recording_reply(answer); }
    EXPECT_EQ(answer->count, 1);
    EXPECT_FALSE(answer->ok);

    auto twice = std::make_shared<Answer>();
    {
        // The first call settles the reply. The later reject and resolve are ignored, and so is
        // the destructor at the end of the block, leaving one answer with the text "1".
        auto reply = recording_reply(twice);
        reply.resolve("1");
        reply.reject("late");
        reply.resolve("2");
    }
    EXPECT_EQ(twice->count, 1);
    EXPECT_EQ(twice->text, "1");
}

} // namespace
