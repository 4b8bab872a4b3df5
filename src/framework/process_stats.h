#pragma once

// What the kernel says of this process's children (/proc): whether one has ended and is not yet reaped, and
// how much processor time the web processes have used. No GTK: the shell's glue reads them for the machine
// of window_life.h.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quorix_lib::framework {

// One process as the first fields of its /proc/PID/stat show it.
struct ProcessStat {
    std::string name;
    // R, S, D, T, Z, X ...
    char state = '?';
    // User and system time together, in clock ticks.
    std::uint64_t cpu_ticks = 0;
};

// Reads the text of /proc/PID/stat; nothing when it is not of that form. The name stands between the
// first "(" and the last ")", and may hold blanks and parentheses of its own.
std::optional<ProcessStat> parse_process_stat(std::string_view text);

// Whether a child of this process has ended and not yet been reaped.
bool has_exiting_child(const std::filesystem::path& proc = "/proc");

// The processor time the web processes among this process's children have used, in milliseconds; negative
// when none could be read.
std::int64_t web_processes_cpu_ms(const std::filesystem::path& proc = "/proc");

} // namespace quorix_lib::framework
