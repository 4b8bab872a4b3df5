#pragma once

// The recovery copies of unsaved designs: one file per window of a running program in the user's state
// folder, written whole or not at all, readable by the user alone. Each window's copy belongs to the
// program that runs the window, which holds a lock on it for as long as it runs; a copy whose lock nobody
// holds was left by a program that ended (killed, crashed, the power cut) and is taken back, by one window
// of one program, when its page starts. No GTK.
//
// In the folder, for each copy: "recovery-ID.json" (the page's own text of its design) and
// "recovery-ID.lock" (the file its owner holds the lock on; the copy itself is replaced by a rename with
// every write, so a lock on it would not outlive the first one). ID is drawn at random: no name there is
// shaped by anything from outside.

#include <cstddef>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "common/result.h"

namespace quorix_lib::recovery {

// The largest copy kept or taken back: well above the largest design the editor opens (10,000 shapes with
// their pictures), and far below what would stall the start when a damaged file is read.
inline constexpr std::size_t kMaxCopyBytes = 128u * 1024 * 1024;

class RecoveryStore {
  public:
    explicit RecoveryStore(std::filesystem::path folder, std::size_t max_bytes = kMaxCopyBytes);
    // The locks go with the program: a copy still kept stays for the next start to take back.
    ~RecoveryStore();
    RecoveryStore(const RecoveryStore&) = delete;
    RecoveryStore& operator=(const RecoveryStore&) = delete;

    // Writes the window's copy over the one before: a copy on disk is always one whole text the page gave.
    Result<void> keep(const std::string& window, std::string_view copy);
    // Removes the window's copy; nothing to do when it has none.
    Result<void> drop(const std::string& window);
    // The copy the window's page comes back with: its own, when its page is loaded again in this program,
    // or else (once per window and program) the newest copy a program that ended left, which becomes this
    // window's own. None when there is neither. A copy that cannot be what a page wrote (cut short, no JSON
    // object, too large, no regular file) is refused with the reason and removed.
    Result<std::optional<std::string>> take(const std::string& window);
    // Whether the window's copy is on disk now.
    bool kept(const std::string& window) const;

    const std::filesystem::path& folder() const { return folder_; }

  private:
    struct Slot {
        std::string id;
        int lock = -1;
        bool kept = false;
    };

    std::filesystem::path copy_path(const std::string& id) const;
    std::filesystem::path lock_path(const std::string& id) const;
    Result<void> ready_folder() const;
    Result<Slot*> own_slot(const std::string& window);
    std::optional<Slot> adopt_left_copy();
    Result<std::string> read_copy(const Slot& slot);
    void release(Slot& slot);

    std::filesystem::path folder_;
    std::size_t max_bytes_;
    mutable std::mutex mutex_;
    std::map<std::string, Slot> slots_;
    // Windows that have looked for a copy left by a program that ended.
    std::set<std::string> looked_;
};

} // namespace quorix_lib::recovery
