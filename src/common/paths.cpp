#include "common/paths.h"

#include <cstdlib>
#include <system_error>

namespace quorix_lib::paths {

namespace fs = std::filesystem;

namespace {

fs::path home_dir() {
    const char* home = std::getenv("HOME");
    if (home && *home) return home;
    return "/tmp";
}

} // namespace

fs::path app_data_dir() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // The XDG base-directory rules ignore relative values.
    if (xdg && *xdg == '/') return fs::path(xdg) / "quorix";
    return home_dir() / ".local" / "share" / "quorix";
}

fs::path executable_dir() {
    std::error_code ec;
    auto exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return fs::current_path(ec);
    return exe.parent_path();
}

fs::path resource_dir() {
    auto exe_dir = executable_dir();
    // Installed layout: <prefix>/bin/quorix and <prefix>/share/quorix/.
    auto installed = exe_dir.parent_path() / "share" / "quorix";
    std::error_code ec;
    if (fs::is_directory(installed, ec)) return installed;
    return exe_dir;
}

} // namespace quorix_lib::paths
