#pragma once

#include <gtk/gtk.h>

#include "framework/context.h"

namespace quorix_lib::framework {

// Gives a new window its size, minimum size (and, when it is not resizable, its fixed size) from its
// definition, fitted to the work area of the monitor it opens on (fit_window).
void size_to_screen(GtkWindow* window, const WindowDefinition& definition);

} // namespace quorix_lib::framework
