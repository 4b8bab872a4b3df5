/*
 * Starts a program with posix_spawn, collects its standard output and error through two pipes, and
 * reports how it ended. The order after the spawn matters: the parent closes its write ends,
 * drains both pipes to end of file, and only then waits for the child. The descriptors are held by
 * owning wrappers, so early returns close them too.
 */
#include "print/process.h"

#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace quorix_lib::process {

namespace {

std::string os_error(int code) {
    char buf[256];
    // GNU strerror_r answers a pointer that may or may not be buf.
    const char* text = strerror_r(code, buf, sizeof buf);
    return std::string(text) + " (os error " + std::to_string(code) + ")";
}

// Owns one descriptor and closes it on destruction; copying is disabled because two owners would
// close the same number twice.
class Fd {
  public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { reset(); }
    int get() const { return fd_; }
    void reset() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }
    // Gives direct access to the slot without closing what it holds, so use it only while the slot
    // is empty.
    int* put() { return &fd_; }

  private:
    int fd_ = -1;
};

struct Pipe {
    Fd read, write;
    bool open() {
        int fds[2];
        // Close-on-exec keeps the pipe ends out of spawned programs; a stray write end held by
        // another child would delay end of file. The copies dup2 makes for the child's output do
        // not inherit the flag.
        if (::pipe2(fds, O_CLOEXEC) != 0) return false;
        *read.put() = fds[0];
        *write.put() = fds[1];
        return true;
    }
};

// Reads both pipes until both are closed, so a child that fills one while we wait on the other never stalls.
void drain(int out_fd, int err_fd, std::string& out, std::string& err) {
    pollfd fds[2] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
    std::string* sinks[2] = {&out, &err};
    int open = 2;
    char buf[65536];
    while (open > 0) {
        int n = ::poll(fds, 2, -1);
        if (n < 0) {
            if (errno == EINTR) continue;
            return;
        }
        for (int i = 0; i < 2; ++i) {
            // Tests for any event, not just POLLIN, because a closed pipe may report only POLLHUP
            // and must still be read to reach its end.
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            ssize_t got = ::read(fds[i].fd, buf, sizeof buf);
            if (got > 0) {
                sinks[i]->append(buf, static_cast<std::size_t>(got));
            } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
                // poll skips negative descriptors, so a finished pipe no longer wakes the loop
                // while the other is still open.
                fds[i].fd = -1;
                --open;
            }
        }
    }
}

} // namespace

Result<Outcome> run(const std::string& program, const std::vector<std::string>& args, const EnvOverrides& env) {
    // A command line cannot carry a NUL byte: the tool would see the text cut short (another queue's name).
    for (const auto& a : args)
        if (a.find('\0') != std::string::npos)
            return Err("an argument holds a NUL byte, which a command line cannot carry");
    Pipe out, err;
    if (!out.open() || !err.open()) return Err(os_error(errno));

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out.write.get(), STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err.write.get(), STDERR_FILENO);

    // The application ignores SIGPIPE and its worker threads may block signals; neither should reach the tool.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::vector<char*> argv;
    // Two extra places, for the program name in front and the null pointer that ends the list.
    argv.reserve(args.size() + 2);
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    std::vector<std::string> env_text;
    std::vector<char*> envp;
    if (!env.empty()) {
        for (char** e = environ; *e; ++e) {
            bool replaced = false;
            for (const auto& [name, value] : env)
                replaced = replaced || (std::strncmp(*e, name.c_str(), name.size()) == 0 && (*e)[name.size()] == '=');
            if (!replaced) envp.push_back(*e);
        }
        for (const auto& [name, value] : env) env_text.push_back(name + "=" + value);
        // Pointers are taken only after env_text is complete, since a growing vector moves its
        // strings.
        for (auto& t : env_text) envp.push_back(t.data());
        envp.push_back(nullptr);
    }

    pid_t pid = -1;
    int rc = ::posix_spawnp(&pid, program.c_str(), &actions, &attr, argv.data(), env.empty() ? environ : envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    // posix_spawnp returns the error number itself, so errno is not consulted here.
    if (rc != 0) return Err(os_error(rc));

    // While the parent holds these write ends open, drain would never see end of file.
    out.write.reset();
    err.write.reset();
    Outcome outcome;
    // Draining comes before waitpid, because a child blocked on a full pipe would never exit.
    drain(out.read.get(), err.read.get(), outcome.out, outcome.err);

    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return Err(os_error(errno));
    }
    if (WIFEXITED(status)) {
        outcome.exited = true;
        outcome.exit_code = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        outcome.signal = WTERMSIG(status);
    }
    return outcome;
}

} // namespace quorix_lib::process
