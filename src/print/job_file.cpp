/*
 * Creates, fills and removes a uniquely named file whose descriptor and path belong to one
 * JobFile. create opens it, write_all writes and closes it, and the closed file stays at its path
 * until the destructor unlinks it.
 */
#include "print/job_file.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace quorix_lib::print_jobs {

namespace {

std::string os_error(int code) {
    char buf[256];
    // The returned pointer is used because GNU strerror_r may return a static string and leave buf
    // untouched.
    return std::string(strerror_r(code, buf, sizeof buf)) + " (os error " + std::to_string(code) + ")";
}

} // namespace

Result<JobFile> JobFile::create(const std::filesystem::path& dir, const std::string& prefix,
                                const std::string& suffix) {
    // mkostemps: O_CREAT | O_EXCL (so a link or file already at the name is never opened), mode 0600, and a
    // random part that keeps two jobs of one process apart.
    std::string name = (dir / (prefix + std::to_string(::getpid()) + "_XXXXXX" + suffix)).string();
    // Replaces the six X's inside name itself; the suffix length tells it where they end.
    int fd = ::mkostemps(name.data(), static_cast<int>(suffix.size()), O_CLOEXEC);
    if (fd < 0) return Err(os_error(errno));
    return JobFile(std::filesystem::path(name), fd);
}

JobFile::JobFile(JobFile&& other) noexcept : path_(std::move(other.path_)), fd_(other.fd_) {
    // The source gives up both, so its destructor neither closes nor deletes the new owner's file.
    other.fd_ = -1;
    other.path_.clear();
}

JobFile::~JobFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!path_.empty()) ::unlink(path_.c_str());
}

Result<void> JobFile::write_all(std::span<const std::uint8_t> bytes) {
    if (fd_ < 0) return Err(os_error(EBADF));
    const std::uint8_t* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(fd_, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return Err(os_error(errno));
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    int rc = ::close(fd_);
    // Cleared even when close fails, so the destructor does not close the number again. A second
    // write_all then reports EBADF.
    fd_ = -1;
    if (rc != 0) return Err(os_error(errno));
    return {};
}

std::filesystem::path temp_dir() {
    const char* dir = std::getenv("TMPDIR");
    if (dir && *dir) return dir;
    return "/tmp";
}

} // namespace quorix_lib::print_jobs
