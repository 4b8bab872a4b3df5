/*
 * Exercises the store that keeps unsaved designs on disk so that a later start can take them back.
 * The tests open one or more stores on a temporary folder and compare the answers of keep, take,
 * drop and kept with the files found there. Stores open side by side stand for programs running at
 * once, and a forked child killed by a signal stands for one that crashed. A copy is a .json file
 * with a .lock file of the same stem, and it stays with the store that wrote or took it while that
 * store lives. The last test covers only how the state folder is derived from the environment.
 */
#include "shell/recovery_store.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "common/paths.h"

namespace fs = std::filesystem;
using quorix_lib::recovery::RecoveryStore;

namespace {

// The raw literal keeps its backslashes, so "content" is a JSON string that itself holds JSON
// text. The whole must stay a valid object, because take refuses anything else.
const std::string kDesign = R"({"format":"test copy","name":"Shelf","content":"{\"className\":\"Stage\"}"})";

// A file that cannot be opened reads as empty text, so the checks built on this compare with text
// that is not empty.
std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The temporary stream closes at the end of the statement, so the bytes are in the file before the
// caller's next step. It creates no folders: the parent must exist already.
void write(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Only the permission bits are returned, without the file type, so results compare directly with
// values such as 0600.
mode_t mode_of(const fs::path& path) {
    struct stat st;
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st.st_mode & 0777;
}

// Googletest builds a new fixture for each test, so no files carry over from one test to another.
struct RecoveryFolder : testing::Test {
    fs::path root;
    // Lies two levels below root and is not created by SetUp, so a store has to make the missing
    // parents itself. Tests that plant files before opening a store create it first.
    fs::path folder;

    void SetUp() override {
        // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not
        // a pointer to a literal.
        char pattern[] = "/tmp/quorix-recovery-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root = pattern;
        folder = root / "state" / "quorix";
    }
    void TearDown() override { fs::remove_all(root); }

    // The names in the folder, sorted.
    std::vector<std::string> names() const {
        std::vector<std::string> found;
        std::error_code ec;
        // With the error code given, a folder that does not exist yields no entries instead of an
        // exception, so names() and copies() are then simply empty.
        for (const auto& entry : fs::directory_iterator(folder, ec)) found.push_back(entry.path().filename().string());
        std::sort(found.begin(), found.end());
        return found;
    }
    // Goes by the suffix and the absence of a leading dot, so lock files and hidden temporary
    // files are left out. It does not check the id: "recovery-XYZ.json" would count.
    std::vector<fs::path> copies() const {
        std::vector<fs::path> found;
        for (const auto& name : names())
            if (name.size() > 5 && name.substr(name.size() - 5) == ".json" && name.front() != '.')
                found.push_back(folder / name);
        return found;
    }

    // A program that keeps a copy and is then killed at once, with no chance to tidy anything up.
    void killed_program_keeps(const std::string& text) {
        // The pipe tells the parent when the copy is written; killing the child on a timer could
        // strike before or during keep. The tests call this helper before they open a store of
        // their own, so the child inherits no open store from the parent.
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(ready[0]);
            RecoveryStore store(folder);
            char ok = store.keep("main", text).ok() ? 'y' : 'n';
            if (::write(ready[1], &ok, 1) != 1) ::_exit(1);
            // The child must never leave this block: returning would run the store's destructor
            // and then the rest of the test a second time. Waiting here keeps the store alive
            // until SIGKILL, which runs no destructors.
            for (;;) ::pause();
        }
        ::close(ready[1]);
        char ok = 0;
        // The parent has closed its own write end by now, so if the child dies before it reports,
        // this read returns 0 and the check fails instead of waiting for ever.
        ASSERT_EQ(::read(ready[0], &ok, 1), 1);
        ::close(ready[0]);
        ASSERT_EQ(ok, 'y');
        ::kill(child, SIGKILL);
        // Waiting makes sure the child is really gone, with its open files closed by the kernel,
        // before the test looks for what it left.
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));
    }
};

TEST_F(RecoveryFolder, ACopyIsWrittenWholeOverTheLastAndOnlyItsOwnerMayReadIt) {
    struct Case {
        const char* what;
        std::optional<mode_t> folder_before;
    } cases[] = {{"no folder yet", std::nullopt}, {"a folder others may read", 0755}};
    // Both cases must end in the same state: a missing folder is created as 0700, and an existing
    // 0755 one is narrowed to it. The explicit chmod makes the 0755 independent of the umask,
    // which create_directories is subject to.
    for (const auto& c : cases) {
        fs::remove_all(root / "state");
        if (c.folder_before) {
            fs::create_directories(folder);
            ::chmod(folder.c_str(), *c.folder_before);
        }
        RecoveryStore store(folder);
        ASSERT_TRUE(store.keep("main", kDesign).ok()) << c.what;
        ASSERT_EQ(copies().size(), 1u) << c.what;
        const fs::path copy = copies().front();
        EXPECT_EQ(read(copy), kDesign) << c.what;
        EXPECT_EQ(mode_of(copy), 0600u) << c.what;
        EXPECT_EQ(mode_of(folder), 0700u) << c.what;
        EXPECT_TRUE(store.kept("main"));

        // Written over: the same file, the new text whole, still private; no temporary file stays.
        ::chmod(copy.c_str(), 0644);
        // The second text is shorter than kDesign, so any tail of the first copy left in the file
        // would show in the comparison below.
        ASSERT_TRUE(store.keep("main", "{\"second\":true}").ok());
        EXPECT_EQ(copies(), std::vector<fs::path>{copy}) << c.what;
        EXPECT_EQ(read(copy), "{\"second\":true}");
        // The copy was opened up to 0644 before the second keep, so this shows that each write
        // sets the mode again and does not inherit it from the file it replaces.
        EXPECT_EQ(mode_of(copy), 0600u) << c.what;
        for (const auto& name : names()) EXPECT_NE(name.front(), '.') << c.what << ": " << name;
        const fs::path lock = fs::path(copy).replace_extension(".lock");
        EXPECT_EQ(mode_of(lock), 0600u) << c.what;
    }
}

TEST_F(RecoveryFolder, CopiesTooLargeOrEmptyAreNotKept) {
    // The limit counts bytes: 65 against 64 is the smallest excess. A refused keep must leave
    // neither a file nor a mark that the window has a copy.
    RecoveryStore store(folder, 64);
    auto large = store.keep("main", std::string(65, 'x'));
    ASSERT_FALSE(large.ok());
    EXPECT_EQ(large.error(),
              "Failed to keep a recovery copy: the design takes 65 bytes, more than the 64 bytes a copy may hold");
    auto empty = store.keep("main", "");
    ASSERT_FALSE(empty.ok());
    EXPECT_EQ(empty.error(), "Failed to keep a recovery copy: the copy is empty");
    EXPECT_TRUE(copies().empty());
    EXPECT_FALSE(store.kept("main"));
}

TEST_F(RecoveryFolder, AWindowsPageLoadedAgainTakesItsOwnCopyAndDroppedIsGone) {
    RecoveryStore store(folder);
    // Two layers are checked here: the outer result says that the search succeeded, the inner
    // optional that there was nothing to take. Finding no copy is not an error.
    EXPECT_FALSE(store.take("main").value().has_value());
    ASSERT_TRUE(store.keep("main", kDesign).ok());
    // The page is loaded again (a crash of its web process): its copy comes back, and stays kept.
    for (int load = 0; load < 2; ++load) {
        auto taken = store.take("main");
        ASSERT_TRUE(taken.ok()) << taken.error();
        ASSERT_TRUE(taken.value().has_value());
        EXPECT_EQ(*taken.value(), kDesign);
        EXPECT_TRUE(store.kept("main"));
    }
    ASSERT_TRUE(store.drop("main").ok());
    EXPECT_FALSE(store.kept("main"));
    EXPECT_TRUE(copies().empty());
    EXPECT_FALSE(store.take("main").value().has_value());
    EXPECT_TRUE(store.drop("main").ok()) << "nothing to drop is no failure";
    EXPECT_TRUE(store.drop("other").ok());
}

// Both stores live in one process, so what marks a copy as in use has to tell stores apart and not
// just processes. POSIX record locks, which belong to the process, would not keep these two from
// each other.
TEST_F(RecoveryFolder, TwoWindowsAndTwoRunningProgramsNeverTakeEachOthersCopy) {
    RecoveryStore first(folder);
    RecoveryStore second(folder);
    ASSERT_TRUE(first.keep("main", "{\"of\":\"first main\"}").ok());
    ASSERT_TRUE(first.keep("other", "{\"of\":\"first other\"}").ok());
    EXPECT_FALSE(second.take("main").value().has_value());
    ASSERT_TRUE(second.keep("main", "{\"of\":\"second main\"}").ok());
    // One file for each window of each store: two from the first and one from the second, although
    // both use the name "main".
    EXPECT_EQ(copies().size(), 3u);

    EXPECT_EQ(*first.take("main").value(), "{\"of\":\"first main\"}");
    EXPECT_EQ(*first.take("other").value(), "{\"of\":\"first other\"}");
    EXPECT_EQ(*second.take("main").value(), "{\"of\":\"second main\"}");
    // A window that has no copy of its own takes none of another window's.
    EXPECT_FALSE(second.take("third").value().has_value());
    EXPECT_FALSE(first.take("third").value().has_value());
}

TEST_F(RecoveryFolder, ACopyLeftByAProgramThatWasKilledIsTakenOnceByOneWindow) {
    killed_program_keeps(kDesign);
    RecoveryStore running(folder);
    // A copy that lies in the folder untaken does not count as this window's own; kept turns true
    // only once the window has taken or written one.
    EXPECT_FALSE(running.kept("main"));

    RecoveryStore next(folder);
    auto taken = next.take("main");
    ASSERT_TRUE(taken.ok()) << taken.error();
    ASSERT_TRUE(taken.value().has_value());
    EXPECT_EQ(*taken.value(), kDesign);
    EXPECT_TRUE(next.kept("main"));

    // Another window, another program, and the same window again later find none: it is the taker's now.
    EXPECT_FALSE(next.take("other").value().has_value());
    EXPECT_FALSE(running.take("main").value().has_value());
    EXPECT_EQ(*next.take("main").value(), kDesign);

    // The taker keeps its work in that same copy, and a kill of the taker leaves it for the start after.
    ASSERT_TRUE(next.keep("main", "{\"changed\":1}").ok());
    // Still one file: keep after take writes into the adopted copy. A second file would bring the
    // outdated text back at a later start.
    EXPECT_EQ(copies().size(), 1u);
}

TEST_F(RecoveryFolder, ACopyKeptAtTheProgramsEndWaitsForTheNextStart) {
    {
        // Leaving this block ends both stores in the ordinary way, through their destructors. That
        // must not delete a copy that was never dropped, whereas drop removes both the copy and
        // its lock file.
        RecoveryStore ended(folder);
        ASSERT_TRUE(ended.keep("main", kDesign).ok());
        RecoveryStore tidy(folder);
        ASSERT_TRUE(tidy.keep("main", "{}").ok());
        ASSERT_TRUE(tidy.drop("main").ok());
    }
    // Only the kept copy and its lock file are left; the one dropped leaves nothing.
    EXPECT_EQ(names().size(), 2u);
    RecoveryStore next(folder);
    EXPECT_EQ(*next.take("main").value(), kDesign);
}

TEST_F(RecoveryFolder, CopiesLeftByEndedProgramsAreTakenNewestFirstOneAStart) {
    killed_program_keeps("{\"age\":\"older\"}");
    // A later write has a later time even on a file system of coarse times.
    const fs::path older = copies().front();
    struct timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
    // The second entry of times is the modification time. Moving it far back makes the order of
    // the two copies certain, however quickly the second one follows.
    ASSERT_EQ(::utimensat(AT_FDCWD, older.c_str(), times, 0), 0);
    killed_program_keeps("{\"age\":\"newer\"}");

    // All three stores stay open together, so each take has to pass over what the stores before it
    // hold. One take hands out one copy, which leaves the older for the second store and nothing
    // for the third.
    RecoveryStore first(folder);
    RecoveryStore second(folder);
    RecoveryStore third(folder);
    EXPECT_EQ(*first.take("main").value(), "{\"age\":\"newer\"}");
    EXPECT_EQ(*second.take("main").value(), "{\"age\":\"older\"}");
    EXPECT_FALSE(third.take("main").value().has_value());
}

TEST_F(RecoveryFolder, WhatEndedProgramsLeftBesideTheirCopiesIsClearedAway) {
    RecoveryStore running(folder);
    ASSERT_TRUE(running.keep("main", kDesign).ok());
    // The stem, "recovery-" and the id, is shared by the copy, its lock file and its temporary
    // files. That is how the leftover planted below is tied to a program that still runs.
    const std::string live = copies().front().stem().string();
    // A lock file without a copy, a write cut short, and a running program's write under way.
    write(folder / "recovery-00000000000000aa.lock", "");
    write(folder / ".recovery-00000000000000bb.json.tmp-12-34", "{\"half");
    write(folder / ("." + live + ".json.tmp-56-78"), "{\"being written");
    // Names of other kinds are none of the store's.
    write(folder / "notes.txt", "mine");
    // The content is a valid object, so only the name keeps this file from being taken or removed.
    write(folder / "recovery-XYZ.json", "{}");

    RecoveryStore next(folder);
    EXPECT_FALSE(next.take("main").value().has_value());
    std::vector<std::string> left{"." + live + ".json.tmp-56-78", "notes.txt", live + ".json", live + ".lock",
                                  "recovery-XYZ.json"};
    // The test does not choose the live copy's id, so whether its files sort before or after
    // "recovery-XYZ.json" is not known in advance. Sorting the expected names matches the order
    // that names() gives.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(names(), left);
}

TEST_F(RecoveryFolder, ADamagedOrHostileCopyIsRefusedWithItsReasonAndRemoved) {
    const std::string id = "0123456789abcdef";
    // The name has the form the store uses and no lock file lies beside it, so take treats it as
    // the copy of a program that has ended.
    const fs::path copy = folder / ("recovery-" + id + ".json");
    // Each case plants one file at the same path and gives the reason take must report. The cut at
    // 30 bytes ends just inside the opening quote of the "name" value. The oversized text has 6 +
    // 2000 + 2 = 2008 bytes, which is 1.96 kB and is shown as 2.0 kB.
    struct Case {
        const char* what;
        std::function<void()> plant;
        const char* reason;
    } cases[] = {
        {"empty", [&] { write(copy, ""); }, "it is empty"},
        {"cut short", [&] { write(copy, kDesign.substr(0, 30)); }, "it is cut short or is no design's copy"},
        {"a list, not an object", [&] { write(copy, "[1,2,3]"); }, "it is cut short or is no design's copy"},
        {"bytes of no UTF-8 text", [&] { write(copy, "{\"name\":\"\xff\xfe\"}"); },
         "it is cut short or is no design's copy"},
        {"text after the object", [&] { write(copy, kDesign + "{}"); }, "it is cut short or is no design's copy"},
        {"larger than a copy may be", [&] { write(copy, "{\"a\":\"" + std::string(2000, 'x') + "\"}"); },
         "it takes 2.0 kB, more than the 1.0 kB a copy may hold"},
        {"a sparse file of 10 GB",
         [&] {
             write(copy, "{");
             // Extending the file takes up almost no disk space, but its reported size is 10 *
             // 1024 = 10240 MB. The size has to be judged before reading, or the store would try
             // to load it all. The ull suffix keeps the product from overflowing a 32-bit int.
             fs::resize_file(copy, 10ull * 1024 * 1024 * 1024);
         },
         "it takes 10240.0 MB, more than the 1.0 kB a copy may hold"},
        {"a symbolic link",
         [&] {
             // The target is a valid design and lies outside "state", so only its being reached
             // through a link can cause the refusal, and the clean-up between cases leaves it in
             // place.
             write(root / "elsewhere.json", kDesign);
             fs::create_symlink(root / "elsewhere.json", copy);
         },
         "it is a symbolic link"},
        {"a named pipe", [&] { ASSERT_EQ(::mkfifo(copy.c_str(), 0600), 0); }, "it is no regular file"},
    };
    for (const auto& c : cases) {
        fs::remove_all(root / "state");
        fs::create_directories(folder);
        c.plant();
        // The limit of 1024 bytes is the "1.0 kB" in the expected messages. For the named pipe, a
        // plain blocking open for reading would wait for a writer and hang the test, so the file
        // type has to be found out without one.
        RecoveryStore store(folder, 1024);
        auto taken = store.take("main");
        ASSERT_FALSE(taken.ok()) << c.what;
        EXPECT_EQ(taken.error(),
                  std::string("A recovery copy of unsaved changes was found, but it cannot be opened: ") + c.reason +
                      ". It was removed.")
            << c.what;
        // symlink_status looks at the name itself, so a link left behind is seen as a link and not
        // as the file it points to.
        EXPECT_FALSE(fs::exists(fs::symlink_status(copy))) << c.what;
        EXPECT_FALSE(store.kept("main")) << c.what;
        // The start goes on: nothing more to take, and the window keeps its copies as ever.
        EXPECT_FALSE(store.take("main").value().has_value()) << c.what;
        EXPECT_TRUE(store.keep("main", kDesign).ok()) << c.what;
        // For the link case this demands that the target survived, so removal took the link alone.
        // For the other cases the second half is already true.
        EXPECT_TRUE(fs::exists(root / "elsewhere.json") || std::string(c.what) != "a symbolic link");
    }
}

// Nesting far deeper than any design is read without building it, in time of its size and no more stack.
TEST_F(RecoveryFolder, DeeplyNestedTextIsCheckedWithoutRecursion) {
    fs::create_directories(folder);
    const std::size_t depth = 2'000'000;
    // This comes to 5 + 4,000,000 + 1 = 4,000,006 bytes, so the store's default limit must be at
    // least that large for the test to pass.
    const std::string nested = "{\"a\":" + std::string(depth, '[') + std::string(depth, ']') + "}";
    write(folder / "recovery-00000000000000cc.json", nested);
    RecoveryStore store(folder);
    auto taken = store.take("main");
    ASSERT_TRUE(taken.ok()) << taken.error();
    EXPECT_EQ(taken.value()->size(), nested.size());
}

TEST_F(RecoveryFolder, TheStateFolderFollowsTheBaseDirectoryRules) {
    const char* saved_state = std::getenv("XDG_STATE_HOME");
    const std::string saved_home = std::getenv("HOME") ? std::getenv("HOME") : "";
    setenv("HOME", "/home/someone", 1);
    // Only an absolute XDG_STATE_HOME is used; unset (nullptr here), empty and relative values all
    // fall back to .local/state under HOME. The folder "quorix" is added in each case.
    struct Case {
        const char* state_home;
        const char* expected;
    } cases[] = {
        {"/var/state", "/var/state/quorix"},
        {nullptr, "/home/someone/.local/state/quorix"},
        {"", "/home/someone/.local/state/quorix"},
        {"relative/state", "/home/someone/.local/state/quorix"},
    };
    for (const auto& c : cases) {
        if (c.state_home)
            setenv("XDG_STATE_HOME", c.state_home, 1);
        else
            unsetenv("XDG_STATE_HOME");
        // The variable changes between rounds within one process, so app_state_dir has to read the
        // environment on each call; a result remembered from the first round would fail the
        // second.
        EXPECT_EQ(quorix_lib::paths::app_state_dir(), fs::path(c.expected)) << (c.state_home ? c.state_home : "unset");
    }
    if (saved_state)
        setenv("XDG_STATE_HOME", saved_state, 1);
    else
        unsetenv("XDG_STATE_HOME");
    setenv("HOME", saved_home.c_str(), 1);
}

} // namespace
