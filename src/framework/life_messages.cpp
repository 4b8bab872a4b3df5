/*
 * Turns the state of a WindowLife into the texts shown to the user. Questions describe the page as
 * it is now, through unsaved(), copy_kept() and at_work(); notices describe the failure that has
 * happened, through last_fault(), lost_unsaved() and lost_copy_kept(). The functions only read
 * that state, so a text is as current as the moment of the call. The switches over enums have no
 * default, so with -Wswitch an error, a new enumerator does not build until it is given a case
 * here.
 */
#include "framework/life_messages.h"

#pragma GCC diagnostic error "-Wswitch"

namespace quorix_lib::framework {

namespace {

// Ends in a space because the sentence about the changes is appended directly to it.
constexpr const char* kAtWork = "It is busy with long work, and may answer once that is done. ";

} // namespace

LifeMessage question_message(PageQuestion question, const WindowLife& life) {
    const std::string busy = life.at_work() ? kAtWork : "";
    switch (question) {
    // The kept copy counts only while there are unsaved changes. With none, work in progress
    // decides the wording: the promise to start the page again by itself is made only when it is
    // not at work.
    case PageQuestion::NotResponding: {
        std::string changes;
        if (life.unsaved() && life.copy_kept())
            changes = "Your unsaved changes are kept, and come back if you restart the editor.";
        else if (life.unsaved())
            changes = "Waiting keeps your unsaved changes; restarting the editor would lose them.";
        else if (life.at_work())
            changes = "It holds no unsaved changes.";
        else
            changes = "It holds no unsaved changes, so it is started again unless it answers soon.";
        return {"The editor is not responding", busy + changes};
    }
    case PageQuestion::CloseAnyway: {
        std::string changes;
        if (life.unsaved() && life.copy_kept())
            changes = "Your unsaved changes are kept, and come back the next time the program starts.";
        else if (life.unsaved())
            changes = "If you close it now, your unsaved changes are lost. Wait, and it asks you whether to save "
                      "them once it answers.";
        else
            changes = "It holds no unsaved changes.";
        return {"The editor is not answering. Close anyway?", busy + changes};
    }
    // No question gives an empty headline and text.
    case PageQuestion::None: break;
    }
    return {};
}

namespace {

// Expects the failure to be recorded in `life` already. `gave_up` alters only the wording for a
// kept copy: after a restart the changes come back in the editor, after giving up only once it
// runs again.
std::string lost_changes(const WindowLife& life, bool gave_up) {
    if (!life.lost_unsaved()) return "It held no unsaved changes: nothing was lost.";
    if (life.lost_copy_kept())
        return gave_up ? "Your unsaved changes are kept, and come back once it runs again."
                       : "Your unsaved changes were kept, and come back in the editor.";
    return "Your unsaved changes could not be kept: they are lost.";
}

} // namespace

LifeMessage notice_message(PageNotice notice, const WindowLife& life) {
    const PageFault fault = life.last_fault();
    switch (notice) {
    case PageNotice::Restarted: {
        switch (fault) {
        case PageFault::Unresponsive:
            // The same fault covers a restart the user asked for and one made without asking;
            // restart_asked() tells them apart. The std::string makes the + a concatenation, since
            // both choices are plain literals.
            return {"The editor was started again",
                    std::string(life.restart_asked() ? "The editor has been started again, as you asked. "
                                                     : "The editor did not respond and has been started again. ") +
                        lost_changes(life, false)};
        case PageFault::NotReady:
            return {"The editor was started again",
                    "The editor's start made no progress for a long time, so it has been started again. " +
                        lost_changes(life, false)};
        // These faults share the text below, which names the cause through fault_cause.
        case PageFault::None:
        case PageFault::Crashed:
        case PageFault::MemoryLimit:
        case PageFault::Killed:
        case PageFault::LoadLost: break;
        }
        return {"The editor stopped", std::string("The editor stopped working and has been started again (") +
                                          fault_cause(fault) + "). " + lost_changes(life, false)};
    }
    // With recent_failures() at 3 the text begins "The editor failed 3 times in a row", followed
    // by the cause of the last fault in brackets.
    case PageNotice::GaveUp:
        return {"The editor cannot run", "The editor failed " + std::to_string(life.recent_failures()) +
                                             " times in a row (" + fault_cause(fault) +
                                             "), so it is not started again. " + lost_changes(life, true) +
                                             " Try again, or close the window and start the program again."};
    }
    return {};
}

const char* word_text(PageWord word) {
    switch (word) {
    case PageWord::Starting: return "Starting the editor\u2026";
    case PageWord::StartingAgain: return "Starting the editor again\u2026";
    }
    // Reached only by a value that is no enumerator; the result is then an empty string, not
    // nullptr.
    return "";
}

} // namespace quorix_lib::framework
