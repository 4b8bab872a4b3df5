/*
 * Writes the job's bytes unchanged to a temporary file and has `lp` queue that file once.
 */
#include "print/raw_submission.h"

#include <cstdint>
#include <span>

#include "print/job_file.h"
#include "print/printing_tools.h"

namespace quorix_lib::protocol_printing {

Result<void> send_raw_to_printer_cross_platform(const std::string& printer_name, std::string_view job) {
    auto file = print_jobs::JobFile::create(print_jobs::temp_dir(), "raw_print_", ".dat");
    if (!file.ok()) return Err("Failed to write temporary file: " + file.error());
    std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(job.data()), job.size());
    if (auto written = file.value().write_all(bytes); !written.ok())
        return Err("Failed to write temporary file: " + written.error());

    // `file` lives until submit has returned, so the job stays on disk for that long. The count is
    // fixed at 1: more copies take more calls.
    return printing_tools::submit("lp", {"-d", printer_name, "-o", "raw", "-n", "1", file.value().path().string()});
}

} // namespace quorix_lib::protocol_printing
