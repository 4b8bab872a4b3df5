#pragma once

// Where the application keeps its files on this platform.

#include <filesystem>

namespace quorix_lib::paths {

// $XDG_DATA_HOME/quorix, or ~/.local/share/quorix; not created here.
std::filesystem::path app_data_dir();

// The folder holding the installed resources (README.html): share/quorix of the install prefix, or the
// folder beside the executable in a build tree.
std::filesystem::path resource_dir();

// The directory of the running executable.
std::filesystem::path executable_dir();

} // namespace quorix_lib::paths
