#pragma once

// Waiting in the GUI tests: the main loop runs until what a check needs has happened. A busy machine makes
// pages load and answer many times slower than an idle one, so nothing here guesses how long that takes: the
// deadlines are for a fault, and a check that runs out of one says what it was waiting for.

#include <glib.h>

#include <functional>

namespace gui_test {

// Generous: on a busy two-core machine a page can take tens of seconds to come up.
constexpr gint64 kDeadlineMs = 60000;

// Runs the main loop until `holds` answers true, and answers true; answers false once `limit_ms` have
// passed first. Meant for ASSERT_TRUE(wait_until(...)) << "what was awaited".
inline bool wait_until(const std::function<bool()>& holds, gint64 limit_ms = kDeadlineMs) {
    const gint64 end = g_get_monotonic_time() + limit_ms * 1000;
    // Wakes the loop now and then, so that a check that changes with time alone is looked at again.
    guint tick = g_timeout_add(
        20, +[](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
    bool held = holds();
    while (!held && g_get_monotonic_time() < end) {
        g_main_context_iteration(nullptr, TRUE);
        held = holds();
    }
    g_source_remove(tick);
    return held;
}

// Runs the main loop for `ms`, for the checks whose subject is a span of time itself: a window that must
// still be open once a limit has passed, a page that must not be started again while a message waits.
inline void run_for(guint ms) {
    const gint64 end = g_get_monotonic_time() + gint64(ms) * 1000;
    wait_until([end] { return g_get_monotonic_time() >= end; }, gint64(ms) + 1000);
}

// Seconds between two readings of g_get_monotonic_time().
inline double seconds_between(gint64 from_us, gint64 to_us) { return double(to_us - from_us) / 1e6; }

} // namespace gui_test
