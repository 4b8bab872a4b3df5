#pragma once

// The life of one window's page as the shell watches it: loading, ready, failing, being started again, or
// given up. A pure state machine without GTK: the shell's glue feeds it what the web view reports and
// carries out the effects it answers, so that every transition can be tried without a display.
//
// A page fails when its web process dies, when the web view says that process stopped answering, or when
// the page has not reported ready some seconds after its window was shown. A failing page's process is
// ended, and once it is gone the page is loaded again after a wait that grows with each failure. After
// several failures within a short time the machine gives up: the window stays, with a message that says
// why and offers to try again.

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
};

const char* to_string(PageState state);
const char* to_string(PageEvent event);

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
};

struct PageTransition {
    PageState from;
    PageState to;
    PageEffects effects;
    // One line for the log; empty when nothing happened worth a line.
    std::string log;
};

struct PagePolicy {
    // The page must report ready within this time of its window being shown (or of a load started while the
    // window is shown).
    std::chrono::milliseconds ready_deadline{5000};
    // When that time has run out, the page is asked whether it is still at work, and has this long to answer.
    // A page at work gets the time again, this many times: a busy machine makes a page slow, and starting it
    // again would only make it slower.
    std::chrono::milliseconds at_work_answer{3000};
    int extensions_at_work = 3;
    // The wait before the first load after a failure; each further failure within `failure_window` doubles it.
    std::chrono::milliseconds first_retry_delay{500};
    std::chrono::milliseconds max_retry_delay{8000};
    // This many failures within `failure_window` make the machine give up.
    int failures_to_give_up = 3;
    std::chrono::milliseconds failure_window{60000};
};

class PageRecovery {
  public:
    using Clock = std::chrono::steady_clock;

    // `reports_ready`: the page says when it is ready; otherwise a finished load counts as ready, and no
    // ready deadline is kept.
    explicit PageRecovery(bool reports_ready, PagePolicy policy = {});

    // Feeds one event; `fault` says why for ProcessEnded (Crashed, MemoryLimit or Killed; None when the shell
    // ended it itself). Events that mean nothing in the current state change nothing and answer no effects.
    PageTransition on(PageEvent event, Clock::time_point now, PageFault fault = PageFault::None);

    PageState state() const { return state_; }
    const PagePolicy& policy() const { return policy_; }
    // Takes effect from the next event on.
    void set_policy(const PagePolicy& policy) { policy_ = policy; }
    bool shown() const { return shown_; }
    // The fault that led to the current failure, or to giving up.
    PageFault last_fault() const { return last_fault_; }
    // Failures counted within the window at the last failure.
    int recent_failures() const { return static_cast<int>(failures_.size()); }

  private:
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
};

} // namespace quorix_lib::framework
