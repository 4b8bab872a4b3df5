#pragma once

// A temporary file of its own for each print job: created exclusively (never through an existing entry or a
// link), readable by its owner only, named "<prefix><pid>_<unique><suffix>", and removed when the job is done
// with it, whatever happened to the job.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "common/result.h"

namespace quorix_lib::print_jobs {

class JobFile {
  public:
    // The error is the system's text.
    static Result<JobFile> create(const std::filesystem::path& dir, const std::string& prefix,
                                  const std::string& suffix);

    JobFile(JobFile&& other) noexcept;
    JobFile& operator=(JobFile&&) = delete;
    JobFile(const JobFile&) = delete;
    ~JobFile();

    const std::filesystem::path& path() const { return path_; }

    // Writes every byte and closes the file; the error is the system's text.
    Result<void> write_all(std::span<const std::uint8_t> bytes);

  private:
    JobFile(std::filesystem::path path, int fd) : path_(std::move(path)), fd_(fd) {}
    std::filesystem::path path_;
    int fd_ = -1;
};

// TMPDIR when set and not empty, otherwise /tmp.
std::filesystem::path temp_dir();

} // namespace quorix_lib::print_jobs
