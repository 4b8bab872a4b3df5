#pragma once

// The paths the file writer may write: only those the save dialog handed out in this process; and where
// that dialog starts.

#include <sys/types.h>

#include <filesystem>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "common/args.h"
#include "common/result.h"

namespace quorix_lib::framework {

class FsScope {
  public:
    void allow(const std::filesystem::path& path);
    bool allowed(const std::filesystem::path& path) const;

  private:
    static std::string normal(const std::filesystem::path& path);
    mutable std::mutex mutex_;
    std::set<std::string> allowed_;
};

// Where the save dialog opens and the name it offers, for a suggested path: an absolute one opens in its
// folder while that exists, anything else (a bare name, a folder that is gone) in the home folder.
struct SaveDialogStart {
    std::string folder;
    std::string name;
};
SaveDialogStart save_dialog_start(const std::string& default_path, const std::filesystem::path& home);

// Writes the whole file through a temporary file beside it and a rename, so a failed write never leaves
// a half-written file in place of the old one. A file written over keeps its permissions, and a symbolic
// link is written through: the file it names gets the new contents and the link stays. Given a mode, the
// file has exactly that one, new or written over, from its first byte on (a file only its owner may read).
Result<void> write_file_atomically(const std::filesystem::path& path, const args::Bytes& data);
Result<void> write_file_atomically(const std::filesystem::path& path, std::string_view data,
                                   std::optional<mode_t> mode = std::nullopt);

} // namespace quorix_lib::framework
