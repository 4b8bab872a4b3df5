#pragma once

// The plug-ins whose work needs no windowing toolkit of their own: window operations (through the window
// service), events, and the file writer. The save dialog lives with the GTK layer.

#include <memory>

#include "framework/plugin.h"

namespace quorix_lib::framework {

std::unique_ptr<Plugin> make_window_plugin();
std::unique_ptr<Plugin> make_event_plugin();
std::unique_ptr<Plugin> make_fs_plugin();

} // namespace quorix_lib::framework
