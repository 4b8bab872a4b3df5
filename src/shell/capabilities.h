#pragma once

#include <memory>

#include "framework/acl.h"

namespace quorix_lib {

// The plug-in commands the window "main" may call, for pages of our own origin. "splashscreen" gets none.
std::shared_ptr<const framework::AccessList> main_window_access_list();

} // namespace quorix_lib
