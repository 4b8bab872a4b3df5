#pragma once

// The life of one window as the shell watches it: its page waiting for its turn to load, loading, ready,
// silent, failing, being started again or given up, and a close asked of the page, held by it or let
// through. A pure state machine without GTK: the shell's glue feeds it what the web view, the window, the
// page and the user report, arms the timers it names and carries out the effects it answers, so that every
// road can be walked without a display.
//
// Nothing the page holds is given up without the user's word. A page that stops answering is asked about:
// the user may wait or restart it; only a page that holds no unsaved changes and is not at work is started
// again by itself, and then the window says so. A start waits for as long as the page's web process makes
// progress (it uses processor time, its load advances, or the page says it is at work); only a process that
// dies, or one that makes no progress for a long time, fails it. After several failures in a row the
// machine gives up: the window stays, with a message that says why and offers to try again. Every start
// again, for any cause, is told to the user.
//
// A close the user asks for goes to the page first, which may let it through, hold it while it asks the
// user (then it is asked now and then whether it still answers), or release it. A page that does not take
// the request in time, or stops answering while it holds it, makes the shell ask the user whether to close
// anyway; until the user says so, the window stays. The close has two regions of its own beside the page's:
// the request on its way to the page (CloseAsk), and what the page made of it (CloseState).

#include <chrono>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace quorix_lib::framework {

enum class PageState {
    // No load asked for yet (a hidden page waiting for load_hidden_pages, or a process ended on purpose).
    Idle,
    // A load is asked for; the page waits for its turn at the load gate.
    Queued,
    // Loading; the page has not reported ready. Its progress is watched.
    Loading,
    // The page reported ready (or, for a page that never reports, has loaded).
    Ready,
    // The page failed while its process lived: that process is being ended.
    Ending,
    // The process is gone: the next load waits for its time.
    Waiting,
    // Too many failures in a row: nothing more is tried until the user asks.
    GaveUp,
};

enum class PageEvent {
    // The window's page is to be loaded (the window was made shown, or its hidden page's time has come).
    LoadWanted,
    // The load gate lets this window's page load now.
    LoadGranted,
    // The web view started a load: the one asked for, or one the page started itself.
    LoadStarted,
    // The page finished loading (a page that does not report ready counts as ready then).
    LoadFinished,
    // The web view stopped loading the page without finishing or failing it: it shows no page at all.
    LoadLost,
    // The web view committed a new document: what the old one held or asked is gone with it.
    LoadCommitted,
    // The page reported ready.
    ReportedReady,
    // The window was shown.
    Shown,
    // Time to look whether a loading page made progress; the input carries what the glue read.
    StartCheckDue,
    // The page said what it holds (the input's `unsaved` and `at_work`).
    HoldsReported,
    // The recovery store said whether a copy of the page's unsaved design is on disk (the input's `copy_kept`).
    CopyReported,
    // The web view says the page's web process stopped answering; or answers again.
    Unresponsive,
    Responsive,
    // A silent page that holds nothing has stayed silent for its grace.
    SilenceGraceOver,
    // The user answered the message that the page does not respond: Wait, or Restart the Editor.
    WaitChosen,
    RestartChosen,
    // The time the user chose to wait is over.
    AskAgainDue,
    // The web view reports the page's web process terminated (with why as the fault). ProcessEnded, which
    // the recovery acts on, follows once the glue is out of the web view's signal.
    ProcessTerminated,
    // The page's web process has ended: it crashed, was killed, or was ended by the shell.
    ProcessEnded,
    // The process the shell ended has not been reported ended in time.
    EndOverdue,
    // The wait before the next load is over (the input says whether the dead process is still there).
    RetryDue,
    // The user asked to try again after the machine gave up.
    RetryRequested,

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
    // The user answered the question whether to close a page that does not answer: Close Anyway, or Wait.
    CloseAnywayChosen,
    CloseWaitChosen,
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

// Whose the page's web process is: the window's own, whose failures the window tells and whose silence it asks
// about; or another window's (a page of the program's own beside it, such as a splash), which then tells and asks
// for both. A page in another's process holds nothing of the user's: it never ends that process itself, tells
// nothing and asks nothing, and comes back quietly when the process does.
enum class PageProcess { Own, Shared };

// Why a page failed, as the log and the messages name it.
enum class PageFault { None, Crashed, MemoryLimit, Killed, Unresponsive, NotReady, LoadLost };

// The timers the machine arms; each fires its own event (timer_event).
enum class PageTimer { StartCheck, EndWait, Retry, SilenceGrace, AskAgain, CloseWatchdog, HoldProbe };
inline constexpr int kPageTimers = 7;

// The short word over the web view while the page is not there.
enum class PageWord { Starting, StartingAgain };

// The question shown over the window that waits for the user's answer; one at a time.
enum class PageQuestion {
    None,
    // "The editor is not responding": Wait, or Restart the Editor.
    NotResponding,
    // "The editor is not answering. Close anyway?": Wait, or Close Anyway.
    CloseAnyway,
};

// A message that tells what happened, with an answer only to take note (or to try again).
enum class PageNotice {
    // The editor was started again.
    Restarted,
    // The editor cannot run.
    GaveUp,
};

const char* to_string(PageState state);
const char* to_string(PageEvent event);
const char* to_string(CloseAsk ask);
const char* to_string(CloseState state);
const char* to_string(PageTimer timer);
const char* fault_cause(PageFault fault);
// The event a timer fires.
PageEvent timer_event(PageTimer timer);

// One thing the glue must do. A transition's effects come sorted by kind, in the order of this list, and
// the glue carries them out in that order.
enum class EffectKind {
    // Disarm a timer.
    CancelTimer,
    // Show the word over the web view (before what it tells of is done); hide it.
    ShowWord,
    HideWord,
    // End the page's web process (the web view reports the end as ProcessTerminated).
    EndProcess,
    // The page is no longer between its load's request and its end: the next page waiting may load.
    ReleaseGate,
    // Ask the load gate for the page's turn (LoadGranted follows, at once or once the gate is free).
    RequestLoad,
    // Load the page in the web view.
    Load,
    // Arm a timer for `delay` (a timer armed again starts anew).
    ArmTimer,
    // Take the question down; show one (in place of any other), or show it again with what it says brought
    // up to date.
    HideQuestion,
    ShowQuestion,
    // Tell the user what happened.
    Tell,
    // Feed ProcessEnded (with the fault) once out of the web view's signal.
    PostProcessEnded,
    // Ask the page that holds a close whether it still answers (HoldProbeAnswered or HoldProbeUnanswered
    // follows).
    SendHoldProbe,
    // The last three may end the window's record, and come one at a time: send the page a request to close;
    // ask to close again now that the page's answer is in (as CloseAsked, the window destroyed when that
    // answers so); destroy the window once out of the web view's signal.
    SendCloseRequest,
    AskAgain,
    PostDestroy,
    // Destroy the window, last of all (the machine is Closing then).
    Destroy,
};

struct PageEffect {
    EffectKind kind;
    PageTimer timer = PageTimer::StartCheck;
    std::chrono::milliseconds delay{0};
    PageFault fault = PageFault::None;
    PageWord word = PageWord::Starting;
    PageQuestion question = PageQuestion::None;
    PageNotice notice = PageNotice::Restarted;
};

struct PageTransition {
    PageState from;
    PageState to;
    std::vector<PageEffect> effects;
    // One line for the log; empty when nothing happened worth a line.
    std::string log;
    // What a close leads to, for the log, said after "The page of window NAME"; empty when nothing worth a line.
    std::string close_log;
    // CloseAsked: whether GTK may go on destroying the window now. HoldAsked: whether the hold was taken.
    bool answer = false;

    bool has(EffectKind kind) const;
};

// What the glue read of a loading page for StartCheckDue.
struct StartSample {
    // Processor time its web process has used, in milliseconds; negative when it could not be read.
    std::int64_t cpu_ms = -1;
    // How far the web view's load has come, from 0 to 1.
    double load_progress = 0;
};

// What an event carries beside its kind; each member matters to the events named beside it.
struct PageInput {
    // ProcessTerminated, ProcessEnded: why it ended (Crashed, MemoryLimit or Killed; None when the shell or
    // a test ended it on purpose).
    PageFault fault = PageFault::None;
    // HoldsReported.
    bool unsaved = false;
    bool at_work = false;
    // CopyReported.
    bool copy_kept = false;
    // StartCheckDue.
    StartSample sample{};
    // RetryDue: a web process that ended is not yet gone.
    bool dead_process_lingers = false;
};

struct PagePolicy {
    // How often a loading page's progress is looked at, and how long it may go without any before its start
    // is taken for failed. A busy machine makes a start slow, never stuck: its web process goes on using
    // processor time.
    std::chrono::milliseconds start_check{2000};
    std::chrono::milliseconds start_silence_limit{60000};
    // Processor time a web process uses between two looks to count as progress: an idle page uses less.
    std::int64_t progress_cpu_ms = 50;
    // The wait before the first load after a failure; each further failure in a row doubles it.
    std::chrono::milliseconds first_retry_delay{500};
    std::chrono::milliseconds max_retry_delay{8000};
    // This many failures in a row make the machine give up. A failure is forgotten once it is older than
    // `failure_window` and the page has come up since.
    int failures_to_give_up = 3;
    std::chrono::milliseconds failure_window{60000};
    // How long a process the shell ended may take to be reported gone before the page is loaded anyway.
    std::chrono::milliseconds end_wait{3000};
    // How often the retry looks again whether the dead process is gone, and how many times at most.
    std::chrono::milliseconds gone_poll{50};
    int gone_polls = 100;
    // How long a silent page that holds nothing may stay so before it is started again without asking.
    std::chrono::milliseconds silence_grace{10000};
    // How long the user's Wait lasts before a page still silent is asked about again.
    std::chrono::milliseconds ask_again{20000};
    // How long a page has to take a close request before the user is asked whether to close anyway.
    std::chrono::milliseconds close_answer{3000};
    // How often a held close asks the page whether it still answers, and how long it may stay silent before
    // the user is asked whether to close anyway.
    std::chrono::milliseconds hold_probe{1000};
    std::chrono::milliseconds hold_silent_limit{10000};
};

class WindowLife {
  public:
    using Clock = std::chrono::steady_clock;

    // `reports_ready`: the page says when it is ready; otherwise a finished load counts as ready, and its
    // start is not watched.
    explicit WindowLife(bool reports_ready, PagePolicy policy = {}, PageProcess process = PageProcess::Own);

    // Feeds one event. Events that mean nothing in the current state change nothing and answer no effects;
    // once Closing, none means anything.
    PageTransition on(PageEvent event, Clock::time_point now, const PageInput& input = {});
    PageTransition on(PageEvent event, Clock::time_point now, PageFault fault) {
        return on(event, now, PageInput{.fault = fault});
    }

    PageState state() const { return state_; }
    CloseAsk close_ask() const { return ask_; }
    CloseState close_state() const { return close_; }
    bool closing() const { return close_ == CloseState::Closing; }
    bool process_dead() const { return process_ == ProcessState::Dead; }
    bool shown() const { return shown_; }
    // The page's last load has ended: finished, lost, or its process gone.
    bool load_ended() const { return load_ended_; }
    const PagePolicy& policy() const { return policy_; }
    // Takes effect from the next event on.
    void set_policy(const PagePolicy& policy) { policy_ = policy; }

    // What the page last said it holds, and whether a recovery copy of it is kept: what the messages say of
    // the unsaved changes.
    bool unsaved() const { return unsaved_; }
    bool at_work() const { return at_work_; }
    bool copy_kept() const { return copy_kept_; }
    // Whether the page held unsaved changes when it last failed, and whether a copy of them was kept then.
    bool lost_unsaved() const { return lost_unsaved_; }
    bool lost_copy_kept() const { return lost_copy_kept_; }
    // The question on screen.
    PageQuestion question() const { return question_; }
    // The fault that led to the current failure, or to giving up; whether the user asked for that restart.
    PageFault last_fault() const { return last_fault_; }
    bool restart_asked() const { return restart_asked_; }
    // Failures counted in a row at the last failure.
    int recent_failures() const { return static_cast<int>(failures_.size()); }

  private:
    struct Step;
    void start_loading(Step& s);
    void to_ready(Step& s);
    void fail(Step& s, PageFault fault, bool process_alive);
    void after_process_gone(Step& s, PageFault cause);
    void silent(Step& s);
    void ask_to_close(Step& s);
    void end_hold(Step& s);
    void destroy(Step& s);
    void show_question(Step& s, PageQuestion question);
    void hide_question(Step& s, PageQuestion question);
    std::chrono::milliseconds retry_delay() const;
    bool holds_nothing() const { return !unsaved_ && !at_work_; }
    bool holding() const { return close_ == CloseState::Held || close_ == CloseState::Probing; }

    bool reports_ready_;
    bool own_process_;
    PagePolicy policy_;
    PageState state_ = PageState::Idle;
    bool shown_ = false;
    bool load_ended_ = false;
    // The load the machine asked for has not been reported started yet.
    bool own_load_starting_ = false;
    PageFault last_fault_ = PageFault::None;
    bool restart_asked_ = false;
    // The fault that made the shell end the process, kept until the process has ended.
    PageFault ending_for_ = PageFault::None;
    std::deque<Clock::time_point> failures_;
    // When the page last came up.
    Clock::time_point ready_at_{};
    bool ever_ready_ = false;
    // The start's progress: when it last made some, and what the last look read.
    Clock::time_point progress_at_{};
    StartSample last_sample_{};
    // How often the retry has looked whether the dead process is gone.
    int gone_polls_ = 0;
    // The timers armed now, by PageTimer.
    bool armed_[kPageTimers] = {};

    bool unsaved_ = false;
    bool at_work_ = false;
    bool copy_kept_ = false;
    bool lost_unsaved_ = false;
    bool lost_copy_kept_ = false;
    // The web view's word on whether the page answers; the user chose to wait for it.
    bool responsive_ = true;
    bool waiting_for_answer_ = false;
    PageQuestion question_ = PageQuestion::None;
    // The user chose to wait for a page that does not answer the close: not asked again until the user asks
    // to close again or the page has answered.
    bool close_waived_ = false;

    CloseAsk ask_ = CloseAsk::Quiet;
    CloseState close_ = CloseState::Open;
    // The request on its way is past its time: the user was asked whether to close anyway.
    bool overdue_ = false;
    ProcessState process_ = ProcessState::Running;
    // When the page that holds a close last answered.
    Clock::time_point last_answer_{};
};

// The load gate: one page of the web context between its load's request and its end at a time. Two pages
// that start loading at once can lose one of them (WebKitGTK 2.50); a page that never ends its load keeps
// the others waiting no longer than `bound`. When the gate can go: GtkShell::Window::on_is_loading.
class LoadGate {
  public:
    static constexpr std::chrono::milliseconds bound{10000};

    // Whether `label` may load now; otherwise it waits its turn (asked again, it keeps its place).
    bool request(const std::string& label);
    // `label`'s load has ended, or its window is gone: answers the label that holds the gate now (the next
    // that waited), or empty. A label that does not hold the gate only leaves the queue.
    std::string release(const std::string& label);
    const std::string& holder() const { return holder_; }

  private:
    std::string holder_;
    std::deque<std::string> queue_;
};

} // namespace quorix_lib::framework
