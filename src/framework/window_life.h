#pragma once

// The life of one window as the shell watches it: its page loading, ready, failing, being started again or
// given up, and a close asked of the page, held by it or let through. A pure state machine without GTK: the
// shell's glue feeds it what the web view, the window and the page report and carries out the effects it
// answers, so that every transition can be tried without a display.
//
// A page fails when its web process dies, when the web view says that process stopped answering, or when
// the page has not reported ready some seconds after its window was shown. A failing page's process is
// ended, and once it is gone the page is loaded again after a wait that grows with each failure. After
// several failures within a short time the machine gives up: the window stays, with a message that says
// why and offers to try again.
//
// A close the user asks for goes to the page first, which may let it through, hold it while it asks the user
// (then it is asked now and then whether it still answers), or release it. A page that does not take the
// request in time, that stops answering while it holds it, or whose process has died, does not keep the
// window. The close has two regions of its own beside the page's: the request on its way to the page
// (CloseAsk), and what the page made of it (CloseState).

#include <chrono>
#include <deque>
#include <string>

namespace quorix_lib::framework {

enum class PageState {
    // No load asked for yet (a hidden page waiting for its turn).
    Idle,
    // Loading; the page has not reported ready.
    Loading,
    // The page reported ready (or, for a page that never reports, has loaded).
    Ready,
    // The page failed while its process lived: that process is being ended.
    Ending,
    // The process is gone: the next load waits for its time.
    Waiting,
    // Too many failures in a short time: nothing more is tried until the user asks.
    GaveUp,
};

enum class PageEvent {
    // The glue asked the web view to load the page.
    LoadStarted,
    // The page finished loading (a page that does not report ready counts as ready then).
    LoadFinished,
    // The page reported ready.
    ReportedReady,
    // The window was shown.
    Shown,
    // The time the page had to report ready after its window was shown has run out.
    ReadyDeadline,
    // The web view says the page's web process stopped answering.
    Unresponsive,
    // The web view stopped loading the page without finishing or failing it: it shows no page at all.
    LoadLost,
    // The page's web process has ended: it crashed, was killed, or was ended by the shell.
    ProcessEnded,
    // The wait before the next load is over, and the dead process is gone.
    RetryDue,
    // The user asked to try again after the machine gave up.
    RetryRequested,
    // The web view reports the page's web process terminated (with why as the fault). ProcessEnded, which
    // the recovery acts on, follows once the glue is out of the web view's signal.
    ProcessTerminated,
    // The web view committed a new document: what the old one held or asked is gone with it.
    LoadCommitted,

    // The user or the program asks to close the window, and its page listens for that.
    CloseAsked,
    // The page took the request (the event reached its handler), or it did not.
    CloseTaken,
    CloseNotTaken,
    // The page has not said whether it took the request in time.
    CloseTimedOut,
    // The page asks to hold the request while it asks the user; it releases it when the user stays.
    HoldAsked,
    Released,
    // Time to ask a page that holds a close whether it still answers; its answer, or its lack of one.
    HoldProbeDue,
    HoldProbeAnswered,
    HoldProbeUnanswered,
    // The window is to be destroyed.
    Destroy,
};

// The request to close on its way to the page.
enum class CloseAsk {
    // None on its way.
    Quiet,
    // Sent; the page has not said whether it took it.
    Asking,
    // Sent, and asked again before the page's answer came: the second is sent once the answer is in.
    AskingAgain,
};

// What the page made of the requests to close it took.
enum class CloseState {
    // No request stands.
    Open,
    // A request was sent, and the page has neither let it through nor released it.
    Pending,
    // The page holds the request while it asks the user; it is asked now and then whether it still answers.
    Held,
    // Held, and the page was asked whether it still answers; no answer yet.
    Probing,
    // The window is being destroyed: nothing more happens to it.
    Closing,
};

// The page's web process as the web view last reported it.
enum class ProcessState { Running, Dead };

const char* to_string(PageState state);
const char* to_string(PageEvent event);
const char* to_string(CloseAsk ask);
const char* to_string(CloseState state);

// Why a page failed, as the log and the messages name it.
enum class PageFault { None, Crashed, MemoryLimit, Killed, Unresponsive, NotReady, LoadLost };

const char* fault_cause(PageFault fault);

// What the glue must do after a transition, in this order.
struct PageEffects {
    // End the page's web process (the web view reports the end as ProcessEnded).
    bool end_process = false;
    // Arm the timer for RetryDue after `retry_delay`, once the dead process is gone.
    bool schedule_retry = false;
    std::chrono::milliseconds retry_delay{0};
    // Load the page again.
    bool load = false;
    // Arm the timer for ReadyDeadline; disarm it when false and `cancel_deadline` is set.
    bool arm_ready_deadline = false;
    bool cancel_deadline = false;
    // Show the short word in the window that the editor is being started again; hide it.
    bool show_restarting = false;
    bool hide_restarting = false;
    // Tell the user that the editor stopped and was started again (a death the user did not cause).
    bool tell_restarted = false;
    // Tell the user that the editor cannot run, with the cause and a way to try again.
    bool tell_gave_up = false;

    // Feed ProcessEnded (with the fault) once out of the web view's signal; forget the timer that stands in
    // for a process end that is never reported.
    bool post_process_ended = false;
    PageFault process_fault = PageFault::None;
    bool cancel_end_wait = false;
    // Stop the timer that waits for the page to take a close request; ask to close again now that the
    // page's answer is in (as CloseAsked, the window destroyed when that answers so).
    bool cancel_close_watchdog = false;
    bool ask_again = false;
    // Send the page a request to close, and arm the timer for CloseTimedOut.
    bool send_close_request = false;
    // Start the timer for HoldProbeDue, ticking until it is told to stop; stop it.
    bool start_hold_probe = false;
    bool stop_hold_probe = false;
    // Ask the page whether it still answers (HoldProbeAnswered or HoldProbeUnanswered follows).
    bool send_hold_probe = false;
    // Destroy the window, last of all effects (the machine is Closing then); or ask for that once out of the
    // web view's signal.
    bool destroy = false;
    bool post_destroy = false;
};

struct PageTransition {
    PageState from;
    PageState to;
    PageEffects effects;
    // One line for the log; empty when nothing happened worth a line.
    std::string log;
    // What a close leads to, for the log, said after "The page of window NAME"; empty when nothing worth a line.
    std::string close_log;
    // CloseAsked: whether GTK may go on destroying the window now. HoldAsked: whether the hold was taken.
    // HoldProbeDue: whether the probe keeps ticking.
    bool answer = false;
};

struct PagePolicy {
    // The page must report ready within this time of its window being shown (or of a load started while the
    // window is shown).
    std::chrono::milliseconds ready_deadline{5000};
    // When that time has run out, the page is asked whether it is still at work, and has this long to answer.
    // A page at work gets the time again, this many times: a busy machine makes a page slow, and starting it
    // again would only make it slower. On a machine loaded eight times over its cores a page that loads well
    // may take half a minute to come up, and seconds to answer.
    std::chrono::milliseconds at_work_answer{5000};
    int extensions_at_work = 6;
    // The wait before the first load after a failure; each further failure within `failure_window` doubles it.
    std::chrono::milliseconds first_retry_delay{500};
    std::chrono::milliseconds max_retry_delay{8000};
    // This many failures within `failure_window` make the machine give up.
    int failures_to_give_up = 3;
    std::chrono::milliseconds failure_window{60000};
};

class WindowLife {
  public:
    using Clock = std::chrono::steady_clock;

    // `reports_ready`: the page says when it is ready; otherwise a finished load counts as ready, and no
    // ready deadline is kept.
    explicit WindowLife(bool reports_ready, PagePolicy policy = {});

    // Feeds one event; `fault` says why for ProcessEnded and ProcessTerminated (Crashed, MemoryLimit or
    // Killed; None when the shell ended it itself). Events that mean nothing in the current state change
    // nothing and answer no effects; once Closing, none means anything.
    PageTransition on(PageEvent event, Clock::time_point now, PageFault fault = PageFault::None);

    // The page's state.
    PageState state() const { return state_; }
    CloseAsk close_ask() const { return ask_; }
    CloseState close_state() const { return close_; }
    bool closing() const { return close_ == CloseState::Closing; }
    bool process_dead() const { return process_ == ProcessState::Dead; }
    // How long a page that holds a close may stay silent before its window is closed.
    void set_hold_silent_limit(std::chrono::milliseconds limit) { hold_silent_limit_ = limit; }
    const PagePolicy& policy() const { return policy_; }
    // Takes effect from the next event on.
    void set_policy(const PagePolicy& policy) { policy_ = policy; }
    bool shown() const { return shown_; }
    // The fault that led to the current failure, or to giving up.
    PageFault last_fault() const { return last_fault_; }
    // Failures counted within the window at the last failure.
    int recent_failures() const { return static_cast<int>(failures_.size()); }

  private:
    PageTransition on_page(PageEvent event, Clock::time_point now, PageFault fault);
    PageTransition on_close(PageEvent event, Clock::time_point now, PageFault fault);
    // Sends a request to close, or answers that the window may go at once.
    void ask_to_close(PageTransition& t);
    PageTransition fail(PageFault fault, Clock::time_point now, bool process_alive);
    std::chrono::milliseconds retry_delay() const;

    bool reports_ready_;
    PagePolicy policy_;
    PageState state_ = PageState::Idle;
    bool shown_ = false;
    PageFault last_fault_ = PageFault::None;
    // The fault that made the shell end the process, kept until the process has ended.
    PageFault ending_for_ = PageFault::None;
    std::deque<Clock::time_point> failures_;
    CloseAsk ask_ = CloseAsk::Quiet;
    CloseState close_ = CloseState::Open;
    ProcessState process_ = ProcessState::Running;
    // When the page that holds a close last answered.
    Clock::time_point last_answer_{};
    std::chrono::milliseconds hold_silent_limit_{10000};
};

} // namespace quorix_lib::framework
