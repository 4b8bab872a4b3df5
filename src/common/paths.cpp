/*
 * Works out folders from the environment and from the location of the running program. Data and
 * state folders share one XDG lookup with a home fallback, while resources are searched relative
 * to the executable. Nothing is created.
 */
#include "common/paths.h"

#include <cstdlib>
#include <system_error>

namespace quorix_lib::paths {

namespace fs = std::filesystem;

namespace {

// An empty HOME counts as unset.
fs::path home_dir() {
    const char* home = std::getenv("HOME");
    if (home && *home) return home;
    return "/tmp";
}

// $VARIABLE/quorix, or the fallback under the home folder. The XDG base-directory rules ignore relative
// values.
fs::path xdg_dir(const char* variable, const fs::path& fallback) {
    const char* xdg = std::getenv(variable);
    if (xdg && *xdg == '/') return fs::path(xdg) / "quorix";
    return home_dir() / fallback / "quorix";
}

} // namespace

fs::path app_data_dir() { return xdg_dir("XDG_DATA_HOME", fs::path(".local") / "share"); }

fs::path app_state_dir() { return xdg_dir("XDG_STATE_HOME", fs::path(".local") / "state"); }

fs::path executable_dir() {
    std::error_code ec;
    auto exe = fs::read_symlink("/proc/self/exe", ec);
    // Without a readable link the current directory stands in; the error_code overloads report
    // failure without throwing.
    if (ec) return fs::current_path(ec);
    return exe.parent_path();
}

fs::path resource_dir() {
    auto exe_dir = executable_dir();
    // Installed layout: <prefix>/bin/quorix and <prefix>/share/quorix/.
    auto installed = exe_dir.parent_path() / "share" / "quorix";
    std::error_code ec;
    // For /usr/bin/quorix this tests /usr/share/quorix; an error counts as absent.
    if (fs::is_directory(installed, ec)) return installed;
    return exe_dir;
}

} // namespace quorix_lib::paths
