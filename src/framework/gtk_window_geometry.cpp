/*
 * Sizes a window in three steps: find the monitor it will open on, pass that monitor's work area
 * to fit_window, then hand the fitted numbers to GTK. Without a monitor the default-constructed
 * area goes to fit_window instead.
 */
#include "framework/gtk_window_geometry.h"

#include "framework/window_geometry.h"

namespace quorix_lib::framework {

namespace {

// The monitor a centred window opens on: GTK centres it on the one under the pointer.
GdkMonitor* opening_monitor(GtkWindow* window) {
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
    GdkMonitor* monitor = nullptr;
    GdkSeat* seat = gdk_display_get_default_seat(display);
    if (GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr) {
        int x = 0;
        int y = 0;
        gdk_device_get_position(pointer, nullptr, &x, &y);
        monitor = gdk_display_get_monitor_at_point(display, x, y);
    }
    // Reached without a pointer device or a monitor at its position. A display may name no primary
    // monitor, as under Wayland, hence the further fallback to monitor 0.
    if (!monitor) monitor = gdk_display_get_primary_monitor(display);
    if (!monitor && gdk_display_get_n_monitors(display) > 0) monitor = gdk_display_get_monitor(display, 0);
    return monitor;
}

} // namespace

void size_to_screen(GtkWindow* window, const WindowDefinition& definition) {
    ScreenArea work_area;
    if (GdkMonitor* monitor = opening_monitor(window)) {
        GdkRectangle area{};
        gdk_monitor_get_workarea(monitor, &area);
        work_area = {area.width, area.height};
    }
    const WindowGeometry fitted = fit_window(definition, work_area);
    gtk_window_set_default_size(window, fitted.size.width, fitted.size.height);
    if (fitted.minimum) {
        GdkGeometry hints{};
        hints.min_width = fitted.minimum->width;
        hints.min_height = fitted.minimum->height;
        gtk_window_set_geometry_hints(window, nullptr, &hints, GDK_HINT_MIN_SIZE);
    }
    // GTK shrinks a non-resizable window to what its content requests and ignores the default
    // size, so the size must also be set as a request.
    if (!definition.resizable) gtk_widget_set_size_request(GTK_WIDGET(window), fitted.size.width, fitted.size.height);
}

} // namespace quorix_lib::framework
