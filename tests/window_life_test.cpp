// The life of a window, walked as tables of events: a page's start, its silence, its failures and the
// close asked of it. Each row feeds one event and names where both halves of the machine must then stand
// (the page's state, the close's request and state, the question on screen) and everything the shell must
// do, in order: a row that expects a page's failure fails when that also closes the window, and a row that
// expects a close fails when that also loads the page.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/life_messages.h"
#include "framework/process_stats.h"
#include "framework/window_life.h"

using namespace quorix_lib::framework;
using namespace std::chrono_literals;

namespace {

// The effects of a transition as words, in the order the shell carries them out: -T disarm timer T, +T arm
// it (+retryN with its delay), end the process, gate release the load gate, turn ask for a turn at it, load
// the page, word / word-again show the word, unword hide it, unask take the question down, ask-stall /
// ask-close show a question, tell-restarted / tell-gave-up a notice, ended post the process's end, ping
// probe a held close, request send a close request, again ask to close again, post-destroy destroy once out
// of the signal, destroy the window; ! the transition answers yes.
std::string effects(const PageTransition& t) {
    // Words are joined by one blank, so a transition with no effects and no yes gives an empty
    // text, which is how rows say that nothing must happen.
    std::string out;
    // The separator goes in front of a word, and only when something is already there: "-start"
    // followed by "unword" reads "-start unword", with no stray blank at either end to upset the
    // exact comparison in walk.
    auto word = [&out](const std::string& w) { out += (out.empty() ? "" : " ") + w; };
    // The list is read in its own order and is not sorted here, so a transition that shows the
    // word before it stops a timer fails its row even though the same things are done.
    for (const PageEffect& e : t.effects) {
        // There is no default case. A new EffectKind needs a word of its own here, because without
        // one it adds nothing to the text and rows pass as if the effect had not been issued.
        switch (e.kind) {
        case EffectKind::CancelTimer: word(std::string("-") + to_string(e.timer)); break;
        case EffectKind::EndProcess: word("end"); break;
        case EffectKind::ReleaseGate: word("gate"); break;
        case EffectKind::RequestLoad: word("turn"); break;
        case EffectKind::Load: word("load"); break;
        case EffectKind::ArmTimer:
            // Only the retry timer shows its delay, since that is the one whose length the rows
            // check: a count of 500 reads "+retry500", while the start timer reads plain "+start".
            // A changed delay on another timer therefore goes unnoticed by the walks.
            word(std::string("+") + to_string(e.timer) +
                 (e.timer == PageTimer::Retry ? std::to_string(e.delay.count()) : ""));
            break;
        // Every word but Starting reads "word-again", so a further PageWord would need its own
        // text here before a row could tell it apart.
        case EffectKind::ShowWord: word(e.word == PageWord::Starting ? "word" : "word-again"); break;
        case EffectKind::HideWord: word("unword"); break;
        case EffectKind::HideQuestion: word("unask"); break;
        case EffectKind::ShowQuestion:
            // Any question other than NotResponding reads "ask-close". Which question then stands
            // is checked separately in walk, through question_name.
            word(e.question == PageQuestion::NotResponding ? "ask-stall" : "ask-close");
            break;
        // As with the questions, only two notices are told apart: all but Restarted read
        // "tell-gave-up".
        case EffectKind::Tell: word(e.notice == PageNotice::Restarted ? "tell-restarted" : "tell-gave-up"); break;
        case EffectKind::PostProcessEnded: word("ended"); break;
        case EffectKind::SendHoldProbe: word("ping"); break;
        case EffectKind::SendCloseRequest: word("request"); break;
        case EffectKind::AskAgain: word("again"); break;
        case EffectKind::PostDestroy: word("post-destroy"); break;
        case EffectKind::Destroy: word("destroy"); break;
        }
    }
    // The yes comes last, after a blank if there were effects. "+probe !" is a hold that is
    // granted and starts its timer, and a lone "!" is a close that may go on without any further
    // work.
    if (t.answer) word("!");
    return out;
}

// Turns a question into a short word so that a failed row prints something readable instead of a
// number. It covers the enumerators one by one, without a default.
const char* question_name(PageQuestion q) {
    switch (q) {
    case PageQuestion::None: return "-";
    case PageQuestion::NotResponding: return "stall";
    case PageQuestion::CloseAnyway: return "close";
    }
    // Reached only by a value outside the enumerators. Running off the end of a function that
    // returns a pointer would be undefined behaviour, so the path needs a value of its own.
    return "?";
}

using S = PageState;
using Ev = PageEvent;
using F = PageFault;
using A = CloseAsk;
using C = CloseState;
using Q = PageQuestion;

// One row of a walk: the event, what comes with it, when it happens, and then what must hold once
// the machine has taken it. Rows are filled by position, so the order of these fields is part of
// both tables, and a field put in the middle shifts the meaning of each row.
struct Step {
    // The event handed to the machine. Its name also goes into the failure message, beside the
    // number of the step.
    PageEvent event;
    // What the shell knows at the moment of the event: a fault, a reading of the process, or flags
    // about the page. An event that has nothing to add takes none.
    PageInput input;
    // Seconds after the start of the walk.
    double at;
    // The page's state after the event. It is compared twice, with the state the transition names
    // and with the one the machine then reports.
    PageState page;
    // The request on its way to the page. A second close before the answer turns Asking into
    // AskingAgain, and a third changes nothing more. When the answer comes it is Quiet again and
    // the effect "again" has the close asked anew.
    CloseAsk ask;
    // How far the close has got. Pending follows a request, Held a page that keeps the window,
    // Probing a held page with a probe due or on its way, and Open a release. No row leaves
    // Closing.
    CloseState close;
    // The question standing after the event. When the user chooses to close anyway it still reads
    // CloseAnyway beside Closing, because the window goes with the question on it and no "unask"
    // is issued.
    PageQuestion question;
    // The exact text that effects() must give, in order. An empty text is a demand too: the event
    // must cause nothing and be answered with no.
    std::string effects;
};

// A named run of steps through one fresh machine. What a row expects depends on the rows above it,
// so removing or moving a step changes the ground under the later ones.
struct Walk {
    // Starts each failure message of the walk, so it should tell this walk from the others.
    const char* name;
    // Whether the page itself says when it is up. If false, LoadFinished makes it Ready and no
    // start timer is armed: the grant then reads "load" and not "load +start".
    bool reports_ready;
    std::vector<Step> steps;
    // Last and with a default, so that walks of a page with its own process can leave it out. Only
    // the walks of a page in another window's process name it.
    PageProcess process = PageProcess::Own;
};

// Means different things with different events. With HoldsReported it says that the page holds
// nothing any more, and with ProcessEnded it names no fault, so a process that the machine did not
// end itself leaves the page Idle instead of Waiting for a retry.
const PageInput none{};
// Sets the fault alone and leaves the other members at their defaults. It goes with both
// ProcessTerminated and ProcessEnded, which arrive as separate events for one death.
PageInput fault(F f) { return {.fault = f}; }
// A reading for StartCheckDue: processor time so far and how far the load has come. The time is a
// running total, not an increase. In the slow start, the step from 0 to 400 counts as progress,
// while 400 to 420 and then to 440 does not, which is why the start is given up at 115.5 s.
PageInput cpu(std::int64_t ms, double load = 0) { return {.sample = {ms, load}}; }
// With this reported, a silent page is asked about without the "+grace" timer, so it is not
// started again unless the user chooses it.
const PageInput unsaved{.unsaved = true};
// Like unsaved changes, this keeps a silent page from being started again by itself. While the
// page is still coming up it counts as progress: reported at 55 s, it lets the check at 110 s
// pass, and the one at 115.5 s ends the process.
const PageInput at_work{.at_work = true};
// Says that a copy of the unsaved changes exists. It changes the wording of a standing question,
// and it decides whether a page that dies during a close may take its window with it.
const PageInput kept{.copy_kept = true};
// Goes with RetryDue. The page stays in Waiting and a short retry of 50 is armed in place of a
// turn at the gate, so the new load does not start beside the old process.
const PageInput lingers{.dead_process_lingers = true};

// A page asked for, let through the gate and up at once.
std::vector<Step> up_then(std::vector<Step> rest) {
    // These three steps bring the page to Ready at 0.5 s, so the rows passed in should start later
    // than that to keep time running forward. They count in the step numbers too: a failure at
    // step 3 is the first row the caller wrote.
    std::vector<Step> steps = {
        {Ev::LoadWanted, none, 0, S::Queued, A::Quiet, C::Open, Q::None, "turn"},
        {Ev::LoadGranted, none, 0, S::Loading, A::Quiet, C::Open, Q::None, "load +start"},
        {Ev::ReportedReady, none, 0.5, S::Ready, A::Quiet, C::Open, Q::None, "-start unword"},
    };
    // The caller's rows follow behind the common start, and the machine takes both as one walk
    // without a break.
    steps.insert(steps.end(), rest.begin(), rest.end());
    return steps;
}

// Feeds the rows to a single machine and compares after each one. The checks are EXPECTs, so a
// walk runs to its end after a mismatch. Since the machine carries its state along, later failures
// often follow from the first, which is the one to read.
void walk(const Walk& w) {
    // The empty braces take the default policy, so the limits the tables rely on, such as three
    // failures before giving up, are the policy's own defaults. Changing a default means changing
    // rows.
    WindowLife machine(w.reports_ready, {}, w.process);
    // Time is made up here and not read from the clock, so a walk of five minutes takes no waiting
    // and gives the same result on each run. The offset keeps second 0 of a walk apart from a
    // default-constructed time point.
    const auto start = WindowLife::Clock::time_point{} + 1000s;
    for (std::size_t i = 0; i < w.steps.size(); ++i) {
        const Step& s = w.steps[i];
        // The rows give seconds as a double, and a floating duration does not turn into the
        // clock's whole ticks by itself. The cast does it and drops what is smaller than a tick.
        auto now = start + std::chrono::duration_cast<WindowLife::Clock::duration>(std::chrono::duration<double>(s.at));
        // The event must go in before the accessors below are read, since they tell where the
        // machine stands now and the row describes the state after the event.
        PageTransition t = machine.on(s.event, now, s.input);
        // Steps are counted from zero, and the event's name stands beside the number so that a row
        // can be found in a long table.
        const std::string where = std::string(w.name) + ", step " + std::to_string(i) + " (" + to_string(s.event) + ")";
        // One side is made a std::string so that the characters are compared, even if to_string
        // hands out plain character pointers.
        EXPECT_EQ(to_string(t.to), std::string(to_string(s.page))) << where;
        // The transition and the machine must agree. Without this second look, a transition could
        // announce a state that the machine did not keep, and only a later row would show it.
        EXPECT_EQ(to_string(machine.state()), std::string(to_string(s.page))) << where;
        EXPECT_EQ(to_string(machine.close_ask()), std::string(to_string(s.ask))) << where;
        EXPECT_EQ(to_string(machine.close_state()), std::string(to_string(s.close))) << where;
        // question_name returns character pointers, so the texts are compared with STREQ;
        // EXPECT_EQ would compare the addresses.
        EXPECT_STREQ(question_name(machine.question()), question_name(s.question)) << where;
        // One comparison covers which effects there are, their order, the retry delay and the
        // answer, so an effect too many fails the row just as a missing one does.
        EXPECT_EQ(effects(t), s.effects) << where;
        // The shell carries the effects out in the order the header lists their kinds.
        EXPECT_TRUE(std::is_sorted(t.effects.begin(), t.effects.end(), [](const PageEffect& a, const PageEffect& b) {
            return a.kind < b.kind;
        })) << where;
    }
}

// The page's half: loading, silence, failure and retry. Failures at 10 and 20 s wait 500 and then
// 1000, and the one at 30 s gives up although the page came up in between. Failures at 100, 200
// and 300 s with the page up between them wait 500 each time. The table is built at start-up from
// the inputs defined above it, and objects in one source file are set up in the order they are
// written, so those must stay above.
const std::vector<Walk> kPageWalks = {
    {"a hidden page waits for its turn, loads, and comes up before its window is shown",
     true,
     {{Ev::LoadWanted, none, 0, S::Queued, A::Quiet, C::Open, Q::None, "turn"},
      // Asked again while it waits, it keeps its place.
      {Ev::LoadWanted, none, 0, S::Queued, A::Quiet, C::Open, Q::None, ""},
      {Ev::LoadGranted, none, 0.1, S::Loading, A::Quiet, C::Open, Q::None, "load +start"},
      // The page may say it is up before its load is reported started: that load is the one asked for.
      {Ev::ReportedReady, none, 0.15, S::Ready, A::Quiet, C::Open, Q::None, "-start unword"},
      {Ev::LoadStarted, none, 0.2, S::Ready, A::Quiet, C::Open, Q::None, ""},
      {Ev::LoadCommitted, none, 0.5, S::Ready, A::Quiet, C::Open, Q::None, ""},
      // A load the page starts itself is watched.
      {Ev::LoadStarted, none, 1, S::Loading, A::Quiet, C::Open, Q::None, "+start"},
      {Ev::StartCheckDue, cpu(100, 0.3), 2.1, S::Loading, A::Quiet, C::Open, Q::None, "+start"},
      {Ev::LoadFinished, none, 2.5, S::Loading, A::Quiet, C::Open, Q::None, "gate"},
      {Ev::ReportedReady, none, 3, S::Ready, A::Quiet, C::Open, Q::None, "-start unword"},
      {Ev::Shown, none, 4, S::Ready, A::Quiet, C::Open, Q::None, ""},
      {Ev::StartCheckDue, cpu(100), 90, S::Ready, A::Quiet, C::Open, Q::None, ""}}},
    {"a slow start waits while its process uses processor time, its load advances or it is at work; a "
     "stalled one is ended and started again, and says so",
     true,
     {{Ev::LoadWanted, none, 0, S::Queued, A::Quiet, C::Open, Q::None, "turn"},
      {Ev::LoadGranted, none, 0, S::Loading, A::Quiet, C::Open, Q::None, "load +start"},
      {Ev::StartCheckDue, cpu(0, 0.1), 2, S::Loading, A::Quiet, C::Open, Q::None, "+start"},
      {Ev::StartCheckDue, cpu(400, 0.1), 4, S::Loading, A::Quiet, C::Open, Q::None, "+start"},
      // Shown while it is still coming up: the window says so.
      {Ev::Shown, none, 15, S::Loading, A::Quiet, C::Open, Q::None, "word"},
      {Ev::StartCheckDue, cpu(420, 0.1), 50, S::Loading, A::Quiet, C::Open, Q::None, "+start"},
      {Ev::HoldsReported, at_work, 55, S::Loading, A::Quiet, C::Open, Q::None, ""},
      {Ev::StartCheckDue, cpu(440, 0.1), 110, S::Loading, A::Quiet, C::Open, Q::None, "+start"},
      // A minute without progress since it said it was at work.
      {Ev::StartCheckDue, cpu(460, 0.1), 115.5, S::Ending, A::Quiet, C::Open, Q::None, "word-again end +end"},
      {Ev::ProcessTerminated, none, 115.6, S::Ending, A::Quiet, C::Open, Q::None, "-end gate ended"},
      {Ev::ProcessEnded, none, 115.7, S::Waiting, A::Quiet, C::Open, Q::None, "+retry500 tell-restarted"},
      // The dead process is still there: the load waits for it to go.
      {Ev::RetryDue, lingers, 116.2, S::Waiting, A::Quiet, C::Open, Q::None, "+retry50"},
      {Ev::RetryDue, none, 116.3, S::Queued, A::Quiet, C::Open, Q::None, "turn"},
      {Ev::LoadGranted, none, 116.3, S::Loading, A::Quiet, C::Open, Q::None, "load +start"},
      {Ev::ReportedReady, none, 120, S::Ready, A::Quiet, C::Open, Q::None, "-start unword"}}},
    {"a page that stops answering while it holds nothing is asked about, and started again unless it answers", true,
     up_then({{Ev::Unresponsive, none, 10, S::Ready, A::Quiet, C::Open, Q::NotResponding, "+grace ask-stall"},
              {Ev::Responsive, none, 12, S::Ready, A::Quiet, C::Open, Q::None, "-grace unask"},
              {Ev::Unresponsive, none, 20, S::Ready, A::Quiet, C::Open, Q::NotResponding, "+grace ask-stall"},
              {Ev::SilenceGraceOver, none, 30, S::Ending, A::Quiet, C::Open, Q::None, "word-again end +end unask"},
              {Ev::ProcessTerminated, none, 30.1, S::Ending, A::Quiet, C::Open, Q::None, "-end gate ended"},
              {Ev::ProcessEnded, none, 30.2, S::Waiting, A::Quiet, C::Open, Q::None, "+retry500 tell-restarted"},
              {Ev::RetryDue, none, 30.7, S::Queued, A::Quiet, C::Open, Q::None, "turn"}})},
    {"a page with unsaved changes is never started again without the user's word: Wait, asked again, Restart", true,
     up_then({{Ev::HoldsReported, unsaved, 5, S::Ready, A::Quiet, C::Open, Q::None, ""},
              {Ev::Unresponsive, none, 10, S::Ready, A::Quiet, C::Open, Q::NotResponding, "ask-stall"},
              {Ev::SilenceGraceOver, none, 30, S::Ready, A::Quiet, C::Open, Q::NotResponding, ""},
              {Ev::WaitChosen, none, 31, S::Ready, A::Quiet, C::Open, Q::None, "+again unask"},
              {Ev::AskAgainDue, none, 51, S::Ready, A::Quiet, C::Open, Q::NotResponding, "ask-stall"},
              // What it says of the changes is brought up to date.
              {Ev::CopyReported, kept, 52, S::Ready, A::Quiet, C::Open, Q::NotResponding, "ask-stall"},
              {Ev::CopyReported, kept, 53, S::Ready, A::Quiet, C::Open, Q::NotResponding, ""},
              {Ev::RestartChosen, none, 55, S::Ending, A::Quiet, C::Open, Q::None, "word-again end +end unask"},
              {Ev::ProcessTerminated, none, 55.1, S::Ending, A::Quiet, C::Open, Q::None, "-end gate ended"},
              {Ev::ProcessEnded, none, 55.2, S::Waiting, A::Quiet, C::Open, Q::None, "+retry500 tell-restarted"},
              {Ev::RetryDue, none, 55.7, S::Queued, A::Quiet, C::Open, Q::None, "turn"},
              {Ev::LoadGranted, none, 55.7, S::Loading, A::Quiet, C::Open, Q::None, "load +start"},
              {Ev::LoadCommitted, none, 56, S::Loading, A::Quiet, C::Open, Q::None, ""},
              {Ev::ReportedReady, none, 57, S::Ready, A::Quiet, C::Open, Q::None, "-start unword"},
              // The new document holds nothing until it says so.
              {Ev::Unresponsive, none, 60, S::Ready, A::Quiet, C::Open, Q::NotResponding, "+grace ask-stall"}})},
    {"a page at work is asked about, never started again by itself, and the question goes when it answers", true,
     up_then({{Ev::HoldsReported, at_work, 5, S::Ready, A::Quiet, C::Open, Q::None, ""},
              {Ev::Unresponsive, none, 6, S::Ready, A::Quiet, C::Open, Q::NotResponding, "ask-stall"},
              {Ev::Responsive, none, 20, S::Ready, A::Quiet, C::Open, Q::None, "unask"},
              {Ev::HoldsReported, none, 21, S::Ready, A::Quiet, C::Open, Q::None, ""},
              // A page that holds something again while its grace runs is no longer started again by itself.
              {Ev::Unresponsive, none, 30, S::Ready, A::Quiet, C::Open, Q::NotResponding, "+grace ask-stall"},
              {Ev::HoldsReported, unsaved, 31, S::Ready, A::Quiet, C::Open, Q::NotResponding, "-grace ask-stall"},
              {Ev::SilenceGraceOver, none, 40, S::Ready, A::Quiet, C::Open, Q::NotResponding, ""}})},
    {"a page said not to answer while it came up is asked about once it is up",
     true,
     {{Ev::LoadWanted, none, 0, S::Queued, A::Quiet, C::Open, Q::None, "turn"},
      {Ev::LoadGranted, none, 0, S::Loading, A::Quiet, C::Open, Q::None, "load +start"},
      {Ev::Unresponsive, none, 1, S::Loading, A::Quiet, C::Open, Q::None, ""},
      {Ev::ReportedReady, none, 3, S::Ready, A::Quiet, C::Open, Q::NotResponding, "-start unword +grace ask-stall"}}},
    {"a crash is told and retried after a wait that grows; three in a row give up; Try Again starts afresh", true,
     up_then({{Ev::Shown, none, 2, S::Ready, A::Quiet, C::Open, Q::None, ""},
              {Ev::ProcessTerminated, fault(F::Crashed), 10, S::Ready, A::Quiet, C::Open, Q::None, "gate ended"},
              {Ev::ProcessEnded, fault(F::Crashed), 10, S::Waiting, A::Quiet, C::Open, Q::None,
               "word-again +retry500 tell-restarted"},
              // Events that mean nothing while waiting change nothing.
              {Ev::Unresponsive, none, 10.1, S::Waiting, A::Quiet, C::Open, Q::None, ""},
              {Ev::StartCheckDue, cpu(0), 10.2, S::Waiting, A::Quiet, C::Open, Q::None, ""},
              {Ev::RetryDue, none, 10.5, S::Queued, A::Quiet, C::Open, Q::None, "turn"},
              {Ev::LoadGranted, none, 10.5, S::Loading, A::Quiet, C::Open, Q::None, "load +start"},
              {Ev::ProcessTerminated, fault(F::Killed), 10.6, S::Loading, A::Quiet, C::Open, Q::None, "gate ended"},
              {Ev::ProcessEnded, fault(F::Killed), 10.6, S::Waiting, A::Quiet, C::Open, Q::None,
               "-start word-again +retry1000 tell-restarted"},
              {Ev::RetryDue, none, 11.6, S::Queued, A::Quiet, C::Open, Q::None, "turn"},
              {Ev::LoadGranted, none, 11.6, S::Loading, A::Quiet, C::Open, Q::None, "load +start"},
              {Ev::ProcessTerminated, fault(F::Killed), 11.7, S::Loading, A::Quiet, C::Open, Q::None, "gate ended"},
              {Ev::ProcessEnded, fault(F::Killed), 11.7, S::GaveUp, A::Quiet, C::Open, Q::None,
               "-start unword tell-gave-up"},
              // Nothing more is tried until the user asks.
              {Ev::RetryDue, none, 12, S::GaveUp, A::Quiet, C::Open, Q::None, ""},
              {Ev::LoadWanted, none, 12, S::GaveUp, A::Quiet, C::Open, Q::None, ""},
              {Ev::LoadStarted, none, 12, S::GaveUp, A::Quiet, C::Open, Q::None, ""},
              {Ev::RetryRequested, none, 30, S::Queued, A::Quiet, C::Open, Q::None, "word-again turn"},
              {Ev::LoadGranted, none, 30, S::Loading, A::Quiet, C::Open, Q::None, "load +start"},
              {Ev::ReportedReady, none, 31, S::Ready, A::Quiet, C::Open, Q::None, "-start unword"}})},
    {"failures close together count although the page came up between them", true,
     up_then(
         {{Ev::ProcessEnded, fault(F::Crashed), 10, S::Waiting, A::Quiet, C::Open, Q::None,
           "word-again +retry500 tell-restarted"},
          {Ev::RetryDue, none, 10.5, S::Queued, A::Quiet, C::Open, Q::None, "turn"},
          {Ev::LoadGranted, none, 10.5, S::Loading, A::Quiet, C::Open, Q::None, "load +start"},
          {Ev::ReportedReady, none, 11, S::Ready, A::Quiet, C::Open, Q::None, "-start unword"},
          {Ev::ProcessEnded, fault(F::Crashed), 20, S::Waiting, A::Quiet, C::Open, Q::None,
           "word-again +retry1000 tell-restarted"},
          {Ev::RetryDue, none, 21, S::Queued, A::Quiet, C::Open, Q::None, "turn"},
          {Ev::LoadGranted, none, 21, S::Loading, A::Quiet, C::Open, Q::None, "load +start"},
          {Ev::ReportedReady, none, 22, S::Ready, A::Quiet, C::Open, Q::None, "-start unword"},
          {Ev::ProcessEnded, fault(F::Crashed), 30, S::GaveUp, A::Quiet, C::Open, Q::None, "unword tell-gave-up"}})},
    {"failures far apart, with the page up between them, never give up", true,
     up_then({{Ev::ProcessEnded, fault(F::Crashed), 100, S::Waiting, A::Quiet, C::Open, Q::None,
               "word-again +retry500 tell-restarted"},
              {Ev::RetryDue, none, 101, S::Queued, A::Quiet, C::Open, Q::None, "turn"},
              {Ev::LoadGranted, none, 101, S::Loading, A::Quiet, C::Open, Q::None, "load +start"},
              {Ev::ReportedReady, none, 102, S::Ready, A::Quiet, C::Open, Q::None, "-start unword"},
              {Ev::ProcessEnded, fault(F::Crashed), 200, S::Waiting, A::Quiet, C::Open, Q::None,
               "word-again +retry500 tell-restarted"},
              {Ev::RetryDue, none, 201, S::Queued, A::Quiet, C::Open, Q::None, "turn"},
              {Ev::LoadGranted, none, 201, S::Loading, A::Quiet, C::Open, Q::None, "load +start"},
              {Ev::ReportedReady, none, 202, S::Ready, A::Quiet, C::Open, Q::None, "-start unword"},
              {Ev::ProcessEnded, fault(F::Crashed), 300, S::Waiting, A::Quiet, C::Open, Q::None,
               "word-again +retry500 tell-restarted"}})},
    {"a load the web view drops without a word is asked for again, its process left alone, and told to nobody",
     true,
     {{Ev::LoadWanted, none, 0, S::Queued, A::Quiet, C::Open, Q::None, "turn"},
      {Ev::LoadGranted, none, 0, S::Loading, A::Quiet, C::Open, Q::None, "load +start"},
      {Ev::LoadLost, none, 1, S::Waiting, A::Quiet, C::Open, Q::None, "-start word-again gate +retry500"},
      {Ev::RetryDue, none, 1.5, S::Queued, A::Quiet, C::Open, Q::None, "turn"},
      {Ev::LoadGranted, none, 1.5, S::Loading, A::Quiet, C::Open, Q::None, "load +start"},
      {Ev::LoadFinished, none, 2, S::Loading, A::Quiet, C::Open, Q::None, "gate"},
      // A load that has ended has nothing left to lose.
      {Ev::LoadLost, none, 2.5, S::Loading, A::Quiet, C::Open, Q::None, ""},
      {Ev::ReportedReady, none, 3, S::Ready, A::Quiet, C::Open, Q::None, "-start unword"},
      {Ev::LoadLost, none, 4, S::Ready, A::Quiet, C::Open, Q::None, ""}}},
    {"a process ended on purpose by someone else is left alone, and a load the page starts itself is watched", true,
     up_then({{Ev::ProcessTerminated, none, 5, S::Ready, A::Quiet, C::Open, Q::None, "gate ended"},
              {Ev::ProcessEnded, none, 5, S::Idle, A::Quiet, C::Open, Q::None, ""},
              {Ev::RetryDue, none, 6, S::Idle, A::Quiet, C::Open, Q::None, ""},
              {Ev::LoadStarted, none, 7, S::Loading, A::Quiet, C::Open, Q::None, "+start"},
              {Ev::ReportedReady, none, 8, S::Ready, A::Quiet, C::Open, Q::None, "-start unword"},
              {Ev::LoadStarted, none, 9, S::Loading, A::Quiet, C::Open, Q::None, "+start"}})},
    {"a process the shell ended that is never reported gone: the page is loaded anyway",
     true,
     {{Ev::LoadWanted, none, 0, S::Queued, A::Quiet, C::Open, Q::None, "turn"},
      {Ev::LoadGranted, none, 0, S::Loading, A::Quiet, C::Open, Q::None, "load +start"},
      {Ev::StartCheckDue, cpu(-1), 61, S::Ending, A::Quiet, C::Open, Q::None, "word-again end +end"},
      {Ev::EndOverdue, none, 64, S::Waiting, A::Quiet, C::Open, Q::None, "+retry500 tell-restarted"},
      {Ev::EndOverdue, none, 65, S::Waiting, A::Quiet, C::Open, Q::None, ""}}},
    {"a page that does not report ready is ready once loaded, and its start is not watched",
     false,
     {{Ev::Shown, none, 0, S::Idle, A::Quiet, C::Open, Q::None, ""},
      {Ev::LoadWanted, none, 0, S::Queued, A::Quiet, C::Open, Q::None, "turn"},
      {Ev::LoadGranted, none, 0, S::Loading, A::Quiet, C::Open, Q::None, "load"},
      {Ev::StartCheckDue, cpu(0), 70, S::Loading, A::Quiet, C::Open, Q::None, ""},
      {Ev::LoadFinished, none, 71, S::Ready, A::Quiet, C::Open, Q::None, "unword gate"},
      {Ev::ProcessTerminated, fault(F::Crashed), 75, S::Ready, A::Quiet, C::Open, Q::None, "gate ended"},
      {Ev::ProcessEnded, fault(F::Crashed), 75, S::Waiting, A::Quiet, C::Open, Q::None,
       "word-again +retry500 tell-restarted"},
      {Ev::RetryDue, none, 76, S::Queued, A::Quiet, C::Open, Q::None, "turn"},
      {Ev::LoadGranted, none, 76, S::Loading, A::Quiet, C::Open, Q::None, "load"},
      {Ev::LoadFinished, none, 77, S::Ready, A::Quiet, C::Open, Q::None, "unword gate"}}},
    {"a page in another window's process asks and tells nothing, never ends the process, and comes back quietly "
     "with it",
     true,
     {{Ev::LoadWanted, none, 0, S::Queued, A::Quiet, C::Open, Q::None, "turn"},
      {Ev::LoadGranted, none, 0, S::Loading, A::Quiet, C::Open, Q::None, "load"},
      {Ev::Shown, none, 1, S::Loading, A::Quiet, C::Open, Q::None, ""},
      {Ev::StartCheckDue, cpu(0), 70, S::Loading, A::Quiet, C::Open, Q::None, ""},
      {Ev::ReportedReady, none, 71, S::Ready, A::Quiet, C::Open, Q::None, "unword"},
      {Ev::Unresponsive, none, 72, S::Ready, A::Quiet, C::Open, Q::None, ""},
      {Ev::SilenceGraceOver, none, 82, S::Ready, A::Quiet, C::Open, Q::None, ""},
      {Ev::AskAgainDue, none, 92, S::Ready, A::Quiet, C::Open, Q::None, ""},
      {Ev::ProcessTerminated, fault(F::Crashed), 100, S::Ready, A::Quiet, C::Open, Q::None, "gate ended"},
      {Ev::ProcessEnded, fault(F::Crashed), 100, S::Waiting, A::Quiet, C::Open, Q::None, "+retry500"},
      {Ev::RetryDue, none, 101, S::Queued, A::Quiet, C::Open, Q::None, "turn"},
      {Ev::LoadGranted, none, 101, S::Loading, A::Quiet, C::Open, Q::None, "load"},
      {Ev::ProcessTerminated, fault(F::Crashed), 102, S::Loading, A::Quiet, C::Open, Q::None, "gate ended"},
      {Ev::ProcessEnded, fault(F::Crashed), 102, S::Waiting, A::Quiet, C::Open, Q::None, "+retry1000"},
      {Ev::RetryDue, none, 103, S::Queued, A::Quiet, C::Open, Q::None, "turn"},
      {Ev::LoadGranted, none, 103, S::Loading, A::Quiet, C::Open, Q::None, "load"},
      {Ev::ProcessTerminated, fault(F::Crashed), 104, S::Loading, A::Quiet, C::Open, Q::None, "gate ended"},
      {Ev::ProcessEnded, fault(F::Crashed), 104, S::GaveUp, A::Quiet, C::Open, Q::None, "unword"}},
     PageProcess::Shared},
};

// Each walk gets a machine of its own, so the order of the table does not matter and a failing
// walk leaves the others untouched.
TEST(WindowLife, WalksEveryRoadOfAPage) {
    for (const Walk& w : kPageWalks) walk(w);
}

// The close's half. A request arms the watch timer and an answer stops it; a hold arms the probe
// timer, which runs until release. Silence counts from the last answer: after one at 3.5 s, the
// probe at 13 s (9.5 s silent) only pings, and the one at 14 s (10.5 s) asks the user. After an
// answer at 20 s, the probe at 31 s is both the first ping and already too late, so it asks and
// pings in one step.
const std::vector<Walk> kCloseWalks = {
    {"a page that takes the request and lets the window go", true,
     up_then({{Ev::CloseAsked, none, 1, S::Ready, A::Asking, C::Pending, Q::None, "+watch request"},
              {Ev::CloseTaken, none, 1.1, S::Ready, A::Quiet, C::Pending, Q::None, "-watch"},
              {Ev::Destroy, none, 1.2, S::Ready, A::Quiet, C::Closing, Q::None, "destroy"},
              // Once closing, nothing more happens, and a close asked for goes on.
              {Ev::CloseAsked, none, 1.3, S::Ready, A::Quiet, C::Closing, Q::None, "!"},
              {Ev::HoldAsked, none, 1.3, S::Ready, A::Quiet, C::Closing, Q::None, ""},
              {Ev::ProcessTerminated, fault(F::Crashed), 1.4, S::Ready, A::Quiet, C::Closing, Q::None, ""},
              {Ev::ProcessEnded, fault(F::Crashed), 1.4, S::Ready, A::Quiet, C::Closing, Q::None, ""},
              {Ev::Destroy, none, 1.5, S::Ready, A::Quiet, C::Closing, Q::None, ""}})},
    {"a page that does not take the request in time keeps its window until the user says close anyway", true,
     up_then({{Ev::CloseAsked, none, 1, S::Ready, A::Asking, C::Pending, Q::None, "+watch request"},
              {Ev::CloseTimedOut, none, 4, S::Ready, A::Asking, C::Pending, Q::CloseAnyway, "ask-close"},
              // The user asks again: asked again at once.
              {Ev::CloseAsked, none, 6, S::Ready, A::Asking, C::Pending, Q::CloseAnyway, "ask-close"},
              // Answers meant for the other question are not taken for this one.
              {Ev::RestartChosen, none, 7, S::Ready, A::Asking, C::Pending, Q::CloseAnyway, ""},
              {Ev::CloseAnywayChosen, none, 8, S::Ready, A::Asking, C::Closing, Q::CloseAnyway, "destroy"}})},
    {"Wait leaves the window; the page that answers late asks itself, and a close asked again asks at once", true,
     up_then({{Ev::CloseAsked, none, 1, S::Ready, A::Asking, C::Pending, Q::None, "+watch request"},
              {Ev::CloseTimedOut, none, 4, S::Ready, A::Asking, C::Pending, Q::CloseAnyway, "ask-close"},
              {Ev::CloseWaitChosen, none, 5, S::Ready, A::Asking, C::Pending, Q::None, "unask"},
              {Ev::CloseAnywayChosen, none, 5.5, S::Ready, A::Asking, C::Pending, Q::None, ""},
              {Ev::CloseAsked, none, 6, S::Ready, A::Asking, C::Pending, Q::CloseAnyway, "ask-close"},
              {Ev::CloseTaken, none, 9, S::Ready, A::Quiet, C::Pending, Q::None, "unask"},
              {Ev::HoldAsked, none, 9.1, S::Ready, A::Quiet, C::Held, Q::None, "+probe !"},
              {Ev::Released, none, 12, S::Ready, A::Quiet, C::Open, Q::None, "-probe"}})},
    {"a request that does not reach the page's handler lets the window go", true,
     up_then({{Ev::CloseAsked, none, 1, S::Ready, A::Asking, C::Pending, Q::None, "+watch request"},
              {Ev::CloseNotTaken, none, 1.1, S::Ready, A::Quiet, C::Closing, Q::None, "-watch destroy"}})},
    {"a close asked again before the page's answer is sent once the answer is in", true,
     up_then({{Ev::CloseAsked, none, 1, S::Ready, A::Asking, C::Pending, Q::None, "+watch request"},
              {Ev::CloseAsked, none, 1.1, S::Ready, A::AskingAgain, C::Pending, Q::None, ""},
              {Ev::CloseAsked, none, 1.2, S::Ready, A::AskingAgain, C::Pending, Q::None, ""},
              {Ev::CloseTaken, none, 1.3, S::Ready, A::Quiet, C::Pending, Q::None, "-watch again"},
              {Ev::CloseAsked, none, 1.3, S::Ready, A::Asking, C::Pending, Q::None, "+watch request"},
              // The timer of an answered request has been stopped: only a request on its way times out.
              {Ev::CloseTaken, none, 1.4, S::Ready, A::Quiet, C::Pending, Q::None, "-watch"},
              {Ev::CloseTimedOut, none, 4.4, S::Ready, A::Quiet, C::Pending, Q::None, ""}})},
    {"a held close is probed while the page answers; silent too long, the user is asked, not the window closed", true,
     up_then({{Ev::CloseAsked, none, 1, S::Ready, A::Asking, C::Pending, Q::None, "+watch request"},
              {Ev::HoldAsked, none, 1.1, S::Ready, A::Asking, C::Held, Q::None, "+probe !"},
              {Ev::HoldAsked, none, 1.2, S::Ready, A::Asking, C::Held, Q::None, "!"},
              {Ev::CloseTaken, none, 1.3, S::Ready, A::Quiet, C::Held, Q::None, "-watch"},
              {Ev::HoldProbeDue, none, 2, S::Ready, A::Quiet, C::Probing, Q::None, "+probe ping"},
              {Ev::HoldProbeDue, none, 3, S::Ready, A::Quiet, C::Probing, Q::None, "+probe"},
              {Ev::HoldProbeAnswered, none, 3.5, S::Ready, A::Quiet, C::Held, Q::None, ""},
              {Ev::HoldProbeDue, none, 4, S::Ready, A::Quiet, C::Probing, Q::None, "+probe ping"},
              {Ev::HoldProbeUnanswered, none, 4.5, S::Ready, A::Quiet, C::Held, Q::None, ""},
              {Ev::HoldProbeDue, none, 13, S::Ready, A::Quiet, C::Probing, Q::None, "+probe ping"},
              // Silent since 3.5 s.
              {Ev::HoldProbeDue, none, 14, S::Ready, A::Quiet, C::Probing, Q::CloseAnyway, "+probe ask-close"},
              {Ev::HoldProbeDue, none, 15, S::Ready, A::Quiet, C::Probing, Q::CloseAnyway, "+probe"},
              // It answers again: it asks the user itself.
              {Ev::HoldProbeAnswered, none, 20, S::Ready, A::Quiet, C::Held, Q::None, "unask"},
              {Ev::HoldProbeDue, none, 31, S::Ready, A::Quiet, C::Probing, Q::CloseAnyway, "+probe ask-close ping"},
              // Wait: not asked again while it stays silent.
              {Ev::CloseWaitChosen, none, 32, S::Ready, A::Quiet, C::Probing, Q::None, "unask"},
              {Ev::HoldProbeDue, none, 33, S::Ready, A::Quiet, C::Probing, Q::None, "+probe"},
              {Ev::Released, none, 40, S::Ready, A::Quiet, C::Open, Q::None, "-probe"},
              {Ev::HoldAsked, none, 41, S::Ready, A::Quiet, C::Open, Q::None, ""},
              {Ev::HoldProbeDue, none, 41, S::Ready, A::Quiet, C::Open, Q::None, ""},
              {Ev::HoldProbeAnswered, none, 41, S::Ready, A::Quiet, C::Open, Q::None, ""},
              {Ev::Released, none, 42, S::Ready, A::Quiet, C::Open, Q::None, ""}})},
    {"a page that dies while it holds the close, with nothing lost by closing, lets the window go", true,
     up_then({{Ev::HoldsReported, unsaved, 0.8, S::Ready, A::Quiet, C::Open, Q::None, ""},
              {Ev::CopyReported, kept, 0.9, S::Ready, A::Quiet, C::Open, Q::None, ""},
              {Ev::CloseAsked, none, 1, S::Ready, A::Asking, C::Pending, Q::None, "+watch request"},
              {Ev::CloseTaken, none, 1.1, S::Ready, A::Quiet, C::Pending, Q::None, "-watch"},
              {Ev::HoldAsked, none, 1.2, S::Ready, A::Quiet, C::Held, Q::None, "+probe !"},
              {Ev::ProcessTerminated, fault(F::Crashed), 2, S::Ready, A::Quiet, C::Held, Q::None, "gate post-destroy"},
              {Ev::HoldProbeDue, none, 2.5, S::Ready, A::Quiet, C::Probing, Q::None, "+probe ping"},
              {Ev::Destroy, none, 2.6, S::Ready, A::Quiet, C::Closing, Q::None, "-probe destroy"}})},
    {"a page that dies while it holds the close with changes no copy keeps: the window stays and says so", true,
     up_then({{Ev::HoldsReported, unsaved, 0.8, S::Ready, A::Quiet, C::Open, Q::None, ""},
              {Ev::CloseAsked, none, 1, S::Ready, A::Asking, C::Pending, Q::None, "+watch request"},
              {Ev::CloseTaken, none, 1.1, S::Ready, A::Quiet, C::Pending, Q::None, "-watch"},
              {Ev::HoldAsked, none, 1.2, S::Ready, A::Quiet, C::Held, Q::None, "+probe !"},
              {Ev::ProcessTerminated, fault(F::Crashed), 2, S::Ready, A::Quiet, C::Open, Q::None, "-probe gate ended"},
              {Ev::ProcessEnded, fault(F::Crashed), 2, S::Waiting, A::Quiet, C::Open, Q::None,
               "word-again +retry500 tell-restarted"},
              {Ev::HoldAsked, none, 2.1, S::Waiting, A::Quiet, C::Open, Q::None, ""}})},
    {"a page whose process has died is not asked: the window goes at once", true,
     up_then({{Ev::ProcessTerminated, fault(F::Crashed), 1, S::Ready, A::Quiet, C::Open, Q::None, "gate ended"},
              {Ev::CloseAsked, none, 1.1, S::Ready, A::Quiet, C::Open, Q::None, "!"},
              {Ev::HoldAsked, none, 1.2, S::Ready, A::Quiet, C::Open, Q::None, ""}})},
    {"a request on its way when the page dies: closed as asked when that loses nothing", true,
     up_then({{Ev::CloseAsked, none, 1, S::Ready, A::Asking, C::Pending, Q::None, "+watch request"},
              {Ev::ProcessTerminated, fault(F::Crashed), 1.1, S::Ready, A::Asking, C::Pending, Q::None,
               "gate post-destroy"}})},
    {"a new document forgets the close the old one held, and has a live process", true,
     up_then({{Ev::ProcessTerminated, fault(F::Crashed), 0.6, S::Ready, A::Quiet, C::Open, Q::None, "gate ended"},
              {Ev::LoadCommitted, none, 1, S::Ready, A::Quiet, C::Open, Q::None, ""},
              {Ev::CloseAsked, none, 2, S::Ready, A::Asking, C::Pending, Q::None, "+watch request"},
              {Ev::CloseTaken, none, 2.1, S::Ready, A::Quiet, C::Pending, Q::None, "-watch"},
              {Ev::HoldAsked, none, 2.2, S::Ready, A::Quiet, C::Held, Q::None, "+probe !"},
              {Ev::LoadCommitted, none, 3, S::Ready, A::Quiet, C::Open, Q::None, "-probe"},
              {Ev::HoldAsked, none, 4, S::Ready, A::Quiet, C::Open, Q::None, ""}})},
    {"the question about a silent page gives way to the one about the close, and neither comes back unasked", true,
     up_then({{Ev::HoldsReported, unsaved, 0.8, S::Ready, A::Quiet, C::Open, Q::None, ""},
              {Ev::Unresponsive, none, 1, S::Ready, A::Quiet, C::Open, Q::NotResponding, "ask-stall"},
              {Ev::CloseAsked, none, 2, S::Ready, A::Asking, C::Pending, Q::NotResponding, "+watch request"},
              {Ev::CloseTimedOut, none, 5, S::Ready, A::Asking, C::Pending, Q::CloseAnyway, "ask-close"},
              {Ev::WaitChosen, none, 6, S::Ready, A::Asking, C::Pending, Q::CloseAnyway, ""},
              {Ev::Responsive, none, 7, S::Ready, A::Asking, C::Pending, Q::CloseAnyway, ""},
              {Ev::CloseTaken, none, 7.1, S::Ready, A::Quiet, C::Pending, Q::None, "unask"},
              {Ev::Unresponsive, none, 8, S::Ready, A::Quiet, C::Pending, Q::NotResponding, "ask-stall"}})},
    {"a page in another window's process that does not take the close in time is closed: it holds nothing of "
     "the user's",
     true,
     {{Ev::LoadWanted, none, 0, S::Queued, A::Quiet, C::Open, Q::None, "turn"},
      {Ev::LoadGranted, none, 0, S::Loading, A::Quiet, C::Open, Q::None, "load"},
      {Ev::ReportedReady, none, 0.5, S::Ready, A::Quiet, C::Open, Q::None, "unword"},
      {Ev::CloseAsked, none, 1, S::Ready, A::Asking, C::Pending, Q::None, "+watch request"},
      {Ev::CloseTimedOut, none, 4, S::Ready, A::Asking, C::Closing, Q::None, "destroy"}},
     PageProcess::Shared},
};

// What a dying page held decides the outcome here. With unsaved changes and no copy, a held close
// is dropped and the window stays to tell of the loss. With a copy, or with nothing unsaved, the
// window is destroyed, but through "post-destroy", so a separate Destroy event has to finish it.
TEST(WindowLife, WalksEveryRoadOfAClose) {
    for (const Walk& w : kCloseWalks) walk(w);
}

// Follows the retry delay alone through eight failures, to show how it grows, where it stops
// growing and what sets it back. The walks above cannot show this, as their policy gives up at the
// third failure.
TEST(WindowLife, WaitsLongerAfterEachFailureInARow) {
    PagePolicy policy;
    // Must be higher than the number of failures fed below. With six in the loop and one more at
    // 200 s, seven come in a row before the page is up; at the limit the machine would give up and
    // arm no retry timer to read a delay from.
    policy.failures_to_give_up = 10;
    // The process argument is left out, and the page reports its own readiness, so that
    // ReportedReady below counts as coming up.
    WindowLife machine(true, policy);
    const auto t0 = WindowLife::Clock::time_point{} + 1000s;
    // The page has to be asked for and granted first, so that the first failure hits a page that
    // is loading.
    machine.on(PageEvent::LoadWanted, t0);
    machine.on(PageEvent::LoadGranted, t0);
    std::vector<long> delays;
    // Picks the delay out of a transition. Other timers may be armed or stopped in the same list,
    // so both the kind and the timer are checked.
    auto retry_delay = [](const PageTransition& t) {
        for (const auto& e : t.effects)
            if (e.kind == EffectKind::ArmTimer && e.timer == PageTimer::Retry)
                return static_cast<long>(e.delay.count());
        // No delay is negative, so -1 shows plainly that no retry was armed. The L matters: both
        // returns must have the type long for the lambda's return type to be deduced.
        return -1L;
    };
    // Five failures reach the longest delay and the sixth shows that it stays there.
    for (int i = 0; i < 6; ++i) {
        // The failures lie one second apart, less than the delays they ask for. That is fine,
        // since the retry is brought on by the RetryDue event fed below and not by the time.
        auto t = t0 + std::chrono::seconds(i);
        // ProcessEnded comes here without a ProcessTerminated before it. It is the one that arms
        // the retry, as the walks show too.
        delays.push_back(retry_delay(machine.on(PageEvent::ProcessEnded, t, PageFault::Crashed)));
        // Leads from Waiting to Queued. Without this and the grant after it, the next failure
        // would hit a page that is still waiting and not one that is loading.
        machine.on(PageEvent::RetryDue, t);
        // The page is loading again but does not report ready, so the next failure is one more in
        // the same row.
        machine.on(PageEvent::LoadGranted, t);
    }
    // Each delay is twice the one before: 500, 1000, 2000, 4000, 8000. The sixth would be 16000,
    // and the limit keeps it at 8000.
    EXPECT_EQ(delays, (std::vector<long>{500, 1000, 2000, 4000, 8000, 8000}));
    // Old failures are not forgotten while the page never came up between them...
    EXPECT_EQ(retry_delay(machine.on(PageEvent::ProcessEnded, t0 + 200s, PageFault::Crashed)), 8000);
    // Back to Loading once more, so that the ready report that follows belongs to a running load.
    machine.on(PageEvent::RetryDue, t0 + 200s);
    machine.on(PageEvent::LoadGranted, t0 + 200s);
    // ...but once it has, the wait is short again.
    machine.on(PageEvent::ReportedReady, t0 + 201s);
    // Coming up is not enough by itself: in the walk with failures at 10 and 20 s the page was up
    // between them and the delay still grew. Here the failure also lies 100 s after the one
    // before, and the row starts over at 500.
    EXPECT_EQ(retry_delay(machine.on(PageEvent::ProcessEnded, t0 + 300s, PageFault::Crashed)), 500);
    // The cause is still known after the machine has gone on to Waiting. The notices depend on
    // that, as they name it in their text.
    EXPECT_EQ(machine.last_fault(), PageFault::Crashed);
}

// Timers, process reports and clicks may still arrive after the window has begun to go. Each must
// be swallowed without an effect, since carrying one out would touch a window that is being taken
// down.
TEST(WindowLife, AWindowBeingDestroyedHearsNothingOfItsPage) {
    WindowLife machine(true);
    const auto t0 = WindowLife::Clock::time_point{} + 1000s;
    // The page is left in the middle of its start and already shown, a state in which many of the
    // events below would have something to do if the window were staying.
    machine.on(PageEvent::LoadWanted, t0);
    machine.on(PageEvent::LoadGranted, t0);
    machine.on(PageEvent::Shown, t0);
    // From here on the close is in Closing. The page's own state is not reset, which is why the
    // loop expects it to remain Loading.
    machine.on(PageEvent::Destroy, t0);
    // All events go to the same machine, one after the other, so each must also leave it as it was
    // for the next. CloseAsked is not among them because it is answered with yes while closing, as
    // the first close walk shows.
    for (PageEvent event :
         {PageEvent::StartCheckDue, PageEvent::Unresponsive, PageEvent::SilenceGraceOver, PageEvent::LoadLost,
          PageEvent::ProcessTerminated, PageEvent::ProcessEnded, PageEvent::RetryDue, PageEvent::RetryRequested,
          PageEvent::CloseTimedOut, PageEvent::HoldProbeDue, PageEvent::CloseAnywayChosen}) {
        // At 70 s the start is past the minute after which a silent one is ended, so StartCheckDue
        // would act here in a living window. The fault goes with each event, to give the process
        // reports a reason to retry.
        PageTransition t = machine.on(event, t0 + 70s, PageFault::Crashed);
        // An empty text rules out a yes as well as an effect.
        EXPECT_EQ(effects(t), "") << to_string(event);
        // Not even ProcessEnded moves the state, so nothing is left Waiting for a retry that
        // nobody will carry out.
        EXPECT_EQ(machine.state(), PageState::Loading) << to_string(event);
    }
}

// The gate has one holder and a queue behind it, both known by name. A request says whether the
// caller may load now, and a release names the one whose turn it is next. The steps build on each
// other, so their order matters.
TEST(LoadGate, LetsOnePageLoadAtATimeInTheOrderAskedAndForgetsWhatIsGone) {
    LoadGate gate;
    // Nobody holds the gate yet, so the first to ask has it at once.
    EXPECT_TRUE(gate.request("main"));
    // The holder may ask again and is told yes again. It is not queued behind itself, or its own
    // name would turn up in the releases below.
    EXPECT_TRUE(gate.request("main"));
    // False means wait: the name is now in the queue and comes back from a later release.
    EXPECT_FALSE(gate.request("splash"));
    EXPECT_FALSE(gate.request("third"));
    // Asking twice keeps one place. If it made two, releasing "splash" further down would hand the
    // gate to "splash" once more.
    EXPECT_FALSE(gate.request("splash"));
    // A window that goes while it waits leaves the queue only.
    EXPECT_EQ(gate.release("third"), "");
    // The holder is still loading, so a waiting window that goes away must neither free the gate
    // nor pass it on.
    EXPECT_EQ(gate.holder(), "main");
    // The release by the holder hands the gate over and returns the new holder, so the caller
    // knows whose load to start. "splash" asked first among those waiting.
    EXPECT_EQ(gate.release("main"), "splash");
    // "third" was behind "splash" but has left, so nobody is next and the gate becomes free.
    EXPECT_EQ(gate.release("splash"), "");
    EXPECT_EQ(gate.holder(), "");
    // Having left the queue does not bar a name: with the gate free it has its turn at once.
    EXPECT_TRUE(gate.request("third"));
}

// Checks the parsing of a line in the form of Linux's /proc/<pid>/stat: the name in parentheses,
// the state letter after it, and user and system time as the fourteenth and fifteenth fields,
// added together.
TEST(ProcessStats, ReadsTheNameStateAndProcessorTimeOfAStatLine) {
    struct Case {
        const char* text;
        // Whether the line must be accepted. Where this is false the three fields below are only
        // fillers and are not compared.
        bool read;
        const char* name;
        char state;
        // The sum of user and system time in clock ticks, not in milliseconds.
        std::uint64_t ticks;
    };
    // The first line gives 150 + 27 = 177 ticks and the second 3 + 4 = 7. The name runs from the
    // first opening parenthesis to the last closing one, so "a) b (c)" comes out whole; stopping
    // at the first closing one would shift all later fields. The refused lines are cut short, lack
    // the name, have a word in place of a number, or are empty.
    const std::vector<Case> cases = {
        {"4242 (WebKitWebProces) S 4200 4200 4200 0 -1 4194560 9000 0 12 0 150 27 0 0 20 0 20 0 5000", true,
         "WebKitWebProces", 'S', 177},
        // A name may hold blanks and parentheses of its own.
        {"7 (a) b (c)) Z 1 7 7 0 -1 0 0 0 0 0 3 4 0 0", true, "a) b (c)", 'Z', 7},
        {"7 (short) S 1 2 3", false, "", '?', 0},
        {"no name here", false, "", '?', 0},
        {"7 (x) S 1 7 7 0 -1 0 0 0 0 0 many 4 0 0", false, "", '?', 0},
        {"", false, "", '?', 0},
    };
    for (const auto& c : cases) {
        auto stat = parse_process_stat(c.text);
        // An ASSERT, so the test ends at the first line that is accepted or refused wrongly. The
        // comparisons below are thus reached only for lines that were meant to be read.
        ASSERT_EQ(stat.has_value(), c.read) << c.text;
        // A line refused as expected holds no value, and looking into an empty optional is
        // undefined behaviour.
        if (!stat) continue;
        EXPECT_EQ(stat->name, c.name) << c.text;
        EXPECT_EQ(stat->state, c.state) << c.text;
        EXPECT_EQ(stat->cpu_ticks, c.ticks) << c.text;
    }
}

// A machine brought to a question or a notice with what its page held.
WindowLife holding(bool unsaved, bool at_work, bool copy_kept) {
    // Default policy and a page that reports ready. The tests that use this rely on both, for
    // example on giving up at the third failure.
    WindowLife machine(true);
    const auto t0 = WindowLife::Clock::time_point{} + 1000s;
    // The page is brought up before it reports anything, as in up_then, and at a single instant.
    // Callers that go on from t0 + 1s therefore do not turn time back.
    machine.on(PageEvent::LoadWanted, t0);
    machine.on(PageEvent::LoadGranted, t0);
    machine.on(PageEvent::ReportedReady, t0);
    // Both flags travel in one report, which replaces the earlier one: a report with neither set
    // clears what was said before. They have to be given together.
    machine.on(PageEvent::HoldsReported, t0, PageInput{.unsaved = unsaved, .at_work = at_work});
    // The copy is reported by an event of its own, after the changes it belongs to, in the same
    // order as in the walks.
    machine.on(PageEvent::CopyReported, t0, PageInput{.copy_kept = copy_kept});
    return machine;
}

// The question's text is put together from what the machine knows of the page. The machine here is
// Ready and has no question of its own standing; the question is passed in, so each row can pair
// it freely with what the page holds.
TEST(LifeMessages, SayWhatBecomesOfTheUnsavedChangesWithAndWithoutACopy) {
    // The question and the three flags go in, and the exact headline and text must come out.
    struct Case {
        PageQuestion question;
        // Handed to holding() in this order. A copy without unsaved changes is a valid
        // combination, and the last row uses it.
        bool unsaved, at_work, copy;
        const char* headline;
        const char* text;
    };
    // Long work is mentioned first, then the changes. A copy alters the text only when there are
    // unsaved changes: the last row has a copy and still says just that nothing is unsaved. The
    // two questions also promise different things for kept changes, as they come back when the
    // editor restarts or when the program next starts.
    const std::vector<Case> cases = {
        {PageQuestion::NotResponding, true, false, false, "The editor is not responding",
         "Waiting keeps your unsaved changes; restarting the editor would lose them."},
        {PageQuestion::NotResponding, true, false, true, "The editor is not responding",
         "Your unsaved changes are kept, and come back if you restart the editor."},
        {PageQuestion::NotResponding, false, true, false, "The editor is not responding",
         "It is busy with long work, and may answer once that is done. It holds no unsaved changes."},
        {PageQuestion::NotResponding, false, false, false, "The editor is not responding",
         "It holds no unsaved changes, so it is started again unless it answers soon."},
        {PageQuestion::CloseAnyway, true, false, false, "The editor is not answering. Close anyway?",
         "If you close it now, your unsaved changes are lost. Wait, and it asks you whether to save them once it "
         "answers."},
        {PageQuestion::CloseAnyway, true, true, true, "The editor is not answering. Close anyway?",
         "It is busy with long work, and may answer once that is done. Your unsaved changes are kept, and come "
         "back the next time the program starts."},
        {PageQuestion::CloseAnyway, false, false, true, "The editor is not answering. Close anyway?",
         "It holds no unsaved changes."},
    };
    for (const auto& c : cases) {
        auto message = question_message(c.question, holding(c.unsaved, c.at_work, c.copy));
        EXPECT_EQ(message.headline, c.headline);
        // Several rows share a headline, so the flags are printed behind it. They appear as
        // digits: 100 is unsaved changes alone, 111 all three.
        EXPECT_EQ(message.text, c.text) << c.headline << " " << c.unsaved << c.at_work << c.copy;
    }
}

// Leads a machine through the events that cause a notice and checks the text afterwards. The cause
// comes from the events and their fault, and the fate of the changes from what the page had
// reported before it went.
TEST(LifeMessages, TellEveryStartAgainWithItsCauseAndWhatBecameOfTheChanges) {
    // The same instant holding() uses, so the events below come one second after its reports.
    const auto t0 = WindowLife::Clock::time_point{} + 1000s;
    struct Case {
        // Names the row in a failure message, since headlines repeat here as well.
        const char* what;
        bool unsaved, copy;
        // Only the events that matter to the row. The steps between one failure and the next are
        // supplied by the loop below, so three ProcessEnded in a row mean three separate loads
        // that failed.
        std::vector<PageEvent> events;
        // Given along with each event of the row. With None the text speaks of the user's wish or
        // of the silence, and with Crashed or Killed it says what became of the web process.
        PageFault fault;
        PageNotice notice;
        const char* headline;
        const char* text;
    };
    // A crash, a restart the user chose and a restart after silence each have their own wording.
    // Giving up adds the number of failures, three here as in the default policy, and says "are
    // kept" where a restart says "were kept", because the changes do not come back until the
    // editor runs again.
    const std::vector<Case> cases = {
        {"a crash without a copy",
         true,
         false,
         {PageEvent::ProcessEnded},
         PageFault::Crashed,
         PageNotice::Restarted,
         "The editor stopped",
         "The editor stopped working and has been started again (its web process crashed). Your unsaved changes "
         "could not be kept: they are lost."},
        {"a crash with a copy",
         true,
         true,
         {PageEvent::ProcessEnded},
         PageFault::Crashed,
         PageNotice::Restarted,
         "The editor stopped",
         "The editor stopped working and has been started again (its web process crashed). Your unsaved changes "
         "were kept, and come back in the editor."},
        {"a restart the user asked for",
         true,
         false,
         {PageEvent::Unresponsive, PageEvent::RestartChosen},
         PageFault::None,
         PageNotice::Restarted,
         "The editor was started again",
         "The editor has been started again, as you asked. Your unsaved changes could not be kept: they are lost."},
        {"a silent page that held nothing",
         false,
         false,
         {PageEvent::Unresponsive, PageEvent::SilenceGraceOver},
         PageFault::None,
         PageNotice::Restarted,
         "The editor was started again",
         "The editor did not respond and has been started again. It held no unsaved changes: nothing was lost."},
        {"a restart the user asked for, with a copy",
         true,
         true,
         {PageEvent::Unresponsive, PageEvent::RestartChosen},
         PageFault::None,
         PageNotice::Restarted,
         "The editor was started again",
         "The editor has been started again, as you asked. Your unsaved changes were kept, and come back in the "
         "editor."},
        {"giving up without a copy",
         true,
         false,
         {PageEvent::ProcessEnded, PageEvent::ProcessEnded, PageEvent::ProcessEnded},
         PageFault::Killed,
         PageNotice::GaveUp,
         "The editor cannot run",
         "The editor failed 3 times in a row (its web process was ended), so it is not started again. Your unsaved "
         "changes could not be kept: they are lost. Try again, or close the window and start the program again."},
        {"giving up",
         true,
         true,
         {PageEvent::ProcessEnded, PageEvent::ProcessEnded, PageEvent::ProcessEnded},
         PageFault::Killed,
         PageNotice::GaveUp,
         "The editor cannot run",
         "The editor failed 3 times in a row (its web process was ended), so it is not started again. Your unsaved "
         "changes are kept, and come back once it runs again. Try again, or close the window and start the program "
         "again."},
    };
    for (const auto& c : cases) {
        // at_work stays false throughout, since none of the expected notices speaks of long work.
        WindowLife machine = holding(c.unsaved, false, c.copy);
        for (PageEvent event : c.events) {
            machine.on(event, t0 + 1s, c.fault);
            // After a failure that is to be retried, the page is taken back to Loading so that the
            // next ProcessEnded counts as a new failure. The third one leads to GaveUp and skips
            // this, and so do the restarts, which stand in Ending at that point.
            if (machine.state() == PageState::Waiting) {
                machine.on(PageEvent::RetryDue, t0 + 1s);
                // The load is granted but no new document is committed, so what the old page had
                // reported still stands for the next failure and for the notice.
                machine.on(PageEvent::LoadGranted, t0 + 1s);
            }
        }
        // After a single crash the machine is already loading again when the text is asked for, so
        // the cause and the fate of the changes must outlast the retry. The notice kind comes from
        // the row and not from a transition; the walks check which one is told.
        auto message = notice_message(c.notice, machine);
        EXPECT_EQ(message.headline, c.headline) << c.what;
        EXPECT_EQ(message.text, c.text) << c.what;
    }
}

} // namespace
