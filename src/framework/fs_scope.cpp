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

// The file a path names, with the symbolic links at its end followed: writing over a link writes the file
// it points to, as a text editor does, and leaves the link in place. A link that points nowhere names the
// file to create. Links in the folders above are the kernel's to follow.
Result<fs::path> followed(const fs::path& path) {
    fs::path at = path;
    // The kernel's own limit of links in one lookup; a loop ends here too.
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st;
        if (::lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return at;
        std::error_code ec;
        const fs::path target = fs::read_symlink(at, ec);
        if (ec) return Err(errno_text("failed to write " + path.string(), ec.value()));
        at = target.is_absolute() ? target : at.parent_path() / target;
    }
    return Err(errno_text("failed to write " + path.string(), ELOOP));
}

} // namespace

Result<void> write_file_atomically(const fs::path& path, const args::Bytes& data) {
    return write_file_atomically(path, std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
}

Result<void> write_file_atomically(const fs::path& path, std::string_view data, std::optional<mode_t> given_mode) {
    auto file = followed(path);
    if (!file.ok()) return Err(file.error());
    const fs::path& target = file.value();
    // A file written over keeps its permissions (a private 0600 file stays private); a new one gets the
    // usual ones. Set-id bits are not carried over to new contents, as writing the file in place drops them.
    struct stat old;
    const bool replacing = ::stat(target.c_str(), &old) == 0;
    const mode_t mode = given_mode ? (*given_mode & 0777) : replacing ? (old.st_mode & 0777) : 0666;

    auto dir = target.parent_path();
    std::random_device rd;
    std::string tmp_name = "." + target.filename().string() + ".tmp-" + std::to_string(getpid()) + "-" +
                           std::to_string(std::uniform_int_distribution<unsigned long>()(rd));
    auto tmp = dir / tmp_name;
    // Created with no more than the old permissions, so the new contents are never readable by more
    // people than the old ones were, even for a moment; then given exactly those, which the umask may have
    // narrowed. A file system without Unix permissions (a FAT memory stick) may refuse that: the file is
    // then written with what it allows, as before.
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0) return Err(errno_text("failed to create " + tmp.string(), errno));
    if (replacing || given_mode) (void)::fchmod(fd, mode);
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
    if (::rename(tmp.c_str(), target.c_str()) != 0) {
        int err = errno;
        ::unlink(tmp.c_str());
        return Err(errno_text("failed to write " + path.string(), err));
    }
    return {};
}

} // namespace quorix_lib::framework
