#pragma once

// The paths the file writer may write: only those the save dialog handed out in this process; and where
// that dialog starts.

#include <filesystem>
#include <mutex>
#include <set>
#include <string>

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
// link is written through: the file it names gets the new contents and the link stays.
Result<void> write_file_atomically(const std::filesystem::path& path, const args::Bytes& data);

} // namespace quorix_lib::framework
