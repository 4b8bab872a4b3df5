#include "shell/recovery_store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include <nlohmann/json.hpp>

#include "framework/fs_scope.h"

namespace quorix_lib::recovery {

namespace fs = std::filesystem;

namespace {

constexpr const char* kPrefix = "recovery-";
constexpr std::size_t kIdLength = 16;
constexpr mode_t kFileMode = 0600;
constexpr mode_t kFolderMode = 0700;

std::string errno_text(int err) { return std::strerror(err); }

std::string size_text(std::uintmax_t bytes) {
    if (bytes < 1024) return std::to_string(bytes) + " bytes";
    char text[32];
    if (bytes < 1024 * 1024)
        std::snprintf(text, sizeof text, "%.1f kB", static_cast<double>(bytes) / 1024.0);
    else
        std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / (1024.0 * 1024.0));
    return text;
}

std::string random_id() {
    static const char digits[] = "0123456789abcdef";
    std::random_device device;
    std::uniform_int_distribution<int> digit(0, 15);
    std::string id;
    for (std::size_t i = 0; i < kIdLength; ++i) id += digits[digit(device)];
    return id;
}

bool is_id(std::string_view text) {
    return text.size() == kIdLength && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

// The copy's id from the name of one of its files: "recovery-ID.json", "recovery-ID.lock", or a write of it
// cut short (".recovery-ID.json.tmp-…", as the atomic writer names its temporary files).
std::optional<std::string> id_of(const std::string& name) {
    std::string_view rest(name);
    const bool temporary = !rest.empty() && rest.front() == '.';
    if (temporary) rest.remove_prefix(1);
    if (rest.substr(0, std::strlen(kPrefix)) != kPrefix) return std::nullopt;
    rest.remove_prefix(std::strlen(kPrefix));
    if (rest.size() < kIdLength || !is_id(rest.substr(0, kIdLength))) return std::nullopt;
    std::string_view tail = rest.substr(kIdLength);
    const bool known = temporary ? tail.substr(0, 10) == ".json.tmp-" : (tail == ".json" || tail == ".lock");
    if (!known) return std::nullopt;
    return std::string(rest.substr(0, kIdLength));
}

// Whether the open file is still the one the path names: a lock taken on a file that was removed (or
// replaced) meanwhile guards nothing.
bool still_named(int fd, const fs::path& path) {
    struct stat opened, named;
    if (::fstat(fd, &opened) != 0 || ::lstat(path.c_str(), &named) != 0) return false;
    return opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

// Opens (creating when asked) the lock file and takes its lock without waiting. -1 when another program
// holds it, or the file went away.
int lock_file(const fs::path& path, bool create_new) {
    int flags = O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_CREAT | (create_new ? O_EXCL : 0);
    int fd = ::open(path.c_str(), flags, kFileMode);
    if (fd < 0) return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || !still_named(fd, path)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// What a rename or a removal did to the folder survives a power cut once the folder itself is on disk. A
// failure here leaves the copy in place and whole; only its survival of a power cut is at stake.
void sync_folder(const fs::path& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    (void)::fsync(fd);
    ::close(fd);
}

// Whether the text is one whole JSON object: what every copy a page writes is. The check reads it without
// building it, so that no nesting, however deep, costs more than the text's own size.
bool is_json_object(const std::string& text) {
    auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos || text[first] != '{') return false;
    return nlohmann::json::accept(text);
}

} // namespace

RecoveryStore::RecoveryStore(fs::path folder, std::size_t max_bytes)
    : folder_(std::move(folder)), max_bytes_(max_bytes) {}

RecoveryStore::~RecoveryStore() {
    std::lock_guard lock(mutex_);
    for (auto& [window, slot] : slots_) {
        // A copy still kept is what the user made and did not give up: it waits for the next start.
        if (slot.kept) {
            ::close(slot.lock);
            slot.lock = -1;
        } else {
            release(slot);
        }
    }
}

fs::path RecoveryStore::copy_path(const std::string& id) const { return folder_ / (kPrefix + id + ".json"); }

fs::path RecoveryStore::lock_path(const std::string& id) const { return folder_ / (kPrefix + id + ".lock"); }

Result<void> RecoveryStore::ready_folder() const {
    std::error_code ec;
    fs::create_directories(folder_.parent_path(), ec);
    if (::mkdir(folder_.c_str(), kFolderMode) != 0 && errno != EEXIST)
        return Err("cannot make the folder " + folder_.string() + ": " + errno_text(errno));
    struct stat st;
    if (::stat(folder_.c_str(), &st) != 0)
        return Err("cannot use the folder " + folder_.string() + ": " + errno_text(errno));
    if (!S_ISDIR(st.st_mode)) return Err(folder_.string() + " is no folder");
    // The copies are the user's own work: nobody else may list them, whatever the folder was made with.
    if ((st.st_mode & 0777) != kFolderMode) (void)::chmod(folder_.c_str(), kFolderMode);
    return {};
}

// Removes a slot's lock file while its lock is still held, then lets the lock go: whoever opened the file
// just before finds, once the lock is theirs, that the file is gone, and leaves it.
void RecoveryStore::release(Slot& slot) {
    if (slot.lock < 0) return;
    ::unlink(lock_path(slot.id).c_str());
    ::close(slot.lock);
    slot.lock = -1;
}

Result<RecoveryStore::Slot*> RecoveryStore::own_slot(const std::string& window) {
    auto found = slots_.find(window);
    if (found != slots_.end()) return &found->second;
    if (auto ready = ready_folder(); !ready.ok()) return Err(ready.error());
    // A fresh id whose lock file this program made and holds; drawn again in the unlikely case that the
    // name was taken, or that another program's look for copies left behind got to the new file first.
    for (int attempt = 0; attempt < 8; ++attempt) {
        std::string id = random_id();
        int fd = lock_file(lock_path(id), true);
        if (fd < 0) continue;
        auto [slot, inserted] = slots_.emplace(window, Slot{id, fd, false});
        return &slot->second;
    }
    return Err("cannot make a lock file in " + folder_.string() + ": " + errno_text(errno));
}

Result<void> RecoveryStore::keep(const std::string& window, std::string_view copy) {
    std::lock_guard lock(mutex_);
    const std::string failed = "Failed to keep a recovery copy: ";
    if (copy.empty()) return Err(failed + "the copy is empty");
    if (copy.size() > max_bytes_)
        return Err(failed + "the design takes " + size_text(copy.size()) + ", more than the " + size_text(max_bytes_) +
                   " a copy may hold");
    auto slot = own_slot(window);
    if (!slot.ok()) return Err(failed + slot.error());
    auto written = framework::write_file_atomically(copy_path(slot.value()->id), copy, kFileMode);
    if (!written.ok()) return Err(failed + written.error());
    sync_folder(folder_);
    slot.value()->kept = true;
    return {};
}

Result<void> RecoveryStore::drop(const std::string& window) {
    std::lock_guard lock(mutex_);
    auto found = slots_.find(window);
    if (found == slots_.end() || !found->second.kept) return {};
    Slot& slot = found->second;
    if (::unlink(copy_path(slot.id).c_str()) != 0 && errno != ENOENT)
        return Err("Failed to remove the recovery copy " + copy_path(slot.id).string() + ": " + errno_text(errno));
    slot.kept = false;
    sync_folder(folder_);
    return {};
}

bool RecoveryStore::kept(const std::string& window) const {
    std::lock_guard lock(mutex_);
    auto found = slots_.find(window);
    return found != slots_.end() && found->second.kept;
}

// Looks at every copy in the folder that no running program holds: the newest one that is there becomes a
// slot of this program's, locked; the others stay as they are for later starts. Lock files without a copy
// and writes cut short, which only programs that ended leave, are cleared away on the way.
std::optional<RecoveryStore::Slot> RecoveryStore::adopt_left_copy() {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec))
        names.push_back(it->path().filename().string());
    std::set<std::string> ids;
    for (const auto& name : names) {
        if (auto id = id_of(name)) ids.insert(*id);
    }
    for (const auto& [window, slot] : slots_) ids.erase(slot.id);

    struct Found {
        Slot slot;
        struct timespec modified;
    };
    std::vector<Found> found;
    for (const auto& id : ids) {
        int fd = lock_file(lock_path(id), false);
        if (fd < 0) continue;
        for (const auto& name : names) {
            if (name.front() == '.' && id_of(name) == id) ::unlink((folder_ / name).c_str());
        }
        struct stat st;
        if (::lstat(copy_path(id).c_str(), &st) == 0) {
            found.push_back({Slot{id, fd, true}, st.st_mtim});
        } else {
            Slot empty{id, fd, false};
            release(empty);
        }
    }
    if (found.empty()) return std::nullopt;
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        return a.modified.tv_sec != b.modified.tv_sec ? a.modified.tv_sec > b.modified.tv_sec
                                                      : a.modified.tv_nsec > b.modified.tv_nsec;
    });
    // The others are left, locks let go, for the next start that finds none of its own.
    for (std::size_t i = 1; i < found.size(); ++i) ::close(found[i].slot.lock);
    return found.front().slot;
}

// The copy's text, or why it cannot be one a page wrote.
Result<std::string> RecoveryStore::read_copy(const Slot& slot) {
    const fs::path path = copy_path(slot.id);
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return Err(errno == ELOOP ? "it is a symbolic link" : errno_text(errno));
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        int err = errno;
        ::close(fd);
        return Err(errno_text(err));
    }
    auto refuse = [fd](std::string why) {
        ::close(fd);
        return Result<std::string>(Err(std::move(why)));
    };
    if (!S_ISREG(st.st_mode)) return refuse("it is no regular file");
    if (st.st_size == 0) return refuse("it is empty");
    if (static_cast<std::uintmax_t>(st.st_size) > max_bytes_)
        return refuse("it takes " + size_text(static_cast<std::uintmax_t>(st.st_size)) + ", more than the " +
                      size_text(max_bytes_) + " a copy may hold");
    std::string text(static_cast<std::size_t>(st.st_size), '\0');
    std::size_t got = 0;
    while (got < text.size()) {
        ssize_t n = ::read(fd, text.data() + got, text.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return refuse(errno_text(errno));
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    text.resize(got);
    if (!is_json_object(text)) return Err(std::string("it is cut short or is no design's copy"));
    return text;
}

Result<std::optional<std::string>> RecoveryStore::take(const std::string& window) {
    std::lock_guard lock(mutex_);
    auto own = slots_.find(window);
    const bool has_own = own != slots_.end() && own->second.kept;
    if (!has_own) {
        if (!looked_.insert(window).second) return std::optional<std::string>();
        auto left = adopt_left_copy();
        if (!left) return std::optional<std::string>();
        if (own != slots_.end()) {
            release(own->second);
            own->second = *left;
        } else {
            own = slots_.emplace(window, *left).first;
        }
    }
    Slot& slot = own->second;
    auto text = read_copy(slot);
    if (text.ok()) return std::optional<std::string>(std::move(text).value());
    std::string refusal =
        "A recovery copy of unsaved changes was found, but it cannot be opened: " + text.error() + ".";
    if (::unlink(copy_path(slot.id).c_str()) != 0 && errno != ENOENT)
        return Err(refusal + " It could not be removed (" + copy_path(slot.id).string() + ": " + errno_text(errno) +
                   ").");
    slot.kept = false;
    sync_folder(folder_);
    return Err(refusal + " It was removed.");
}

} // namespace quorix_lib::recovery
