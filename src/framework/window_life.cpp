#include "framework/window_life.h"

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
    case PageEvent::ProcessTerminated: return "process terminated";
    case PageEvent::LoadCommitted: return "load committed";
    case PageEvent::CloseAsked: return "close asked";
    case PageEvent::CloseTaken: return "close taken";
    case PageEvent::CloseNotTaken: return "close not taken";
    case PageEvent::CloseTimedOut: return "close timed out";
    case PageEvent::HoldAsked: return "hold asked";
    case PageEvent::Released: return "released";
    case PageEvent::HoldProbeDue: return "hold probe due";
    case PageEvent::HoldProbeAnswered: return "hold probe answered";
    case PageEvent::HoldProbeUnanswered: return "hold probe unanswered";
    case PageEvent::Destroy: return "destroy";
    }
    return "?";
}

const char* to_string(CloseAsk ask) {
    switch (ask) {
    case CloseAsk::Quiet: return "quiet";
    case CloseAsk::Asking: return "asking";
    case CloseAsk::AskingAgain: return "asking again";
    }
    return "?";
}

const char* to_string(CloseState state) {
    switch (state) {
    case CloseState::Open: return "open";
    case CloseState::Pending: return "pending";
    case CloseState::Held: return "held";
    case CloseState::Probing: return "probing";
    case CloseState::Closing: return "closing";
    }
    return "?";
}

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

WindowLife::WindowLife(bool reports_ready, PagePolicy policy) : reports_ready_(reports_ready), policy_(policy) {}

std::chrono::milliseconds WindowLife::retry_delay() const {
    auto delay = policy_.first_retry_delay;
    for (std::size_t i = 1; i < failures_.size() && delay < policy_.max_retry_delay; ++i) delay *= 2;
    return std::min(delay, policy_.max_retry_delay);
}

PageTransition WindowLife::fail(PageFault fault, Clock::time_point now, bool process_alive) {
    PageTransition t{state_, state_, {}, {}, {}, false};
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
        t.effects.tell_restarted =
            fault == PageFault::Crashed || fault == PageFault::MemoryLimit || fault == PageFault::Killed;
        t.log = std::string(fault_cause(fault)) + "; loading it again in " +
                std::to_string(t.effects.retry_delay.count()) + " ms";
    }
    t.to = state_;
    return t;
}

PageTransition WindowLife::on(PageEvent event, Clock::time_point now, PageFault fault) {
    // A window being destroyed hears nothing more: its page, its timers and its close are all going. Asked
    // to close, it lets the close go on.
    if (close_ == CloseState::Closing) {
        PageTransition t{state_, state_, {}, {}, {}, false};
        t.answer = event == PageEvent::CloseAsked;
        return t;
    }
    switch (event) {
    case PageEvent::ProcessTerminated:
    case PageEvent::LoadCommitted:
    case PageEvent::CloseAsked:
    case PageEvent::CloseTaken:
    case PageEvent::CloseNotTaken:
    case PageEvent::CloseTimedOut:
    case PageEvent::HoldAsked:
    case PageEvent::Released:
    case PageEvent::HoldProbeDue:
    case PageEvent::HoldProbeAnswered:
    case PageEvent::HoldProbeUnanswered:
    case PageEvent::Destroy: return on_close(event, now, fault);
    default: return on_page(event, now, fault);
    }
}

void WindowLife::ask_to_close(PageTransition& t) {
    // A page whose process has died cannot answer: the window goes.
    if (process_ == ProcessState::Dead) {
        t.answer = true;
        return;
    }
    if (ask_ != CloseAsk::Quiet) {
        // The page may ask to close again before its answer to the first request has come back (it handles
        // the request and closes at once): that request is taken up as soon as the answer is in.
        ask_ = CloseAsk::AskingAgain;
        return;
    }
    ask_ = CloseAsk::Asking;
    if (close_ == CloseState::Open) close_ = CloseState::Pending;
    t.effects.send_close_request = true;
}

PageTransition WindowLife::on_close(PageEvent event, Clock::time_point now, PageFault fault) {
    PageTransition t{state_, state_, {}, {}, {}, false};
    const bool holding = close_ == CloseState::Held || close_ == CloseState::Probing;
    auto end_hold = [&] {
        if (holding) t.effects.stop_hold_probe = true;
        close_ = CloseState::Open;
    };
    auto destroy = [&] {
        if (holding) t.effects.stop_hold_probe = true;
        close_ = CloseState::Closing;
        t.effects.destroy = true;
    };
    switch (event) {
    case PageEvent::ProcessTerminated:
        process_ = ProcessState::Dead;
        if (holding) {
            // The user asked to close, and nobody is left to ask: the request stands.
            t.effects.post_destroy = true;
            t.close_log = std::string("stopped while it asked to close: ") + fault_cause(fault);
        } else {
            t.effects.cancel_end_wait = true;
            t.effects.post_process_ended = true;
            t.effects.process_fault = fault;
        }
        break;
    case PageEvent::LoadCommitted:
        end_hold();
        process_ = ProcessState::Running;
        break;
    case PageEvent::CloseAsked: ask_to_close(t); break;
    case PageEvent::CloseTaken:
    case PageEvent::CloseNotTaken: {
        const bool again = ask_ == CloseAsk::AskingAgain;
        t.effects.cancel_close_watchdog = true;
        ask_ = CloseAsk::Quiet;
        if (event == PageEvent::CloseNotTaken)
            destroy();
        else
            t.effects.ask_again = again;
        break;
    }
    case PageEvent::CloseTimedOut:
        // A page that does not take the request in time (hung, or gone) must not keep the window open.
        if (ask_ != CloseAsk::Quiet) destroy();
        break;
    case PageEvent::HoldAsked:
        if (close_ == CloseState::Open) break;
        t.answer = true;
        if (holding) break;
        if (process_ == ProcessState::Dead) {
            destroy();
            break;
        }
        close_ = CloseState::Held;
        last_answer_ = now;
        t.effects.start_hold_probe = true;
        break;
    case PageEvent::Released: end_hold(); break;
    case PageEvent::HoldProbeDue:
        if (!holding) break;
        if (process_ == ProcessState::Dead || now - last_answer_ > hold_silent_limit_) {
            // A page that no longer answers cannot show the question it holds the close for.
            t.close_log = "stopped answering while it asked to close; closing it";
            destroy();
            break;
        }
        t.answer = true;
        if (close_ == CloseState::Probing) break;
        // Any script answers only when the page's event loop is free: an answer is a sign of life.
        close_ = CloseState::Probing;
        t.effects.send_hold_probe = true;
        break;
    case PageEvent::HoldProbeAnswered:
    case PageEvent::HoldProbeUnanswered:
        if (!holding) break;
        close_ = CloseState::Held;
        if (event == PageEvent::HoldProbeAnswered) last_answer_ = now;
        break;
    case PageEvent::Destroy: destroy(); break;
    default: break;
    }
    return t;
}

PageTransition WindowLife::on_page(PageEvent event, Clock::time_point now, PageFault fault) {
    PageTransition t{state_, state_, {}, {}, {}, false};
    const bool watch_ready = reports_ready_ && shown_;
    auto to_loading = [&] {
        state_ = PageState::Loading;
        t.effects.arm_ready_deadline = watch_ready;
    };
    auto to_ready = [&] {
        if (!failures_.empty()) t.log = "it is up again";
        state_ = PageState::Ready;
        t.effects.cancel_deadline = true;
        t.effects.hide_restarting = true;
    };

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
        case PageEvent::LoadStarted: to_loading(); break;
        case PageEvent::LoadFinished:
            if (!reports_ready_) to_ready();
            break;
        case PageEvent::ReportedReady: to_ready(); break;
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
        if (event == PageEvent::ProcessEnded) {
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
                t.log = "its web process has ended; loading the page again in " +
                        std::to_string(t.effects.retry_delay.count()) + " ms";
            }
        }
        break;
    case PageState::Waiting:
        if (event == PageEvent::RetryDue) {
            to_loading();
            t.effects.load = true;
            t.log = "loading the page again";
        }
        break;
    case PageState::GaveUp:
        if (event == PageEvent::RetryRequested) {
            failures_.clear();
            last_fault_ = PageFault::None;
            to_loading();
            t.effects.load = true;
            t.effects.show_restarting = true;
            t.log = "trying again, as the user asked";
        }
        break;
    }
    t.to = state_;
    return t;
}

} // namespace quorix_lib::framework
