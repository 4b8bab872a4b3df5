/*
 * Checks how long the splash window stays up and what brings the main window up in its place. The
 * time tests mostly pass in made-up instants, so their results are exact. The others run the
 * hand-over against a fake application: start_at() backdates the start, the reports, a message or
 * the deadline trigger the work, settle() lets it run, and the recorded window calls and setup
 * state are checked. start_at() must come first, since the state pointer is empty until then.
 */
#include "shell/splash.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "shell/fonts.h"
#include "support/fake_app.h"

using namespace std::chrono_literals;
using quorix_lib::MonotonicClock;
using quorix_lib::SetupState;
namespace splash = quorix_lib::splash;

namespace {

// The minimum is 3 s and the result is empty once it has passed. 2999999999ns leaves exactly 1 ns,
// which a result cut to milliseconds would lose.
TEST(SplashTime, WaitsOutTheMinimumToTheNanosecond) {
    auto start = MonotonicClock::time_point(100s);
    EXPECT_FALSE(splash::remaining_splash_time(start, start + 3s));
    EXPECT_FALSE(splash::remaining_splash_time(start, start + 5s));
    EXPECT_EQ(splash::remaining_splash_time(start, start + 2999999999ns), MonotonicClock::duration(1ns));
    EXPECT_EQ(splash::remaining_splash_time(start, start + 1s), MonotonicClock::duration(2s));
    // A clock reading before the start counts as no time passed.
    EXPECT_EQ(splash::remaining_splash_time(start, start - 1s), MonotonicClock::duration(3s));
}

// The kernel's start record, 22nd field of /proc/<pid>/stat in clock ticks since boot; the command name may
// hold blanks and parentheses. The start is taken to the end of its tick.
TEST(ProcessStart, ComesFromTheStatRecordToTheEndOfItsTick) {
    const auto now = MonotonicClock::time_point(1000s);
    // The state letter after the command name is field 3 and the numbers 1 to 18 fill fields 4 to
    // 21, so whatever a case appends is field 22.
    const std::string fields = " S 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 ";
    struct Case {
        std::string stat;
        std::chrono::nanoseconds since_boot;
        std::optional<MonotonicClock::time_point> expected;
    };
    // At 100 ticks a second, tick 12345 ends at 123.46 s; with 125 s since boot that was 1.54 s
    // ago. With 123 s since boot the end of the tick is still ahead, so the result is held at now.
    const Case cases[] = {
        {"4242 (quorix)" + fields + "12345 9 9", 125s, now - 1540ms},
        {"4242 (a (b) c))" + fields + "12345 9 9", 125s, now - 1540ms},
        // A boot clock behind the record counts as a start just now.
        {"4242 (quorix)" + fields + "12345", 123s, now},
        {"4242 (quorix)" + fields, 125s, std::nullopt},
        {"4242 (quorix)" + fields + "12x45 9", 125s, std::nullopt},
        {"4242 (quorix)" + fields + "-5 9", 125s, std::nullopt},
        {"no command name" + fields + "12345", 125s, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(splash::start_from_stat(c.stat, 100, c.since_boot, now), c.expected) << c.stat;
    EXPECT_EQ(splash::start_from_stat(cases[0].stat, 0, 125s, now), std::nullopt);
}

TEST(ProcessStart, OfThisProcessLiesBeforeNow) {
    const auto start = splash::process_start_instant();
    const auto now = MonotonicClock::now();
    EXPECT_LE(start, now);
    EXPECT_GT(start, now - 10min);
}

struct HandOver : testing::Test {
    quorix_test::FakeApp app;
    std::shared_ptr<SetupState> state;

    // Backdating chooses how much of the 3 s minimum is left: 10s leaves none, 2900ms about 100
    // ms. The application gets the same state object, so snapshot() sees what the hand-over
    // changes.
    void start_at(MonotonicClock::duration ago) {
        state = std::make_shared<SetupState>(MonotonicClock::now() - ago);
        app.core->state().manage<SetupState>(state);
        app.windows->add("main", false);
        app.windows->add("splashscreen", true);
    }
    // The rounds alternate because runtime work can post to the main loop and main-loop work can
    // start runtime work again; a single round could leave a hand-over half done.
    void settle() {
        // Timers and tasks run on the runtime; window work waits on the fake main loop.
        for (int i = 0; i < 3; ++i) {
            app.core->runtime().drain();
            app.loop->run_pending();
        }
    }
    quorix_lib::SetupStateData snapshot() { return *state->lock(); }
    long count(const std::string& call) {
        auto calls = app.windows->calls_copy();
        return std::count(calls.begin(), calls.end(), call);
    }
};

TEST_F(HandOver, ShowsMainAndClosesTheSplashOnceBothReportsAreIn) {
    start_at(10s);
    EXPECT_TRUE(splash::set_complete(app.handle, "frontend").ok());
    settle();
    EXPECT_FALSE(app.windows->is_visible("main"));
    EXPECT_TRUE(splash::set_complete(app.handle, "backend").ok());
    settle();
    EXPECT_TRUE(app.windows->is_visible("main"));
    // add() records nothing, so the list holds just the hand-over's own calls. The order counts:
    // main is up before the splash goes.
    EXPECT_EQ(app.windows->calls_copy(),
              (std::vector<std::string>{"show main", "focus main", "hide splashscreen", "close splashscreen"}));
    EXPECT_TRUE(snapshot().finalized);

    // A page that reloads reports again: answered, nothing happens twice.
    EXPECT_TRUE(splash::set_complete(app.handle, "frontend").ok());
    settle();
    EXPECT_EQ(count("show main"), 1);
}

TEST_F(HandOver, WaitsForTheRestOfTheMinimumSplashTime) {
    start_at(2900ms);
    auto before = MonotonicClock::now();
    EXPECT_TRUE(splash::set_complete(app.handle, "backend").ok());
    EXPECT_TRUE(splash::set_complete(app.handle, "frontend").ok());
    app.loop->run_pending();
    EXPECT_EQ(count("show main"), 0);
    settle();
    EXPECT_EQ(count("show main"), 1);
    // The wait is about 100 ms, but the time between start_at() and the reading of before already
    // counts towards the minimum, hence the lower bound.
    EXPECT_GE(MonotonicClock::now() - before, 90ms);
}

TEST_F(HandOver, RefusesUnknownTasksAndChangesNothing) {
    start_at(10s);
    // Names must match exactly: a capital letter, a trailing blank or an empty name is refused,
    // and the error repeats the name as given.
    struct Case {
        const char* task;
        const char* error;
    } cases[] = {
        {"Frontend", "Invalid task: Frontend"}, {"", "Invalid task: "}, {"frontend ", "Invalid task: frontend "}};
    for (const auto& c : cases) {
        auto r = splash::set_complete(app.handle, c.task);
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error(), c.error);
    }
    auto s = snapshot();
    EXPECT_FALSE(s.frontend_done || s.backend_done || s.finalized);
}

TEST_F(HandOver, APoisonedStateIsReportedAndLeftAlone) {
    start_at(10s);
    state->poison_for_test();
    auto r = splash::set_complete(app.handle, "frontend");
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), "poisoned lock: another task failed inside");
    EXPECT_FALSE(snapshot().frontend_done);
}

TEST_F(HandOver, TheBackendTaskMarksDoneEvenWhenTheFontListFails) {
    start_at(10s);
    // This source is set outside the fixture's app, so the test clears it again at its end. The
    // plus turns the lambda into a plain function pointer.
    quorix_lib::fonts::set_family_source_for_test(
        +[]() -> quorix_lib::Result<std::vector<std::string>> { return quorix_lib::Err("no fonts here"); });
    EXPECT_TRUE(splash::set_complete(app.handle, "frontend").ok());
    splash::backend_startup_task(app.handle);
    settle();
    EXPECT_TRUE(snapshot().backend_done);
    EXPECT_EQ(count("show main"), 1);
    quorix_lib::fonts::set_family_source_for_test(nullptr);
}

TEST_F(HandOver, PastTheDeadlineMainComesEvenWithoutTheReports) {
    // The start lies one second past the deadline, so the timer armed next is already due and
    // settle() has no long wait.
    start_at(splash::kHandOverDeadline + 1s);
    splash::arm_hand_over_deadline(app.handle);
    settle();
    EXPECT_EQ(count("show main"), 1);
    EXPECT_TRUE(snapshot().finalized);
    // The reports that come late change nothing.
    EXPECT_TRUE(splash::set_complete(app.handle, "frontend").ok());
    EXPECT_TRUE(splash::set_complete(app.handle, "backend").ok());
    settle();
    EXPECT_EQ(count("show main"), 1);
}

TEST_F(HandOver, TheDeadlineDoesNothingAfterANormalHandOver) {
    start_at(splash::kHandOverDeadline + 1s);
    EXPECT_TRUE(splash::set_complete(app.handle, "frontend").ok());
    EXPECT_TRUE(splash::set_complete(app.handle, "backend").ok());
    // Armed before settle(), so the overdue deadline meets a hand-over whose window work may still
    // be queued; main must still be shown just once.
    splash::arm_hand_over_deadline(app.handle);
    settle();
    EXPECT_EQ(count("show main"), 1);
}

// A message over main during the start (its page failed before it reported ready) hands over at once, before
// the minimum splash time; a message over another window, or one after the hand-over, changes nothing.
TEST_F(HandOver, AMessageOverMainHandsOverAtOnce) {
    // About 2 s of the minimum remain and no report is in, so the show expected below can come
    // from the message alone.
    start_at(1s);
    splash::hand_over_for_messages(app.handle);
    app.core->notify_window_brought_up("splashscreen");
    settle();
    EXPECT_EQ(count("show main"), 0);
    app.core->notify_window_brought_up("main");
    settle();
    EXPECT_EQ(app.windows->calls_copy(),
              (std::vector<std::string>{"show main", "focus main", "hide splashscreen", "close splashscreen"}));
    EXPECT_TRUE(snapshot().finalized);
    app.core->notify_window_brought_up("main");
    EXPECT_TRUE(splash::set_complete(app.handle, "frontend").ok());
    EXPECT_TRUE(splash::set_complete(app.handle, "backend").ok());
    settle();
    EXPECT_EQ(count("show main"), 1);
}

TEST_F(HandOver, WithoutASplashMainIsStillShownAndNoCloseIsScheduled) {
    start_at(10s);
    // destroy() adds its own entry to the recorded calls, so this test counts single calls instead
    // of comparing the whole list.
    app.windows->destroy("splashscreen");
    EXPECT_TRUE(splash::set_complete(app.handle, "backend").ok());
    EXPECT_TRUE(splash::set_complete(app.handle, "frontend").ok());
    settle();
    EXPECT_EQ(count("show main"), 1);
    EXPECT_EQ(count("hide splashscreen"), 0);
    EXPECT_EQ(count("close splashscreen"), 0);
}

} // namespace
