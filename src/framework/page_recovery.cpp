/*
 * Decides how a window's page moves between its states and which effects its caller must carry
 * out, with no I/O or timers of its own. Each event enters through `on`, which either changes the
 * state itself or hands a failure to `fail`; both return a transition with the old state, the new
 * one, the effects and a log line. The list of failure times is shared: `fail` prunes and extends
 * it, `retry_delay` turns its length into a wait, and its length also decides when to give up. A
 * failure with a live process takes two steps, first Ending, then Waiting or GaveUp once
 * ProcessEnded arrives.
 */
#include "framework/page_recovery.h"

#include <algorithm>

namespace quorix_lib::framework {

const char* to_string(PageState state) {
    switch (state) {
    case PageState::Idle: return "idle";
    case PageState::Loading: return "loading";
    case PageState::Ready: return "ready";
    case PageState::Ending: return "ending";
    case PageState::Waiting: return "waiting";
    case PageState::GaveUp: return "gave up";
    }
    // Reached only by a value outside the enumerators, as each of them returns above.
    return "?";
}

const char* to_string(PageEvent event) {
    switch (event) {
    case PageEvent::LoadStarted: return "load started";
    case PageEvent::LoadFinished: return "load finished";
    case PageEvent::ReportedReady: return "reported ready";
    case PageEvent::Shown: return "shown";
    case PageEvent::ReadyDeadline: return "ready deadline";
    case PageEvent::Unresponsive: return "unresponsive";
    case PageEvent::LoadLost: return "load lost";
    case PageEvent::ProcessEnded: return "process ended";
    case PageEvent::RetryDue: return "retry due";
    case PageEvent::RetryRequested: return "retry requested";
    }
    return "?";
}

// The texts are clauses without a full stop, because the log lines continue them after a
// semicolon.
const char* fault_cause(PageFault fault) {
    switch (fault) {
    case PageFault::None: return "its web process was ended";
    case PageFault::Crashed: return "its web process crashed";
    case PageFault::MemoryLimit: return "its web process used more memory than it may";
    case PageFault::Killed: return "its web process was ended";
    case PageFault::Unresponsive: return "its web process stopped answering";
    case PageFault::NotReady: return "the page did not report ready in time";
    case PageFault::LoadLost: return "its load stopped before the page was there";
    }
    return "?";
}

PageRecovery::PageRecovery(bool reports_ready, PagePolicy policy) : reports_ready_(reports_ready), policy_(policy) {}

// The failure being handled must already be in `failures_`: with the default policy one entry
// gives 500 ms and two give 1000 ms. Doubling stops once the limit is reached, so a long list
// cannot overflow the delay, and the final min trims a last doubling that overshot.
std::chrono::milliseconds PageRecovery::retry_delay() const {
    auto delay = policy_.first_retry_delay;
    for (std::size_t i = 1; i < failures_.size() && delay < policy_.max_retry_delay; ++i) delay *= 2;
    return std::min(delay, policy_.max_retry_delay);
}

// Counts the failure, then picks the next state. Times are added in order, so pruning from the
// front is enough; an entry exactly `failure_window` old still counts. The new failure is included
// in the count: with the default of 3, the third one within 60 s gives up.
PageTransition PageRecovery::fail(PageFault fault, Clock::time_point now, bool process_alive) {
    PageTransition t{state_, state_, {}, {}};
    while (!failures_.empty() && now - failures_.front() > policy_.failure_window) failures_.pop_front();
    failures_.push_back(now);
    last_fault_ = fault;
    t.effects.cancel_deadline = true;
    const bool give_up = static_cast<int>(failures_.size()) >= policy_.failures_to_give_up;
    if (process_alive) {
        // The process is ended first in either case: a hung one must not be left behind.
        ending_for_ = fault;
        state_ = PageState::Ending;
        t.effects.end_process = true;
        // When the limit is reached no restart will follow, so none is announced.
        t.effects.show_restarting = !give_up;
        t.log = std::string(fault_cause(fault)) + "; ending its web process";
    } else if (give_up) {
        state_ = PageState::GaveUp;
        t.effects.hide_restarting = true;
        t.effects.tell_gave_up = true;
        t.log = std::string(fault_cause(fault)) + "; it failed " + std::to_string(failures_.size()) +
                " times in a short time, so it is not started again";
    } else {
        state_ = PageState::Waiting;
        t.effects.schedule_retry = true;
        t.effects.retry_delay = retry_delay();
        t.effects.show_restarting = true;
        // A death the shell did not cause: the user's unsaved work went with it, and must hear so.
        t.effects.tell_restarted = fault == PageFault::Crashed || fault == PageFault::MemoryLimit || fault == PageFault::Killed;
        t.log = std::string(fault_cause(fault)) + "; loading it again in " + std::to_string(t.effects.retry_delay.count()) + " ms";
    }
    t.to = state_;
    return t;
}

PageTransition PageRecovery::on(PageEvent event, Clock::time_point now, PageFault fault) {
    PageTransition t{state_, state_, {}, {}};
    // The deadline needs both a page that reports and a shown window; a hidden page may load for
    // as long as it likes.
    const bool watch_ready = reports_ready_ && shown_;
    auto to_loading = [&] {
        state_ = PageState::Loading;
        t.effects.arm_ready_deadline = watch_ready;
    };
    auto to_ready = [&] {
        // `failures_` is kept here: a page that comes up and soon fails again still moves towards
        // giving up.
        if (!failures_.empty()) t.log = "it is up again";
        state_ = PageState::Ready;
        t.effects.cancel_deadline = true;
        t.effects.hide_restarting = true;
    };

    // Handled ahead of the states because it must be remembered in whichever one it arrives, and
    // it changes none of them. A repeated Shown does not start the deadline anew.
    if (event == PageEvent::Shown) {
        const bool first = !shown_;
        shown_ = true;
        // A page still loading when its window comes up has the deadline from then on.
        if (first && reports_ready_ && state_ == PageState::Loading) t.effects.arm_ready_deadline = true;
        return t;
    }

    switch (state_) {
    case PageState::Idle:
        if (event == PageEvent::LoadStarted) to_loading();
        break;
    case PageState::Loading:
        switch (event) {
        // A load started over a running one gets the full deadline again.
        case PageEvent::LoadStarted: to_loading(); break;
        case PageEvent::LoadFinished:
            if (!reports_ready_) to_ready();
            break;
        case PageEvent::ReportedReady: to_ready(); break;
        // The silent page still has its process, so this goes through Ending before a retry.
        case PageEvent::ReadyDeadline: return fail(PageFault::NotReady, now, true);
        case PageEvent::Unresponsive: return fail(PageFault::Unresponsive, now, true);
        // The process is well and may hold other pages: only the load is asked for again.
        case PageEvent::LoadLost: return fail(PageFault::LoadLost, now, false);
        case PageEvent::ProcessEnded:
            if (fault == PageFault::None) {
                // Ended on purpose by this process or its test harness, not by the machine: nothing is retried.
                state_ = PageState::Idle;
                t.effects.cancel_deadline = true;
                t.log = "its web process was ended on purpose";
                break;
            }
            return fail(fault, now, false);
        default: break;
        }
        break;
    // A ReadyDeadline that arrives late, after the page became ready, falls to the default and
    // does no harm.
    case PageState::Ready:
        switch (event) {
        case PageEvent::LoadStarted: to_loading(); break;
        case PageEvent::Unresponsive: return fail(PageFault::Unresponsive, now, true);
        case PageEvent::ProcessEnded:
            if (fault == PageFault::None) {
                state_ = PageState::Idle;
                t.log = "its web process was ended on purpose";
                break;
            }
            return fail(fault, now, false);
        default: break;
        }
        break;
    case PageState::Ending:
        // The `fault` passed in is not looked at: an end the shell caused comes as None, which
        // elsewhere means no retry. The cause is taken from `ending_for_`. No failure is added
        // either, since `fail` counted this one on entering Ending.
        if (event == PageEvent::ProcessEnded) {
            // Worked out again, not remembered from `fail`, so a policy set in between applies.
            const bool give_up = static_cast<int>(failures_.size()) >= policy_.failures_to_give_up;
            if (give_up) {
                state_ = PageState::GaveUp;
                t.effects.hide_restarting = true;
                t.effects.tell_gave_up = true;
                t.log = std::string(fault_cause(ending_for_)) + "; it failed " + std::to_string(failures_.size()) +
                        " times in a short time, so it is not started again";
            } else {
                state_ = PageState::Waiting;
                t.effects.schedule_retry = true;
                t.effects.retry_delay = retry_delay();
                t.log = "its web process has ended; loading the page again in " + std::to_string(t.effects.retry_delay.count()) + " ms";
            }
        }
        break;
    case PageState::Waiting:
        if (event == PageEvent::RetryDue) {
            // The state is Loading before the caller carries out the load, so a LoadStarted that
            // follows is accepted there; in Waiting it would be ignored.
            to_loading();
            t.effects.load = true;
            t.log = "loading the page again";
        }
        break;
    case PageState::GaveUp:
        if (event == PageEvent::RetryRequested) {
            // Without this the next failure could give up at once; now the count and the retry
            // wait begin afresh.
            failures_.clear();
            last_fault_ = PageFault::None;
            to_loading();
            t.effects.load = true;
            // Giving up hid the word, so it has to be shown again; a retry from Waiting still has
            // it up.
            t.effects.show_restarting = true;
            t.log = "trying again, as the user asked";
        }
        break;
    }
    t.to = state_;
    return t;
}

} // namespace quorix_lib::framework
