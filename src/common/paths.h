#pragma once

// Where the application keeps its files on this platform.

#include <filesystem>

namespace quorix_lib::paths {

// $XDG_DATA_HOME/quorix, or ~/.local/share/quorix; not created here.
std::filesystem::path app_data_dir();

// $XDG_STATE_HOME/quorix, or ~/.local/state/quorix: what the program keeps of a session that is no data of
// the user's library (recovery copies of unsaved designs); not created here.
std::filesystem::path app_state_dir();

// The folder holding the installed resources (README.html): share/quorix of the install prefix, or the
// folder beside the executable in a build tree.
std::filesystem::path resource_dir();

// The directory of the running executable.
std::filesystem::path executable_dir();

} // namespace quorix_lib::paths
