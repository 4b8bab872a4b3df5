// The recovery of a failing page, walked as tables of events: each row feeds one event and names the state
// it must lead to and what the shell must then do.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/page_recovery.h"

using namespace quorix_lib::framework;
using namespace std::chrono_literals;

namespace {

// The effects of a transition as letters, so that a table row reads at a glance: E end the process,
// R schedule a retry, L load, D arm the ready deadline, C cancel it, W show the word, H hide it,
// S tell the user it was started again, G tell the user it gave up.
std::string effects(const PageEffects& e) {
    // The letters come out in the order of these lines, not in an order of execution, and a row
    // must spell them the same way: "ECW" matches, "WCE" would not.
    std::string out;
    if (e.end_process) out += 'E';
    if (e.schedule_retry) out += 'R';
    if (e.load) out += 'L';
    if (e.arm_ready_deadline) out += 'D';
    if (e.cancel_deadline) out += 'C';
    if (e.show_restarting) out += 'W';
    if (e.hide_restarting) out += 'H';
    if (e.tell_restarted) out += 'S';
    if (e.tell_gave_up) out += 'G';
    return out;
}

// One row of a walk. The fault goes to the machine along with the event; in the walks it is set
// only on a ProcessEnded that came by itself, as Crashed or Killed, and is None when the process
// was ended on purpose.
struct Step {
    PageEvent event;
    PageFault fault;
    // Seconds after the start of the walk.
    double at;
    PageState to;
    // The complete set of effects, so an empty string demands that the shell does nothing.
    std::string effects;
};

struct Walk {
    const char* name;
    // When true, LoadFinished leaves the page in Loading and only ReportedReady makes it Ready;
    // when false, LoadFinished is enough and no deadline is armed.
    bool reports_ready;
    std::vector<Step> steps;
};

// Short for the event that begins a load, and unrelated to the letter E in an effects string.
constexpr auto E = PageEvent::LoadStarted;

void walk(const Walk& w) {
    // One machine serves the whole walk, so each step builds on the state and the failures left by
    // the steps before it.
    PageRecovery machine(w.reports_ready);
    // Time is made up and handed to the machine, so a walk of 300 seconds runs without waiting.
    // The start lies well past the clock's zero point.
    const auto start = PageRecovery::Clock::time_point{} + 1000s;
    for (std::size_t i = 0; i < w.steps.size(); ++i) {
        const Step& s = w.steps[i];
        auto now = start + std::chrono::duration_cast<PageRecovery::Clock::duration>(std::chrono::duration<double>(s.at));
        PageTransition t = machine.on(s.event, now, s.fault);
        // A mismatch does not stop the walk, so later steps may fail merely as a consequence; the
        // first failure reported is the one to read.
        EXPECT_EQ(to_string(t.to), std::string(to_string(s.to)))
            << w.name << ", step " << i << " (" << to_string(s.event) << ")";
        EXPECT_EQ(effects(t.effects), s.effects) << w.name << ", step " << i << " (" << to_string(s.event) << ")";
        // The state the machine keeps must agree with the one the transition announced.
        EXPECT_EQ(machine.state(), s.to) << w.name << ", step " << i;
    }
}

using S = PageState;
using Ev = PageEvent;
using F = PageFault;

// The third failure close together gives up: crashes at 10, 10.6 and 11.7 do, crashes at 100, 200
// and 300 do not. Ending a page that missed its deadline counts once: with deadlines at 23, 32 and
// 41, the third gives "EC" without W, and the process end that follows gives "HG". Were the
// process ends counted too, the walk would give up at 32. A retry arms the deadline only if the
// window has been shown, hence "LD" after a Shown and plain "L" without one. After "ECW" the
// process end needs only "R", as the rest is already done.
const std::vector<Walk> kWalks = {
    {"a hidden editor page that comes up before its window is shown",
     true,
     {{E, F::None, 0, S::Loading, ""},
      {Ev::LoadFinished, F::None, 1, S::Loading, ""},
      {Ev::ReportedReady, F::None, 2, S::Ready, "CH"},
      {Ev::Shown, F::None, 3, S::Ready, ""},
      {Ev::ReadyDeadline, F::None, 20, S::Ready, ""}}},
    {"a page that has not reported ready when its window is shown is watched from then",
     true,
     {{E, F::None, 0, S::Loading, ""},
      {Ev::Shown, F::None, 15, S::Loading, "D"},
      {Ev::ReadyDeadline, F::None, 23, S::Ending, "ECW"},
      {Ev::ProcessEnded, F::None, 23.1, S::Waiting, "R"},
      {Ev::RetryDue, F::None, 23.6, S::Loading, "LD"},
      {E, F::None, 23.7, S::Loading, "D"},
      {Ev::ReportedReady, F::None, 25, S::Ready, "CH"}}},
    {"a web process that stops answering is ended and the page loaded again",
     true,
     {{E, F::None, 0, S::Loading, ""},
      {Ev::ReportedReady, F::None, 1, S::Ready, "CH"},
      {Ev::Shown, F::None, 3, S::Ready, ""},
      {Ev::Unresponsive, F::None, 60, S::Ending, "ECW"},
      {Ev::ProcessEnded, F::None, 60.2, S::Waiting, "R"},
      {Ev::RetryDue, F::None, 61, S::Loading, "LD"},
      {Ev::ReportedReady, F::None, 62, S::Ready, "CH"}}},
    {"a crash is told to the user and retried after a wait that grows, then given up",
     true,
     {{E, F::None, 0, S::Loading, ""},
      {Ev::Shown, F::None, 3, S::Loading, "D"},
      {Ev::ReportedReady, F::None, 4, S::Ready, "CH"},
      {Ev::ProcessEnded, F::Crashed, 10, S::Waiting, "RCWS"},
      // Events that mean nothing while waiting change nothing.
      {Ev::Unresponsive, F::None, 10.1, S::Waiting, ""},
      {Ev::ReadyDeadline, F::None, 10.2, S::Waiting, ""},
      {Ev::RetryDue, F::None, 10.5, S::Loading, "LD"},
      {Ev::ProcessEnded, F::Killed, 10.6, S::Waiting, "RCWS"},
      {Ev::RetryDue, F::None, 11.6, S::Loading, "LD"},
      {Ev::ProcessEnded, F::Killed, 11.7, S::GaveUp, "CHG"},
      // Nothing more is tried until the user asks.
      {Ev::RetryDue, F::None, 12, S::GaveUp, ""},
      {E, F::None, 12, S::GaveUp, ""},
      {Ev::RetryRequested, F::None, 30, S::Loading, "LDW"},
      {Ev::ReportedReady, F::None, 31, S::Ready, "CH"}}},
    {"a load the web view drops without a word is asked for again, its process left alone, and told to nobody",
     true,
     {{E, F::None, 0, S::Loading, ""},
      {Ev::LoadLost, F::None, 1, S::Waiting, "RCW"},
      {Ev::RetryDue, F::None, 1.5, S::Loading, "L"},
      {Ev::ReportedReady, F::None, 3, S::Ready, "CH"},
      // Once the page is there, the view has nothing left to lose.
      {Ev::LoadLost, F::None, 4, S::Ready, ""}}},
    {"failures far apart never give up",
     true,
     {{E, F::None, 0, S::Loading, ""},
      {Ev::ReportedReady, F::None, 1, S::Ready, "CH"},
      {Ev::ProcessEnded, F::Crashed, 100, S::Waiting, "RCWS"},
      {Ev::RetryDue, F::None, 101, S::Loading, "L"},
      {Ev::ReportedReady, F::None, 102, S::Ready, "CH"},
      {Ev::ProcessEnded, F::Crashed, 200, S::Waiting, "RCWS"},
      {Ev::RetryDue, F::None, 201, S::Loading, "L"},
      {Ev::ReportedReady, F::None, 202, S::Ready, "CH"},
      {Ev::ProcessEnded, F::Crashed, 300, S::Waiting, "RCWS"}}},
    {"a page that never reports ready is given up after a few loads, its process ended first",
     true,
     {{E, F::None, 0, S::Loading, ""},
      {Ev::Shown, F::None, 15, S::Loading, "D"},
      {Ev::ReadyDeadline, F::None, 23, S::Ending, "ECW"},
      {Ev::ProcessEnded, F::None, 23, S::Waiting, "R"},
      {Ev::RetryDue, F::None, 24, S::Loading, "LD"},
      {Ev::ReadyDeadline, F::None, 32, S::Ending, "ECW"},
      {Ev::ProcessEnded, F::None, 32, S::Waiting, "R"},
      {Ev::RetryDue, F::None, 33, S::Loading, "LD"},
      {Ev::ReadyDeadline, F::None, 41, S::Ending, "EC"},
      {Ev::ProcessEnded, F::None, 41, S::GaveUp, "HG"}}},
    {"a process ended on purpose by someone else is left alone",
     true,
     {{E, F::None, 0, S::Loading, ""},
      {Ev::ReportedReady, F::None, 1, S::Ready, "CH"},
      {Ev::ProcessEnded, F::None, 5, S::Idle, ""},
      {Ev::RetryDue, F::None, 6, S::Idle, ""},
      {E, F::None, 7, S::Loading, ""}}},
    {"a page that does not report ready is ready once loaded, and has no deadline",
     false,
     {{Ev::Shown, F::None, 0, S::Idle, ""},
      {E, F::None, 0, S::Loading, ""},
      {Ev::LoadFinished, F::None, 1, S::Ready, "CH"},
      {Ev::ProcessEnded, F::Crashed, 5, S::Waiting, "RCWS"},
      {Ev::RetryDue, F::None, 6, S::Loading, "L"},
      {Ev::LoadFinished, F::None, 7, S::Ready, "CH"}}},
};

TEST(PageRecovery, WalksEveryRoadThroughItsStates) {
    // Each walk gets a fresh machine, so failures in one never count towards giving up in another.
    for (const Walk& w : kWalks) walk(w);
}

TEST(PageRecovery, WaitsLongerAfterEachFailureWithinTheWindow) {
    PagePolicy policy;
    // The walks above give up at the third failure; the higher limit leaves room for six in a row.
    policy.failures_to_give_up = 10;
    PageRecovery machine(true, policy);
    const auto t0 = PageRecovery::Clock::time_point{} + 1000s;
    machine.on(PageEvent::LoadStarted, t0);
    std::vector<long> delays;
    for (int i = 0; i < 6; ++i) {
        auto t = t0 + std::chrono::seconds(i);
        // The failures come one second apart, so all six fall within the window and each sees the
        // ones before it.
        delays.push_back(machine.on(PageEvent::ProcessEnded, t, PageFault::Crashed).effects.retry_delay.count());
        // Leaves Waiting at once, without sitting out the delay, so that the next ProcessEnded
        // counts as a new failure.
        machine.on(PageEvent::RetryDue, t);
    }
    // The wait doubles from 500 and stops growing at 8000; the sixth would otherwise be 16000.
    EXPECT_EQ(delays, (std::vector<long>{500, 1000, 2000, 4000, 8000, 8000}));
    // Once the earlier failures have left the window, the wait is short again.
    auto later = t0 + 200s;
    // The latest earlier failure was at 5 seconds, 195 before this one, so this counts as a first
    // failure again.
    EXPECT_EQ(machine.on(PageEvent::ProcessEnded, later, PageFault::Crashed).effects.retry_delay.count(), 500);
    EXPECT_EQ(machine.last_fault(), PageFault::Crashed);
}

} // namespace
