// The life of a window, walked as tables of events: the recovery of a failing page and the close asked of
// it. Each row feeds one event and names the state it must lead to and what the shell must then do.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/window_life.h"

using namespace quorix_lib::framework;
using namespace std::chrono_literals;

namespace {

// The effects of a transition as letters, so that a table row reads at a glance: E end the process,
// R schedule a retry, L load, D arm the ready deadline, C cancel it, W show the word, H hide it,
// S tell the user it was started again, G tell the user it gave up.
std::string effects(const PageEffects& e) {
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

struct Step {
    PageEvent event;
    PageFault fault;
    // Seconds after the start of the walk.
    double at;
    PageState to;
    std::string effects;
};

struct Walk {
    const char* name;
    bool reports_ready;
    std::vector<Step> steps;
};

constexpr auto E = PageEvent::LoadStarted;

void walk(const Walk& w) {
    WindowLife machine(w.reports_ready);
    const auto start = WindowLife::Clock::time_point{} + 1000s;
    for (std::size_t i = 0; i < w.steps.size(); ++i) {
        const Step& s = w.steps[i];
        auto now = start + std::chrono::duration_cast<WindowLife::Clock::duration>(std::chrono::duration<double>(s.at));
        PageTransition t = machine.on(s.event, now, s.fault);
        EXPECT_EQ(to_string(t.to), std::string(to_string(s.to)))
            << w.name << ", step " << i << " (" << to_string(s.event) << ")";
        EXPECT_EQ(effects(t.effects), s.effects) << w.name << ", step " << i << " (" << to_string(s.event) << ")";
        EXPECT_EQ(machine.state(), s.to) << w.name << ", step " << i;
    }
}

using S = PageState;
using Ev = PageEvent;
using F = PageFault;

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

TEST(WindowLife, WalksEveryRoadThroughItsStates) {
    for (const Walk& w : kWalks) walk(w);
}

TEST(WindowLife, WaitsLongerAfterEachFailureWithinTheWindow) {
    PagePolicy policy;
    policy.failures_to_give_up = 10;
    WindowLife machine(true, policy);
    const auto t0 = WindowLife::Clock::time_point{} + 1000s;
    machine.on(PageEvent::LoadStarted, t0);
    std::vector<long> delays;
    for (int i = 0; i < 6; ++i) {
        auto t = t0 + std::chrono::seconds(i);
        delays.push_back(machine.on(PageEvent::ProcessEnded, t, PageFault::Crashed).effects.retry_delay.count());
        machine.on(PageEvent::RetryDue, t);
    }
    EXPECT_EQ(delays, (std::vector<long>{500, 1000, 2000, 4000, 8000, 8000}));
    // Once the earlier failures have left the window, the wait is short again.
    auto later = t0 + 200s;
    EXPECT_EQ(machine.on(PageEvent::ProcessEnded, later, PageFault::Crashed).effects.retry_delay.count(), 500);
    EXPECT_EQ(machine.last_fault(), PageFault::Crashed);
}

// The close's effects as letters: q send the request, k stop its timer, a ask again, p start probing a hold,
// o stop it, s send a probe, x destroy the window, y destroy it once out of the signal, t post the process's
// end to the recovery, e forget the wait for that end; ! the transition answers yes.
std::string close_effects(const PageTransition& t) {
    const PageEffects& e = t.effects;
    std::string out;
    if (e.send_close_request) out += 'q';
    if (e.cancel_close_watchdog) out += 'k';
    if (e.ask_again) out += 'a';
    if (e.start_hold_probe) out += 'p';
    if (e.stop_hold_probe) out += 'o';
    if (e.send_hold_probe) out += 's';
    if (e.destroy) out += 'x';
    if (e.post_destroy) out += 'y';
    if (e.post_process_ended) out += 't';
    if (e.cancel_end_wait) out += 'e';
    if (t.answer) out += '!';
    return out;
}

struct CloseStep {
    PageEvent event;
    // Seconds after the start of the walk.
    double at;
    CloseAsk ask;
    CloseState close;
    ProcessState process;
    std::string effects;
};

struct CloseWalk {
    const char* name;
    std::vector<CloseStep> steps;
};

using A = CloseAsk;
using C = CloseState;
constexpr auto Up = ProcessState::Running;
constexpr auto Dead = ProcessState::Dead;

void walk(const CloseWalk& w) {
    WindowLife machine(true);
    machine.set_hold_silent_limit(10s);
    const auto start = WindowLife::Clock::time_point{} + 1000s;
    machine.on(PageEvent::LoadStarted, start);
    machine.on(PageEvent::ReportedReady, start);
    for (std::size_t i = 0; i < w.steps.size(); ++i) {
        const CloseStep& s = w.steps[i];
        auto now = start + std::chrono::duration_cast<WindowLife::Clock::duration>(std::chrono::duration<double>(s.at));
        PageTransition t = machine.on(s.event, now, s.event == Ev::ProcessTerminated ? F::Crashed : F::None);
        const std::string where = std::string(w.name) + ", step " + std::to_string(i) + " (" + to_string(s.event) + ")";
        EXPECT_EQ(to_string(machine.close_ask()), std::string(to_string(s.ask))) << where;
        EXPECT_EQ(to_string(machine.close_state()), std::string(to_string(s.close))) << where;
        EXPECT_EQ(machine.process_dead(), s.process == Dead) << where;
        EXPECT_EQ(close_effects(t), s.effects) << where;
    }
}

const std::vector<CloseWalk> kCloseWalks = {
    {"a page that takes the request and lets the window go",
     {{Ev::CloseAsked, 0, A::Asking, C::Pending, Up, "q"},
      {Ev::CloseTaken, 0.1, A::Quiet, C::Pending, Up, "k"},
      {Ev::Destroy, 0.2, A::Quiet, C::Closing, Up, "x"},
      // Once closing, nothing more happens, and a close asked for goes on.
      {Ev::CloseAsked, 0.3, A::Quiet, C::Closing, Up, "!"},
      {Ev::HoldAsked, 0.3, A::Quiet, C::Closing, Up, ""},
      {Ev::ProcessTerminated, 0.4, A::Quiet, C::Closing, Up, ""},
      {Ev::Destroy, 0.5, A::Quiet, C::Closing, Up, ""}}},
    {"a page that does not take the request in time loses its window",
     {{Ev::CloseAsked, 0, A::Asking, C::Pending, Up, "q"}, {Ev::CloseTimedOut, 3, A::Asking, C::Closing, Up, "x"}}},
    {"a request that does not reach the page's handler lets the window go",
     {{Ev::CloseAsked, 0, A::Asking, C::Pending, Up, "q"}, {Ev::CloseNotTaken, 0.1, A::Quiet, C::Closing, Up, "kx"}}},
    {"a close asked again before the page's answer is sent once the answer is in",
     {{Ev::CloseAsked, 0, A::Asking, C::Pending, Up, "q"},
      {Ev::CloseAsked, 0.1, A::AskingAgain, C::Pending, Up, ""},
      {Ev::CloseAsked, 0.2, A::AskingAgain, C::Pending, Up, ""},
      {Ev::CloseTaken, 0.3, A::Quiet, C::Pending, Up, "ka"},
      {Ev::CloseAsked, 0.3, A::Asking, C::Pending, Up, "q"},
      // The timer of an answered request has been stopped: only a request on its way times out.
      {Ev::CloseTaken, 0.4, A::Quiet, C::Pending, Up, "k"},
      {Ev::CloseTimedOut, 3.3, A::Quiet, C::Pending, Up, ""}}},
    {"a held close is probed while the page answers, and closed once it stays silent too long",
     {{Ev::CloseAsked, 0, A::Asking, C::Pending, Up, "q"},
      {Ev::HoldAsked, 0.1, A::Asking, C::Held, Up, "p!"},
      {Ev::HoldAsked, 0.2, A::Asking, C::Held, Up, "!"},
      {Ev::CloseTaken, 0.3, A::Quiet, C::Held, Up, "k"},
      {Ev::HoldProbeDue, 1, A::Quiet, C::Probing, Up, "s!"},
      {Ev::HoldProbeDue, 2, A::Quiet, C::Probing, Up, "!"},
      {Ev::HoldProbeAnswered, 2.5, A::Quiet, C::Held, Up, ""},
      // The user closes again while the page asks: the request goes to the page again, the hold stands.
      {Ev::CloseAsked, 2.6, A::Asking, C::Held, Up, "q"},
      {Ev::CloseTaken, 2.7, A::Quiet, C::Held, Up, "k"},
      {Ev::HoldProbeDue, 3, A::Quiet, C::Probing, Up, "s!"},
      {Ev::HoldProbeUnanswered, 3.5, A::Quiet, C::Held, Up, ""},
      {Ev::HoldProbeDue, 12, A::Quiet, C::Probing, Up, "s!"},
      // Silent since 2.5 s.
      {Ev::HoldProbeDue, 13, A::Quiet, C::Closing, Up, "ox"}}},
    {"a released close leaves the window, and nothing to hold or probe",
     {{Ev::CloseAsked, 0, A::Asking, C::Pending, Up, "q"},
      {Ev::CloseTaken, 0.1, A::Quiet, C::Pending, Up, "k"},
      {Ev::HoldAsked, 0.2, A::Quiet, C::Held, Up, "p!"},
      {Ev::Released, 5, A::Quiet, C::Open, Up, "o"},
      {Ev::HoldAsked, 6, A::Quiet, C::Open, Up, ""},
      {Ev::HoldProbeDue, 6, A::Quiet, C::Open, Up, ""},
      {Ev::HoldProbeAnswered, 6, A::Quiet, C::Open, Up, ""},
      {Ev::Released, 7, A::Quiet, C::Open, Up, ""}}},
    {"a page that dies while it holds the close lets the window go",
     {{Ev::CloseAsked, 0, A::Asking, C::Pending, Up, "q"},
      {Ev::CloseTaken, 0.1, A::Quiet, C::Pending, Up, "k"},
      {Ev::HoldAsked, 0.2, A::Quiet, C::Held, Up, "p!"},
      {Ev::ProcessTerminated, 1, A::Quiet, C::Held, Dead, "y"},
      {Ev::HoldProbeDue, 1.5, A::Quiet, C::Closing, Dead, "ox"}}},
    {"a page whose process has died is not asked, and cannot hold a close",
     {{Ev::CloseAsked, 0, A::Asking, C::Pending, Up, "q"},
      {Ev::ProcessTerminated, 0.1, A::Asking, C::Pending, Dead, "te"},
      {Ev::CloseAsked, 0.2, A::Asking, C::Pending, Dead, "!"},
      {Ev::HoldAsked, 0.3, A::Asking, C::Closing, Dead, "x!"}}},
    {"a new document forgets the close the old one held, and has a live process",
     {{Ev::ProcessTerminated, 0, A::Quiet, C::Open, Dead, "te"},
      {Ev::LoadCommitted, 1, A::Quiet, C::Open, Up, ""},
      {Ev::CloseAsked, 2, A::Asking, C::Pending, Up, "q"},
      {Ev::CloseTaken, 2.1, A::Quiet, C::Pending, Up, "k"},
      {Ev::HoldAsked, 2.2, A::Quiet, C::Held, Up, "p!"},
      {Ev::LoadCommitted, 3, A::Quiet, C::Open, Up, "o"},
      {Ev::HoldAsked, 4, A::Quiet, C::Open, Up, ""}}},
};

TEST(WindowLife, WalksEveryRoadOfAClose) {
    for (const CloseWalk& w : kCloseWalks) walk(w);
}

TEST(WindowLife, AWindowBeingDestroyedHearsNothingOfItsPage) {
    WindowLife machine(true);
    const auto t0 = WindowLife::Clock::time_point{} + 1000s;
    machine.on(PageEvent::LoadStarted, t0);
    machine.on(PageEvent::Shown, t0);
    machine.on(PageEvent::Destroy, t0);
    for (PageEvent event : {PageEvent::ReadyDeadline, PageEvent::Unresponsive, PageEvent::LoadLost,
                            PageEvent::ProcessEnded, PageEvent::RetryDue, PageEvent::RetryRequested}) {
        PageTransition t = machine.on(event, t0 + 30s, PageFault::Crashed);
        EXPECT_EQ(effects(t.effects), "") << to_string(event);
        EXPECT_EQ(machine.state(), PageState::Loading) << to_string(event);
    }
}

} // namespace
