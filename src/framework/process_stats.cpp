/*
 * Finds this process's children through /proc and answers two questions about them: has one ended
 * unreaped, and how much processor time have the web processes used. Both go through one helper,
 * which parses each child's stat text and skips what it cannot read. Nothing is kept between
 * calls.
 */
#include "framework/process_stats.h"

#include <unistd.h>

#include <charconv>
#include <fstream>
#include <iterator>
#include <vector>

namespace quorix_lib::framework {

std::optional<ProcessStat> parse_process_stat(std::string_view text) {
    const auto open = text.find('(');
    const auto close = text.rfind(')');
    // For "7 (a) b) S ..." the name is "a) b"; the order check keeps the length below from
    // wrapping around.
    if (open == std::string_view::npos || close == std::string_view::npos || close < open) return std::nullopt;
    ProcessStat stat;
    stat.name = std::string(text.substr(open + 1, close - open - 1));
    // After the name: state (3), then fields 4 to 13, then utime (14) and stime (15).
    std::vector<std::string_view> fields;
    std::size_t at = close + 1;
    while (at < text.size() && fields.size() < 13) {
        while (at < text.size() && text[at] == ' ') ++at;
        std::size_t end = text.find(' ', at);
        if (end == std::string_view::npos) end = text.size();
        if (end > at) fields.push_back(text.substr(at, end - at));
        at = end;
    }
    if (fields.size() < 13 || fields[0].size() != 1) return std::nullopt;
    stat.state = fields[0][0];
    std::uint64_t user = 0, system = 0;
    // Field n of the stat line sits at index n - 3, so 14 and 15 are at 11 and 12.
    for (auto [field, value] : {std::pair{fields[11], &user}, std::pair{fields[12], &system}}) {
        auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), *value);
        // The whole field must be digits: "12x" is refused, not read as 12.
        if (error != std::errc() || end != field.data() + field.size()) return std::nullopt;
    }
    stat.cpu_ticks = user + system;
    return stat;
}

namespace {

std::string read_all(const std::filesystem::path& path) {
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The stats of this process's children, as far as they can be read.
std::vector<ProcessStat> children(const std::filesystem::path& proc) {
    std::vector<ProcessStat> found;
    std::error_code ec;
    // The kernel lists children per thread, so every thread's list is read. If the directory
    // cannot be opened, the loop has no turns.
    for (const auto& task : std::filesystem::directory_iterator(proc / "self" / "task", ec)) {
        std::ifstream list(task.path() / "children");
        long pid = 0;
        while (list >> pid)
            if (auto stat = parse_process_stat(read_all(proc / std::to_string(pid) / "stat"))) found.push_back(*stat);
    }
    return found;
}

} // namespace

bool has_exiting_child(const std::filesystem::path& proc) {
    for (const auto& child : children(proc))
        if (child.state == 'Z' || child.state == 'X') return true;
    return false;
}

std::int64_t web_processes_cpu_ms(const std::filesystem::path& proc) {
    // The kernel shortens names to 15 characters: "WebKitWebProces".
    std::uint64_t ticks = 0;
    bool any = false;
    for (const auto& child : children(proc)) {
        if (!child.name.starts_with("WebKitWebProces")) continue;
        ticks += child.cpu_ticks;
        any = true;
    }
    // Tells "no web process found" from one that has used 0 ms.
    if (!any) return -1;
    const long per_second = sysconf(_SC_CLK_TCK);
    // Multiplying first keeps the part below a second: 250 ticks at 100 per second give 2500 ms.
    return static_cast<std::int64_t>(ticks * 1000 / static_cast<std::uint64_t>(per_second > 0 ? per_second : 100));
}

} // namespace quorix_lib::framework
