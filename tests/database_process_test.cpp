// Several processes on one library file: writers that overlap, and a writer killed mid-save.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "database_support.h"
#include "store/database.h"

extern char** environ;

namespace {

namespace db = quorix_lib::database;
using quorix_test::StoreTest;

// The writer program, started by argv (no shell), its standard output read line by line.
class Writer {
  public:
    // The child gets the pipe's write end as its standard output and then closes both original
    // descriptors. Its standard error goes to the log file, which is emptied at each start.
    Writer(const std::filesystem::path& dir, const std::string& prefix, long count, const std::filesystem::path& log) {
        int fds[2];
        EXPECT_EQ(pipe(fds), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addclose(&actions, fds[1]);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        std::string program = QUORIX_STORE_TEST_WRITER, d = dir.string(), n = std::to_string(count);
        std::string p = prefix;
        // argv takes writable char pointers, so the arguments are copied into local strings that
        // outlive the spawn call.
        char* argv[] = {program.data(), d.data(), p.data(), n.data(), nullptr};
        const int rc = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        // With a write end still open in this process, next() would never see the end of the
        // output, even after the child has died.
        close(fds[1]);
        EXPECT_EQ(rc, 0) << "cannot start " << program;
        out_ = fdopen(fds[0], "r");
    }
    // Covers a test that leaves early through a failed ASSERT while its writer still runs. After
    // wait() the pid may belong to another process, so reaped_ holds the signal back.
    ~Writer() {
        if (pid_ > 0 && !reaped_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (out_) std::fclose(out_);
    }

    // One "ID KEY" report; false at the end of the output.
    bool next(std::int64_t& id, std::string& key) {
        long long i;
        char k[64];
        // The width 63 leaves room in k for the terminating zero. A line without both fields ends
        // the reading just as the end of the output does.
        if (std::fscanf(out_, "%lld %63s", &i, k) != 2) return false;
        id = i;
        key = k;
        return true;
    }

    // Only sends the signal. Reports already in the pipe stay readable through next(), and wait()
    // still has to collect the process.
    void kill_now() { kill(pid_, SIGKILL); }

    // The wait status.
    int wait() {
        int status = 0;
        waitpid(pid_, &status, 0);
        reaped_ = true;
        return status;
    }

  private:
    pid_t pid_ = -1;
    bool reaped_ = false;
    FILE* out_ = nullptr;
};

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class ManyProcesses : public StoreTest {
  protected:
    // The file must open through the store and pass SQLite's own check.
    void expect_sound() const {
        auto opened = db::open_database(dir());
        ASSERT_TRUE(opened.ok()) << opened.error();
        EXPECT_EQ(query("PRAGMA integrity_check"), (std::vector<std::string>{"ok"}));
    }

    // Checks one direction only: each reported save must be in the table. Rows beyond those are
    // allowed, since a writer can die after a commit but before its report.
    void expect_stored(const std::map<std::int64_t, std::string>& answered) const {
        for (const auto& [id, key] : answered)
            EXPECT_EQ(query_one("SELECT key FROM labels WHERE id = " + std::to_string(id)), key) << "id " << id;
    }
};

TEST_F(ManyProcesses, TwoWritersAtOnceBothSucceed) {
    init();
    constexpr long kEach = 60;
    Writer a(dir(), "A", kEach, dir() / "a.log");
    Writer b(dir(), "B", kEach, dir() / "b.log");

    std::map<std::int64_t, std::string> answered;
    std::int64_t id;
    std::string key;
    while (a.next(id, key)) answered[id] = key;
    while (b.next(id, key)) answered[id] = key;
    // Both pipes are read to their end before the waiting starts, as a writer blocked on a full
    // pipe would never exit.
    const int sa = a.wait(), sb = b.wait();
    EXPECT_TRUE(WIFEXITED(sa) && WEXITSTATUS(sa) == 0) << read_file(dir() / "a.log");
    EXPECT_TRUE(WIFEXITED(sb) && WEXITSTATUS(sb) == 0) << read_file(dir() / "b.log");

    // The map is keyed by id, so a size of 120 also shows that the two writers were never given
    // the same id.
    EXPECT_EQ(answered.size(), 2u * kEach);
    EXPECT_EQ(query_one("SELECT count(*) FROM labels"), std::to_string(2 * kEach));
    expect_sound();
    expect_stored(answered);
}

TEST_F(ManyProcesses, KilledWriterLosesNoAnsweredSave) {
    init();
    std::map<std::int64_t, std::string> answered;
    for (int round = 0; round < 4; ++round) {
        Writer w(dir(), "K" + std::to_string(round), 100000, dir() / "k.log");
        std::int64_t id;
        std::string key;
        // Gives 3, 10, 17 and 24 reports before the kill. The count of 100000 is there to keep the
        // writer busy until then; one that finished by itself would fail the WIFSIGNALED check.
        const int before_kill = 3 + 7 * round;
        for (int i = 0; i < before_kill && w.next(id, key); ++i) answered[id] = key;
        // Vary where in the next save the kill lands.
        std::this_thread::sleep_for(std::chrono::microseconds(700 * round));
        w.kill_now();
        while (w.next(id, key)) answered[id] = key; // reported before it died
        const int status = w.wait();
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << read_file(dir() / "k.log");

        expect_sound();
        // answered is kept across the rounds, so each pass also checks the saves of the earlier
        // ones again.
        expect_stored(answered);
    }
    // The library goes on working after the kills.
    auto id = db::save_label(dir(), quorix_test::sample_label("AFTERKILLS"));
    ASSERT_TRUE(id.ok()) << id.error();
    // Guards against rounds that end before much was saved: the planned reads alone add up to 54.
    EXPECT_GT(answered.size(), 30u);
}

} // namespace
