/*
 * Decides when the splash screen gives way to the main window. The "frontend" and "backend" tasks
 * report into one locked state, and the report that completes the pair starts the switch, held
 * back until a minimum time since the recorded start has passed. A deadline, or a message shown
 * over "main", starts it without waiting for either. All these paths test and set the finalized
 * flag under the lock, so just one of them gets through. The window calls themselves are posted to
 * the main loop.
 */
#include "shell/splash.h"

#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <fstream>
#include <iterator>
#include <sstream>

#include "framework/app_core.h"
#include "shell/fonts.h"

namespace quorix_lib::splash {

using framework::AppHandle;

// Converts the process's start, given in clock ticks since boot, to the monotonic clock: its age
// is the time since boot less the start time, and that age is taken off now. Text that does not
// have the expected form gives no value.
std::optional<MonotonicClock::time_point> start_from_stat(const std::string& stat, long ticks_per_second,
                                                          std::chrono::nanoseconds since_boot,
                                                          MonotonicClock::time_point now) {
    // The command name in parentheses may hold blanks and parentheses itself; the fields follow the last ")".
    const auto close = stat.rfind(')');
    // sysconf reports failure as -1, and the value is a divisor below.
    if (close == std::string::npos || ticks_per_second <= 0) return std::nullopt;
    std::istringstream fields(stat.substr(close + 1));
    std::string field;
    // The process id and the command name are fields 1 and 2, so the first field after the ")" is
    // number 3; the loop ends with field 22, the start time, in the string.
    for (int index = 3; index <= 22; ++index)
        if (!(fields >> field)) return std::nullopt;
    long long ticks = 0;
    try {
        std::size_t used = 0;
        ticks = std::stoll(field, &used);
        // stoll stops at the first character that is no digit, so "12x" would otherwise pass as
        // 12.
        if (used != field.size() || ticks < 0) return std::nullopt;
    } catch (const std::exception&) {
        return std::nullopt;
    }
    // The kernel cuts the start down to a whole tick; adding one keeps the age from being
    // overstated. Taking ticks as seconds before dividing keeps the fraction: at 100 ticks per
    // second, 12345 gives 12346 s / 100 = 123.46 s, and 125 s after boot the age is 1.54 s.
    const auto started = std::chrono::nanoseconds(std::chrono::seconds(ticks + 1)) / ticks_per_second;
    // The added tick can put the start of a very young process after the present; its age is then
    // zero.
    const auto ago = since_boot > started ? since_boot - started : std::chrono::nanoseconds::zero();
    return now - std::chrono::duration_cast<MonotonicClock::duration>(ago);
}

MonotonicClock::time_point process_start_instant() {
    std::ifstream in("/proc/self/stat");
    const std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    timespec boot{};
    // Read right next to the boot clock, after the file, so that both clocks stand for the same
    // moment. If the file or the clock cannot be read, the start is taken to be now.
    const auto now = MonotonicClock::now();
    if (clock_gettime(CLOCK_BOOTTIME, &boot) != 0) return now;
    const auto since_boot = std::chrono::seconds(boot.tv_sec) + std::chrono::nanoseconds(boot.tv_nsec);
    return start_from_stat(stat, sysconf(_SC_CLK_TCK), since_boot, now).value_or(now);
}

// No value means the minimum is over and the switch may happen at once. A start later than now
// counts as no time elapsed, so the wait is at most the full minimum.
std::optional<MonotonicClock::duration> remaining_splash_time(MonotonicClock::time_point start,
                                                              MonotonicClock::time_point now) {
    auto elapsed = now > start ? now - start : MonotonicClock::duration::zero();
    if (elapsed >= kMinimumSplash) return std::nullopt;
    return MonotonicClock::duration(kMinimumSplash) - elapsed;
}

namespace {

std::shared_ptr<SetupState> setup_state(const AppHandle& app) { return app.core()->state().try_get<SetupState>(); }

void close_splashscreen_later(AppHandle app) {
    app.core()->runtime().spawn_after(kCloseDelay, [app] {
        app.core()->post_main([app] {
            auto& windows = app.core()->windows();
            // The window may have gone during the delay, so it is looked up again on the main
            // loop.
            if (windows.exists("splashscreen")) windows.request_close("splashscreen");
        });
    });
}

} // namespace

Result<void> set_complete(AppHandle app, const std::string& task) {
    auto state = setup_state(app);
    if (!state) return Err("poisoned lock: another task failed inside");
    // Filled under the lock and acted on after it is released, so the follow-up work does not run
    // with the state locked.
    std::optional<MonotonicClock::time_point> finalize_from;
    {
        auto lock = state->lock();
        if (lock.poisoned()) return Err("poisoned lock: another task failed inside");
        if (task == "frontend") {
            lock->frontend_done = true;
        } else if (task == "backend") {
            lock->backend_done = true;
        } else {
            // An unknown name returns before any flag is changed.
            return Err("Invalid task: " + task);
        }
        // Done flags and finalized change under one lock: if both tasks report at the same moment,
        // the second sees both flags and starts the switch, and repeated reports find finalized
        // set.
        if (!lock->finalized && lock->frontend_done && lock->backend_done) {
            lock->finalized = true;
            finalize_from = lock->start;
        }
    }
    if (finalize_from) maybe_finalize_after_min_splash(app, *finalize_from);
    return {};
}

void backend_startup_task(AppHandle app) {
    app.core()->runtime().spawn_blocking([app] {
        fonts::warm_system_font_cache();
        // A failed warm-up still counts as done: the font list is then loaded on first request.
        auto state = setup_state(app);
        if (!state) return;
        std::optional<MonotonicClock::time_point> finalize_from;
        {
            auto lock = state->lock();
            if (lock.poisoned()) return;
            lock->backend_done = true;
            // backend_done was set just above, so only the page's part is left to test.
            if (!lock->finalized && lock->frontend_done) {
                lock->finalized = true;
                finalize_from = lock->start;
            }
        }
        if (finalize_from) maybe_finalize_after_min_splash(app, *finalize_from);
    });
}

void maybe_finalize_after_min_splash(AppHandle app, MonotonicClock::time_point start) {
    auto remaining = remaining_splash_time(start, MonotonicClock::now());
    if (!remaining) {
        finalize_startup(app);
        return;
    }
    // finalized is already set during this wait, so the deadline or a message does not cut it
    // short.
    app.core()->runtime().spawn_after(*remaining, [app] { finalize_startup(app); });
}

void finalize_startup(AppHandle app) {
    // Window operations go to the main loop; their outcome does not matter here.
    app.core()->post_main([app] {
        auto& windows = app.core()->windows();
        if (windows.exists("main")) {
            // The main window is shown before the splash screen is hidden, so that the program is
            // not without a window in between.
            windows.show("main");
            windows.focus("main");
        }
        if (!windows.exists("splashscreen")) return;
        windows.hide("splashscreen");
        close_splashscreen_later(app);
    });
}

namespace {

// Hands over now, once: the main window comes whatever the page said.
void hand_over_now(AppHandle app, const char* why) {
    auto state = setup_state(app);
    if (!state) return;
    {
        auto lock = state->lock();
        // Neither done flag is needed here, and the minimum splash time is skipped. Setting
        // finalized makes later task reports record their flag and start nothing.
        if (lock.poisoned() || lock->finalized) return;
        lock->finalized = true;
    }
    std::fprintf(stderr, "%s; showing the main window anyway\n", why);
    finalize_startup(app);
}

} // namespace

void arm_hand_over_deadline(AppHandle app) {
    auto state = setup_state(app);
    if (!state) return;
    MonotonicClock::time_point start;
    {
        auto lock = state->lock();
        if (lock.poisoned()) return;
        start = lock->start;
    }
    // The deadline counts from the recorded start, not from this call: if 2 s have passed since
    // then, the wait is 2 s shorter.
    auto wait = start + kHandOverDeadline - MonotonicClock::now();
    app.core()->runtime().spawn_after(wait, [app] { hand_over_now(app, "The page did not report ready in time"); });
}

void hand_over_for_messages(AppHandle app) {
    app.core()->on_window_brought_up([app](const std::string& label) {
        // Messages over other windows change nothing, and after the first hand-over later ones for
        // "main" return at the finalized test.
        if (label == "main") hand_over_now(app, "A message is shown over the main window");
    });
}

} // namespace quorix_lib::splash
