#pragma once

// The size a window opens at and the smallest it may be made, fitted to the screen it opens on: a window
// definition's sizes hold where the monitor has the room, and give way where it has not, so that the whole
// window (its title bar and the page's bottom edge) stays on the screen and it can still be maximised.

#include <optional>

#include "framework/context.h"

namespace quorix_lib::framework {

// A rectangle in the window system's logical pixels (GDK's application pixels: device pixels divided by
// the scale factor).
struct ScreenArea {
    int width = 0;
    int height = 0;
};

struct WindowSize {
    int width = 0;
    int height = 0;
    bool operator==(const WindowSize&) const = default;
};

struct WindowGeometry {
    WindowSize size;
    std::optional<WindowSize> minimum;
    bool operator==(const WindowGeometry&) const = default;
};

// Room kept beside a decorated window for what the window manager draws around it (borders and the title
// bar), which the window's own size leaves out. It is in logical pixels: a window manager that draws its
// frame in device pixels takes less of it at a larger scale, one that scales its frame about as much.
inline constexpr WindowSize kFrameAllowance{16, 48};

// `work_area` is the work area (the screen less panels and docks) of the monitor the window opens on.
WindowGeometry fit_window(const WindowDefinition& definition, const ScreenArea& work_area);

} // namespace quorix_lib::framework
