#include "framework/window_geometry.h"

#include <algorithm>

namespace quorix_lib::framework {

WindowGeometry fit_window(const WindowDefinition& definition, const ScreenArea& work_area) {
    const int frame_width = definition.decorations ? kFrameAllowance.width : 0;
    const int frame_height = definition.decorations ? kFrameAllowance.height : 0;
    // A monitor that reports no work area (a window system without one) leaves the definition as it is.
    const int room_width = work_area.width > 0 ? std::max(work_area.width - frame_width, 1) : definition.width;
    const int room_height = work_area.height > 0 ? std::max(work_area.height - frame_height, 1) : definition.height;

    WindowGeometry fitted;
    fitted.size = {std::min(definition.width, room_width), std::min(definition.height, room_height)};
    if (definition.min_width || definition.min_height) {
        fitted.minimum = WindowSize{std::min(definition.min_width.value_or(0), fitted.size.width),
                                    std::min(definition.min_height.value_or(0), fitted.size.height)};
    }
    return fitted;
}

} // namespace quorix_lib::framework
