#include "framework/window_life.h"

#include <algorithm>

// Every switch over the machine's events, states and effects names each of them: one added and not handled
// must not build.
#pragma GCC diagnostic error "-Wswitch"

namespace quorix_lib::framework {

const char* to_string(PageState state) {
    switch (state) {
    case PageState::Idle: return "idle";
    case PageState::Queued: return "queued";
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
    case PageEvent::LoadWanted: return "load wanted";
    case PageEvent::LoadGranted: return "load granted";
    case PageEvent::LoadStarted: return "load started";
    case PageEvent::LoadFinished: return "load finished";
    case PageEvent::LoadLost: return "load lost";
    case PageEvent::LoadCommitted: return "load committed";
    case PageEvent::ReportedReady: return "reported ready";
    case PageEvent::Shown: return "shown";
    case PageEvent::StartCheckDue: return "start check due";
    case PageEvent::HoldsReported: return "holds reported";
    case PageEvent::CopyReported: return "copy reported";
    case PageEvent::Unresponsive: return "unresponsive";
    case PageEvent::Responsive: return "responsive";
    case PageEvent::SilenceGraceOver: return "silence grace over";
    case PageEvent::WaitChosen: return "wait chosen";
    case PageEvent::RestartChosen: return "restart chosen";
    case PageEvent::AskAgainDue: return "ask again due";
    case PageEvent::ProcessTerminated: return "process terminated";
    case PageEvent::ProcessEnded: return "process ended";
    case PageEvent::EndOverdue: return "end overdue";
    case PageEvent::RetryDue: return "retry due";
    case PageEvent::RetryRequested: return "retry requested";
    case PageEvent::CloseAsked: return "close asked";
    case PageEvent::CloseTaken: return "close taken";
    case PageEvent::CloseNotTaken: return "close not taken";
    case PageEvent::CloseTimedOut: return "close timed out";
    case PageEvent::HoldAsked: return "hold asked";
    case PageEvent::Released: return "released";
    case PageEvent::HoldProbeDue: return "hold probe due";
    case PageEvent::HoldProbeAnswered: return "hold probe answered";
    case PageEvent::HoldProbeUnanswered: return "hold probe unanswered";
    case PageEvent::CloseAnywayChosen: return "close anyway chosen";
    case PageEvent::CloseWaitChosen: return "close wait chosen";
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

const char* to_string(PageTimer timer) {
    switch (timer) {
    case PageTimer::StartCheck: return "start";
    case PageTimer::EndWait: return "end";
    case PageTimer::Retry: return "retry";
    case PageTimer::SilenceGrace: return "grace";
    case PageTimer::AskAgain: return "again";
    case PageTimer::CloseWatchdog: return "watch";
    case PageTimer::HoldProbe: return "probe";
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
    case PageFault::NotReady: return "its start made no progress for a long time";
    case PageFault::LoadLost: return "its load stopped before the page was there";
    }
    return "?";
}

PageEvent timer_event(PageTimer timer) {
    switch (timer) {
    case PageTimer::StartCheck: return PageEvent::StartCheckDue;
    case PageTimer::EndWait: return PageEvent::EndOverdue;
    case PageTimer::Retry: return PageEvent::RetryDue;
    case PageTimer::SilenceGrace: return PageEvent::SilenceGraceOver;
    case PageTimer::AskAgain: return PageEvent::AskAgainDue;
    case PageTimer::CloseWatchdog: return PageEvent::CloseTimedOut;
    case PageTimer::HoldProbe: return PageEvent::HoldProbeDue;
    }
    return PageEvent::Destroy;
}

bool PageTransition::has(EffectKind kind) const {
    return std::any_of(effects.begin(), effects.end(), [kind](const PageEffect& e) { return e.kind == kind; });
}

// One transition being made: what it answers, and the timers it finds armed.
struct WindowLife::Step {
    PageTransition t;
    Clock::time_point now;
    const PageInput& in;
    bool* armed;

    PageEffect& add(EffectKind kind) { return t.effects.emplace_back(PageEffect{kind}); }
    void arm(PageTimer timer, std::chrono::milliseconds delay) {
        auto& e = add(EffectKind::ArmTimer);
        e.timer = timer;
        e.delay = delay;
        armed[static_cast<int>(timer)] = true;
    }
    void cancel(PageTimer timer) {
        if (!armed[static_cast<int>(timer)]) return;
        add(EffectKind::CancelTimer).timer = timer;
        armed[static_cast<int>(timer)] = false;
    }
    void word(PageWord word) { add(EffectKind::ShowWord).word = word; }
    void tell(PageNotice notice) { add(EffectKind::Tell).notice = notice; }
};

WindowLife::WindowLife(bool reports_ready, PagePolicy policy, PageProcess process)
    : reports_ready_(reports_ready), own_process_(process == PageProcess::Own), policy_(policy) {}

std::chrono::milliseconds WindowLife::retry_delay() const {
    auto delay = policy_.first_retry_delay;
    for (std::size_t i = 1; i < failures_.size() && delay < policy_.max_retry_delay; ++i) delay *= 2;
    return std::min(delay, policy_.max_retry_delay);
}

void WindowLife::show_question(Step& s, PageQuestion question) {
    question_ = question;
    s.add(EffectKind::ShowQuestion).question = question;
}

void WindowLife::hide_question(Step& s, PageQuestion question) {
    if (question_ != question) return;
    question_ = PageQuestion::None;
    s.add(EffectKind::HideQuestion).question = question;
}

void WindowLife::start_loading(Step& s) {
    state_ = PageState::Loading;
    load_ended_ = false;
    // A page in another's process is not watched: the process is that window's to end.
    if (!reports_ready_ || !own_process_) return;
    // Watched from the load on: a web process that never comes up never reports the load started.
    progress_at_ = s.now;
    last_sample_ = StartSample{};
    s.arm(PageTimer::StartCheck, policy_.start_check);
}

void WindowLife::to_ready(Step& s) {
    if (!failures_.empty()) s.t.log = "it is up again";
    state_ = PageState::Ready;
    ready_at_ = s.now;
    ever_ready_ = true;
    s.cancel(PageTimer::StartCheck);
    s.add(EffectKind::HideWord);
    // The web view said the page does not answer while it was still coming up: that stands now.
    if (!responsive_) silent(s);
}

void WindowLife::silent(Step& s) {
    if (!own_process_ || waiting_for_answer_ || question_ != PageQuestion::None) return;
    show_question(s, PageQuestion::NotResponding);
    // Only a page that holds nothing is started again without the user's word.
    if (holds_nothing()) s.arm(PageTimer::SilenceGrace, policy_.silence_grace);
    s.t.log = holds_nothing() ? "its web process stopped answering; it holds nothing, so it is started again "
                                "unless it answers soon"
                              : "its web process stopped answering; the user is asked";
}

void WindowLife::fail(Step& s, PageFault fault, bool process_alive) {
    // Failures in a row: one is forgotten once it is old and the page has come up since.
    while (!failures_.empty() && s.now - failures_.front() > policy_.failure_window && ever_ready_ &&
           ready_at_ > failures_.front())
        failures_.pop_front();
    failures_.push_back(s.now);
    last_fault_ = fault;
    lost_unsaved_ = unsaved_;
    lost_copy_kept_ = copy_kept_;
    s.cancel(PageTimer::StartCheck);
    s.cancel(PageTimer::SilenceGrace);
    s.cancel(PageTimer::AskAgain);
    waiting_for_answer_ = false;
    hide_question(s, PageQuestion::NotResponding);
    const bool give_up = static_cast<int>(failures_.size()) >= policy_.failures_to_give_up;
    if (!give_up && own_process_) s.word(PageWord::StartingAgain);
    if (process_alive) {
        // The process is ended first in either case: a hung one must not be left behind.
        ending_for_ = fault;
        state_ = PageState::Ending;
        s.add(EffectKind::EndProcess);
        s.arm(PageTimer::EndWait, policy_.end_wait);
        s.t.log = std::string(fault_cause(fault)) + "; ending its web process";
        return;
    }
    after_process_gone(s, fault);
}

void WindowLife::after_process_gone(Step& s, PageFault cause) {
    s.cancel(PageTimer::EndWait);
    if (static_cast<int>(failures_.size()) >= policy_.failures_to_give_up) {
        state_ = PageState::GaveUp;
        s.add(EffectKind::HideWord);
        if (own_process_) s.tell(PageNotice::GaveUp);
        s.t.log = std::string(fault_cause(cause)) + "; it failed " + std::to_string(failures_.size()) +
                  " times in a row, so it is not started again";
        return;
    }
    state_ = PageState::Waiting;
    gone_polls_ = 0;
    const auto delay = retry_delay();
    s.arm(PageTimer::Retry, delay);
    // Every start again is told: what was on screen a moment ago has gone, or comes back, and the user must
    // hear which. A load the web view dropped before the page was there started nothing anew.
    if (cause != PageFault::LoadLost && own_process_) s.tell(PageNotice::Restarted);
    s.t.log = std::string(fault_cause(cause)) + "; loading the page again in " + std::to_string(delay.count()) + " ms";
}

void WindowLife::ask_to_close(Step& s) {
    // A page whose process has died cannot answer: the window goes.
    if (process_ == ProcessState::Dead) {
        s.t.answer = true;
        return;
    }
    if (ask_ != CloseAsk::Quiet) {
        // A request past its time: the user asks again, and is asked at once whether to close anyway.
        if (overdue_) {
            close_waived_ = false;
            show_question(s, PageQuestion::CloseAnyway);
            return;
        }
        // The page may ask to close again before its answer to the first request has come back (it handles
        // the request and closes at once): that request is taken up as soon as the answer is in.
        ask_ = CloseAsk::AskingAgain;
        return;
    }
    ask_ = CloseAsk::Asking;
    overdue_ = false;
    close_waived_ = false;
    if (close_ == CloseState::Open) close_ = CloseState::Pending;
    s.add(EffectKind::SendCloseRequest);
    s.arm(PageTimer::CloseWatchdog, policy_.close_answer);
}

void WindowLife::end_hold(Step& s) {
    if (holding()) s.cancel(PageTimer::HoldProbe);
    close_ = CloseState::Open;
    close_waived_ = false;
    if (ask_ == CloseAsk::Quiet) hide_question(s, PageQuestion::CloseAnyway);
}

void WindowLife::destroy(Step& s) {
    if (holding()) s.cancel(PageTimer::HoldProbe);
    close_ = CloseState::Closing;
    s.add(EffectKind::Destroy);
}

PageTransition WindowLife::on(PageEvent event, Clock::time_point now, const PageInput& in) {
    Step s{PageTransition{state_, state_, {}, {}, {}, false}, now, in, armed_};
    // A window being destroyed hears nothing more: its page, its timers and its close are all going. Asked
    // to close, it lets the close go on.
    if (close_ == CloseState::Closing) {
        s.t.answer = event == PageEvent::CloseAsked;
        return s.t;
    }
    // A timer's own event means it has fired.
    for (int i = 0; i < kPageTimers; ++i)
        if (timer_event(static_cast<PageTimer>(i)) == event) armed_[i] = false;

    switch (event) {
    case PageEvent::LoadWanted:
        if (state_ != PageState::Idle) break;
        state_ = PageState::Queued;
        s.add(EffectKind::RequestLoad);
        break;
    case PageEvent::LoadGranted:
        if (state_ != PageState::Queued) break;
        s.add(EffectKind::Load);
        own_load_starting_ = true;
        start_loading(s);
        break;
    case PageEvent::LoadStarted:
        // The load asked for has started: nothing new, even when its page said it was ready first.
        if (own_load_starting_) {
            own_load_starting_ = false;
            break;
        }
        // A load the page started itself (a reload), or one asked for from outside while nothing was loaded.
        if (state_ != PageState::Idle && state_ != PageState::Ready) break;
        s.cancel(PageTimer::SilenceGrace);
        s.cancel(PageTimer::AskAgain);
        waiting_for_answer_ = false;
        hide_question(s, PageQuestion::NotResponding);
        start_loading(s);
        break;
    case PageEvent::LoadFinished:
        load_ended_ = true;
        own_load_starting_ = false;
        s.add(EffectKind::ReleaseGate);
        if (state_ == PageState::Loading && !reports_ready_) to_ready(s);
        break;
    case PageEvent::LoadLost:
        if (state_ != PageState::Loading || load_ended_) break;
        load_ended_ = true;
        own_load_starting_ = false;
        s.add(EffectKind::ReleaseGate);
        // The process is well and may hold other pages: only the load is asked for again.
        fail(s, PageFault::LoadLost, false);
        break;
    case PageEvent::LoadCommitted:
        own_load_starting_ = false;
        end_hold(s);
        process_ = ProcessState::Running;
        // A new document holds nothing until it says so, and answers until the web view says otherwise.
        unsaved_ = false;
        at_work_ = false;
        responsive_ = true;
        break;
    case PageEvent::ReportedReady:
        if (state_ == PageState::Loading) to_ready(s);
        break;
    case PageEvent::Shown:
        // A page still coming up when its window is first shown: the window says so meanwhile.
        if (!shown_ && reports_ready_ && own_process_ &&
            (state_ == PageState::Loading || state_ == PageState::Queued) && failures_.empty())
            s.word(PageWord::Starting);
        shown_ = true;
        break;
    case PageEvent::StartCheckDue: {
        if (state_ != PageState::Loading || !reports_ready_ || !own_process_) break;
        const StartSample& now_read = in.sample;
        const bool used_processor = now_read.cpu_ms >= 0 && last_sample_.cpu_ms >= 0 &&
                                    now_read.cpu_ms - last_sample_.cpu_ms >= policy_.progress_cpu_ms;
        if (used_processor || now_read.load_progress > last_sample_.load_progress) progress_at_ = now;
        last_sample_ = now_read;
        if (now - progress_at_ >= policy_.start_silence_limit) {
            fail(s, PageFault::NotReady, true);
            break;
        }
        s.arm(PageTimer::StartCheck, policy_.start_check);
        break;
    }
    case PageEvent::HoldsReported: {
        const bool changed = unsaved_ != in.unsaved || at_work_ != in.at_work;
        unsaved_ = in.unsaved;
        at_work_ = in.at_work;
        // A page that says it is at work is making progress.
        if (at_work_ && state_ == PageState::Loading) progress_at_ = now;
        if (!holds_nothing()) s.cancel(PageTimer::SilenceGrace);
        if (changed && question_ != PageQuestion::None) show_question(s, question_);
        break;
    }
    case PageEvent::CopyReported: {
        const bool changed = copy_kept_ != in.copy_kept;
        copy_kept_ = in.copy_kept;
        if (changed && question_ != PageQuestion::None) show_question(s, question_);
        break;
    }
    case PageEvent::Unresponsive:
        responsive_ = false;
        if (state_ == PageState::Ready) silent(s);
        break;
    case PageEvent::Responsive:
        if (!responsive_ && state_ == PageState::Ready) s.t.log = "it answers again";
        responsive_ = true;
        s.cancel(PageTimer::SilenceGrace);
        s.cancel(PageTimer::AskAgain);
        waiting_for_answer_ = false;
        hide_question(s, PageQuestion::NotResponding);
        break;
    case PageEvent::SilenceGraceOver:
        if (state_ != PageState::Ready || responsive_ || !holds_nothing() || waiting_for_answer_ || !own_process_)
            break;
        restart_asked_ = false;
        fail(s, PageFault::Unresponsive, process_ == ProcessState::Running);
        break;
    case PageEvent::WaitChosen:
        if (question_ != PageQuestion::NotResponding) break;
        hide_question(s, PageQuestion::NotResponding);
        s.cancel(PageTimer::SilenceGrace);
        waiting_for_answer_ = true;
        s.arm(PageTimer::AskAgain, policy_.ask_again);
        s.t.log = "the user waits for it to answer";
        break;
    case PageEvent::AskAgainDue:
        waiting_for_answer_ = false;
        if (state_ == PageState::Ready && !responsive_) silent(s);
        break;
    case PageEvent::RestartChosen:
        if (question_ != PageQuestion::NotResponding) break;
        restart_asked_ = true;
        fail(s, PageFault::Unresponsive, process_ == ProcessState::Running);
        s.t.log = "the user chose to restart it; " + s.t.log;
        break;
    case PageEvent::ProcessTerminated: {
        process_ = ProcessState::Dead;
        load_ended_ = true;
        own_load_starting_ = false;
        // A process that is gone cannot be silent; the next one is watched afresh.
        responsive_ = true;
        s.add(EffectKind::ReleaseGate);
        const bool closing_asked = ask_ != CloseAsk::Quiet || close_ != CloseState::Open;
        if (closing_asked && !(unsaved_ && !copy_kept_)) {
            // The user asked to close, nobody is left to ask, and nothing is lost by closing: the request stands.
            s.add(EffectKind::PostDestroy);
            s.t.close_log = std::string("stopped while it was asked to close: ") + fault_cause(in.fault);
            break;
        }
        if (closing_asked) {
            // Its unsaved changes died with it: the window stays to say so, rather than close without a word.
            s.cancel(PageTimer::CloseWatchdog);
            s.cancel(PageTimer::HoldProbe);
            ask_ = CloseAsk::Quiet;
            close_ = CloseState::Open;
            overdue_ = false;
            close_waived_ = false;
            hide_question(s, PageQuestion::CloseAnyway);
            s.t.close_log = std::string("stopped while it was asked to close (") + fault_cause(in.fault) +
                            "), with changes that could not be kept; the window stays to say so";
        }
        s.cancel(PageTimer::EndWait);
        s.add(EffectKind::PostProcessEnded).fault = in.fault;
        break;
    }
    case PageEvent::ProcessEnded:
        switch (state_) {
        case PageState::Loading:
        case PageState::Ready:
            if (in.fault == PageFault::None) {
                // Ended on purpose by this process or its test harness, not by the machine: nothing is retried.
                state_ = PageState::Idle;
                s.cancel(PageTimer::StartCheck);
                s.t.log = "its web process was ended on purpose";
                break;
            }
            restart_asked_ = false;
            fail(s, in.fault, false);
            break;
        case PageState::Ending: after_process_gone(s, ending_for_); break;
        case PageState::Idle:
        case PageState::Queued:
        case PageState::Waiting:
        case PageState::GaveUp: break;
        }
        break;
    case PageEvent::EndOverdue:
        if (state_ != PageState::Ending) break;
        // A process that never came up may never be reported ended: the page is loaded anyway.
        after_process_gone(s, ending_for_);
        s.t.log = "its web process was not reported ended; going on. " + s.t.log;
        break;
    case PageEvent::RetryDue:
        if (state_ != PageState::Waiting) break;
        // A web process is started anew only once the one that died is gone: WebKit's process launcher
        // ends the whole program when a process it is starting dies within moments, and a restart beside a
        // dying one is where that is met. Seen with WebKitGTK 2.50.6 (Debian 12); we know of no upstream
        // report. The wait can go once a release lets a launch fail without ending the program: check by
        // restarting at once (dead_process_lingers taken as false) and running the end-to-end test that
        // kills the web processes right after each restart; the program must stay up.
        if (in.dead_process_lingers && ++gone_polls_ < policy_.gone_polls) {
            s.arm(PageTimer::Retry, policy_.gone_poll);
            break;
        }
        state_ = PageState::Queued;
        s.add(EffectKind::RequestLoad);
        s.t.log = "loading the page again";
        break;
    case PageEvent::RetryRequested:
        if (state_ != PageState::GaveUp) break;
        failures_.clear();
        last_fault_ = PageFault::None;
        restart_asked_ = false;
        state_ = PageState::Queued;
        s.add(EffectKind::RequestLoad);
        s.word(PageWord::StartingAgain);
        s.t.log = "trying again, as the user asked";
        break;

    case PageEvent::CloseAsked: ask_to_close(s); break;
    case PageEvent::CloseTaken:
    case PageEvent::CloseNotTaken: {
        const bool again = ask_ == CloseAsk::AskingAgain;
        s.cancel(PageTimer::CloseWatchdog);
        ask_ = CloseAsk::Quiet;
        overdue_ = false;
        if (event == PageEvent::CloseNotTaken) {
            destroy(s);
            break;
        }
        // The page answers: whatever it asks now, it asks itself.
        if (holding()) last_answer_ = now;
        close_waived_ = false;
        hide_question(s, PageQuestion::CloseAnyway);
        if (again) s.add(EffectKind::AskAgain);
        break;
    }
    case PageEvent::CloseTimedOut:
        if (ask_ == CloseAsk::Quiet) break;
        if (!own_process_) {
            s.t.close_log = "did not take the close in time; it holds nothing of the user's, so it is closed";
            destroy(s);
            break;
        }
        // A page that does not take the request in time (hung, or at long work) keeps its window until the
        // user says otherwise.
        overdue_ = true;
        show_question(s, PageQuestion::CloseAnyway);
        s.t.close_log = "did not take the close in time; the user is asked whether to close anyway";
        break;
    case PageEvent::HoldAsked:
        if (close_ == CloseState::Open) break;
        s.t.answer = true;
        if (holding()) break;
        if (process_ == ProcessState::Dead) {
            destroy(s);
            break;
        }
        close_ = CloseState::Held;
        last_answer_ = now;
        s.arm(PageTimer::HoldProbe, policy_.hold_probe);
        break;
    case PageEvent::Released:
        if (close_ == CloseState::Open) break;
        end_hold(s);
        break;
    case PageEvent::HoldProbeDue:
        if (!holding()) break;
        if (now - last_answer_ > policy_.hold_silent_limit && question_ != PageQuestion::CloseAnyway &&
            !close_waived_) {
            // A page that no longer answers cannot show the question it holds the close for.
            show_question(s, PageQuestion::CloseAnyway);
            s.t.close_log = "stopped answering while it asked to close; the user is asked whether to close anyway";
        }
        s.arm(PageTimer::HoldProbe, policy_.hold_probe);
        if (close_ == CloseState::Probing) break;
        // Any script answers only when the page's event loop is free: an answer is a sign of life.
        close_ = CloseState::Probing;
        s.add(EffectKind::SendHoldProbe);
        break;
    case PageEvent::HoldProbeAnswered:
    case PageEvent::HoldProbeUnanswered:
        if (!holding()) break;
        close_ = CloseState::Held;
        if (event == PageEvent::HoldProbeUnanswered) break;
        last_answer_ = now;
        close_waived_ = false;
        if (ask_ == CloseAsk::Quiet) hide_question(s, PageQuestion::CloseAnyway);
        break;
    case PageEvent::CloseAnywayChosen:
        if (question_ != PageQuestion::CloseAnyway) break;
        s.t.close_log = "did not answer; closed as the user chose";
        destroy(s);
        break;
    case PageEvent::CloseWaitChosen:
        if (question_ != PageQuestion::CloseAnyway) break;
        hide_question(s, PageQuestion::CloseAnyway);
        close_waived_ = true;
        break;
    case PageEvent::Destroy: destroy(s); break;
    }
    s.t.to = state_;
    // In the order the header gives; the glue carries them out so.
    std::stable_sort(s.t.effects.begin(), s.t.effects.end(),
                     [](const PageEffect& a, const PageEffect& b) { return a.kind < b.kind; });
    return s.t;
}

bool LoadGate::request(const std::string& label) {
    if (holder_.empty() || holder_ == label) {
        holder_ = label;
        std::erase(queue_, label);
        return true;
    }
    if (std::find(queue_.begin(), queue_.end(), label) == queue_.end()) queue_.push_back(label);
    return false;
}

std::string LoadGate::release(const std::string& label) {
    if (label.empty() || label != holder_) {
        std::erase(queue_, label);
        return {};
    }
    holder_.clear();
    if (!queue_.empty()) {
        holder_ = queue_.front();
        queue_.pop_front();
    }
    return holder_;
}

} // namespace quorix_lib::framework
