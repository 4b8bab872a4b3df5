/*
 * Runs the spooler's tools and, when a submission fails, asks lpstat whether a stopped scheduler
 * is the reason before reporting the tool's own error text.
 */
#include "print/printing_tools.h"

#include "common/utf8.h"
#include "print/process.h"

namespace quorix_lib::printing_tools {

bool scheduler_running() {
    // The C locale keeps the answer in English, which the text search below depends on.
    auto r = process::run("lpstat", {"-r"}, {{"LC_ALL", "C"}});
    if (!r.ok()) return true;
    return r.value().out.find("scheduler is not running") == std::string::npos;
}

Result<void> submit(const std::string& tool, const std::vector<std::string>& args) {
    auto run = process::run(tool, args);
    if (!run.ok()) return Err("Failed to execute print command: " + run.error());
    if (run.value().succeeded()) return {};
    if (!scheduler_running()) return Err("Print command failed: the CUPS scheduler is not running");
    return Err("Print command failed: " + utf8::lossy(run.value().err));
}

} // namespace quorix_lib::printing_tools
