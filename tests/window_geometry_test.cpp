#include "framework/window_geometry.h"

#include <gtest/gtest.h>

using quorix_lib::framework::fit_window;
using quorix_lib::framework::ScreenArea;
using quorix_lib::framework::WindowDefinition;
using quorix_lib::framework::WindowGeometry;
using quorix_lib::framework::WindowSize;

namespace {

WindowDefinition main_window() {
    WindowDefinition def;
    def.width = 1200;
    def.height = 800;
    def.min_width = 1000;
    def.min_height = 600;
    return def;
}

WindowDefinition splash_window() {
    WindowDefinition def;
    def.width = 540;
    def.height = 360;
    def.resizable = false;
    def.decorations = false;
    return def;
}

struct Case {
    const char* screen;
    WindowDefinition definition;
    ScreenArea work_area; // logical pixels, as GDK reports it
    WindowGeometry expected;
};

} // namespace

TEST(WindowGeometry, SizesHoldWhereTheScreenHasTheRoomAndGiveWayWhereItHasNot) {
    const Case cases[] = {
        {"1920 x 1080", main_window(), {1920, 1080}, {{1200, 800}, WindowSize{1000, 600}}},
        {"1400 x 900", main_window(), {1400, 900}, {{1200, 800}, WindowSize{1000, 600}}},
        // A panel of 27 pixels: the window still opens whole, its title bar and bottom edge on the screen.
        {"1280 x 800 less a panel", main_window(), {1280, 773}, {{1200, 725}, WindowSize{1000, 600}}},
        // GDK_SCALE=2 on 1600 x 1000 device pixels: 800 x 500 logical ones.
        {"1600 x 1000 at scale 2", main_window(), {800, 500}, {{784, 452}, WindowSize{784, 452}}},
        {"1024 x 600", main_window(), {1024, 600}, {{1008, 552}, WindowSize{1000, 552}}},
        // No work area known: the definition as it stands.
        {"none reported", main_window(), {0, 0}, {{1200, 800}, WindowSize{1000, 600}}},
        // No frame around the splash screen, no minimum, and its fixed size fits too.
        {"splash on 800 x 500", splash_window(), {800, 500}, {{540, 360}, std::nullopt}},
        {"splash on 480 x 320", splash_window(), {480, 320}, {{480, 320}, std::nullopt}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screen);
        const WindowGeometry fitted = fit_window(c.definition, c.work_area);
        EXPECT_EQ(fitted.size.width, c.expected.size.width);
        EXPECT_EQ(fitted.size.height, c.expected.size.height);
        ASSERT_EQ(fitted.minimum.has_value(), c.expected.minimum.has_value());
        if (fitted.minimum) {
            EXPECT_EQ(fitted.minimum->width, c.expected.minimum->width);
            EXPECT_EQ(fitted.minimum->height, c.expected.minimum->height);
        }
    }
}
