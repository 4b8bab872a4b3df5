#pragma once

// The hand-over from the splash window to the main window: once the page and the native start-up work have
// both reported ready, and no earlier than three seconds after start.

#include <chrono>
#include <optional>
#include <string>

#include "common/result.h"
#include "framework/app_handle.h"
#include "shell/guarded.h"

namespace quorix_lib {

using MonotonicClock = std::chrono::steady_clock;

struct SetupStateData {
    MonotonicClock::time_point start{};
    bool frontend_done = false;
    bool backend_done = false;
    bool finalized = false;
};

// The start-up bookkeeping, one per process, managed by the application.
class SetupState : public Guarded<SetupStateData> {
  public:
    explicit SetupState(MonotonicClock::time_point start) : Guarded(SetupStateData{start}) {}
};

namespace splash {

inline constexpr auto kMinimumSplash = std::chrono::seconds(3);
inline constexpr auto kCloseDelay = std::chrono::milliseconds(50);
// The splash must never trap the user: past this, the main window comes anyway.
inline constexpr auto kHandOverDeadline = std::chrono::seconds(15);

// The instant the process started, on the monotonic clock: the kernel's record of it (field 22 of
// /proc/self/stat, in clock ticks since boot) taken to the end of its tick, so that the minimum splash time
// is never short. The current instant when that record cannot be read.
MonotonicClock::time_point process_start_instant();

// The same from a /proc/<pid>/stat text and the clocks read together: none when the text has no start.
std::optional<MonotonicClock::time_point> start_from_stat(const std::string& stat, long ticks_per_second,
                                                          std::chrono::nanoseconds since_boot,
                                                          MonotonicClock::time_point now);

// How long the splash must still stay; none when at least the minimum has passed.
std::optional<MonotonicClock::duration> remaining_splash_time(MonotonicClock::time_point start,
                                                              MonotonicClock::time_point now);

Result<void> set_complete(framework::AppHandle app, const std::string& task);
void backend_startup_task(framework::AppHandle app);
void maybe_finalize_after_min_splash(framework::AppHandle app, MonotonicClock::time_point start);
void finalize_startup(framework::AppHandle app);
// Arms the deadline after which the hand-over happens whatever has been reported.
void arm_hand_over_deadline(framework::AppHandle app);
// Hands over at once when the shell shows the main window by itself for a message over it (its page failed
// during the start): the user sees the window the message is about, whole, with no splash over it.
void hand_over_for_messages(framework::AppHandle app);

} // namespace splash
} // namespace quorix_lib
