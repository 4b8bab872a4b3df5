#pragma once

// Running a spooler tool: found on PATH, started directly from an argument vector (never through a shell),
// standard input from /dev/null, standard output and standard error captured whole, waited for.

#include <string>
#include <utility>
#include <vector>

#include "common/result.h"

namespace quorix_lib::process {

struct Outcome {
    bool exited = false; // false: ended by a signal
    int exit_code = 0;
    int signal = 0;
    std::string out;
    std::string err;

    bool succeeded() const { return exited && exit_code == 0; }
};

using EnvOverrides = std::vector<std::pair<std::string, std::string>>;

// Fails only when the program could not be started (or an argument holds a NUL byte, which no command line
// can carry); the error is the system's text for it. The child gets
// the application's environment, with `env` set on top.
Result<Outcome> run(const std::string& program, const std::vector<std::string>& args, const EnvOverrides& env = {});

} // namespace quorix_lib::process
