#pragma once

// Running the spooler's tools for a print job, with the failure texts every print path shares.

#include <string>
#include <vector>

#include "common/result.h"

namespace quorix_lib::printing_tools {

// Whether the CUPS scheduler can be reached ("lpstat -r"). The tools that list or take jobs answer as if a
// queue were missing when it cannot, so their failures are checked against this. When lpstat itself cannot
// run, nothing more is known and the scheduler counts as running.
bool scheduler_running();

// Runs a tool that hands a job to the spooler (lp, lpr) and waits for it. Errors: "Failed to execute print
// command: " + the system's text when it cannot start; "Print command failed: " + its standard error when
// it fails, or + "the CUPS scheduler is not running" when that is why.
Result<void> submit(const std::string& tool, const std::vector<std::string>& args);

} // namespace quorix_lib::printing_tools
