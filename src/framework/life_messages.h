#pragma once

// What the shell's messages about a window's page say: the questions it asks while the page does not
// answer, and what it tells after a start again or when it gives up. Each says what becomes of the unsaved
// changes, from what the page last said it holds and whether a recovery copy of them is kept. No GTK.

#include <string>

#include "framework/window_life.h"

namespace quorix_lib::framework {

struct LifeMessage {
    // The message's first line, in bold; and the text below it.
    std::string headline;
    std::string text;
};

// The question on screen, as the machine's state says it now.
LifeMessage question_message(PageQuestion question, const WindowLife& life);
// What the notice tells, from what the machine kept of the failure.
LifeMessage notice_message(PageNotice notice, const WindowLife& life);
// The word over the web view.
const char* word_text(PageWord word);

} // namespace quorix_lib::framework
