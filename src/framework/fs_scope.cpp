#include "framework/fs_scope.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <system_error>

namespace quorix_lib::framework {

namespace fs = std::filesystem;

std::string FsScope::normal(const fs::path& path) { return path.lexically_normal().string(); }

void FsScope::allow(const fs::path& path) {
    std::lock_guard lock(mutex_);
    allowed_.insert(normal(path));
}

bool FsScope::allowed(const fs::path& path) const {
    if (!path.is_absolute()) return false;
    std::lock_guard lock(mutex_);
    return allowed_.count(normal(path)) != 0;
}

SaveDialogStart save_dialog_start(const std::string& default_path, const std::filesystem::path& home) {
    fs::path suggested(default_path);
    // A bare name, or a folder that is gone, starts in the home folder, never in whatever folder the
    // process happened to be started from.
    fs::path folder = suggested.is_absolute() ? suggested.parent_path() : home / suggested.parent_path();
    std::error_code ec;
    if (suggested.parent_path().empty() || !fs::is_directory(folder, ec)) folder = home;
    return SaveDialogStart{folder.string(), suggested.filename().string()};
}

namespace {

std::string errno_text(const std::string& what, int err) { return what + ": " + std::strerror(err); }

} // namespace

Result<void> write_file_atomically(const fs::path& path, const args::Bytes& data) {
    auto dir = path.parent_path();
    std::random_device rd;
    std::string tmp_name = "." + path.filename().string() + ".tmp-" + std::to_string(getpid()) + "-" +
                           std::to_string(std::uniform_int_distribution<unsigned long>()(rd));
    auto tmp = dir / tmp_name;
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return Err(errno_text("failed to create " + tmp.string(), errno));
    std::size_t written = 0;
    while (written < data.size()) {
        ssize_t n = ::write(fd, data.data() + written, data.size() - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            int err = errno;
            ::close(fd);
            ::unlink(tmp.c_str());
            return Err(errno_text("failed to write " + path.string(), err));
        }
        written += static_cast<std::size_t>(n);
    }
    int sync_err = ::fsync(fd) == 0 ? 0 : errno;
    int close_err = ::close(fd) == 0 ? 0 : errno;
    if (sync_err || close_err) {
        ::unlink(tmp.c_str());
        return Err(errno_text("failed to write " + path.string(), sync_err ? sync_err : close_err));
    }
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        int err = errno;
        ::unlink(tmp.c_str());
        return Err(errno_text("failed to write " + path.string(), err));
    }
    return {};
}

} // namespace quorix_lib::framework
