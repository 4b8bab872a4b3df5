#pragma once

#include <memory>

#include "framework/plugin.h"

namespace quorix_lib::framework {

class GtkShell;

// "plugin:dialog|save": the native save-file dialog. The chosen path becomes writable for the file writer.
std::unique_ptr<Plugin> make_dialog_plugin();

} // namespace quorix_lib::framework
