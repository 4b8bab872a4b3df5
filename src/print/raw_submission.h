#pragma once

// Handing a finished printer-language job to a spooler queue as a raw job (no filtering), with `lp`.

#include <string>
#include <string_view>

#include "common/result.h"

namespace quorix_lib::protocol_printing {

// Writes the job to a job file of its own in the temporary directory (TMPDIR, else /tmp), named
// raw_print_<pid>_<unique>.dat, and runs `lp -d <printer> -o raw -n 1 <file>`. The file is removed in every
// case. Errors: "Failed to write temporary file: ", "Failed to execute print command: ", "Print command
// failed: " + the tool's standard error.
Result<void> send_raw_to_printer_cross_platform(const std::string& printer_name, std::string_view job);

} // namespace quorix_lib::protocol_printing
