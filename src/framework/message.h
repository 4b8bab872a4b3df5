#pragma once

// One call from a page: its command name, its arguments, where it came from, and its answer channel.

#include <string>

#include "common/args.h"
#include "framework/app_handle.h"
#include "framework/reply.h"

namespace quorix_lib::framework {

struct CommandMessage {
    std::string name;
    args::Payload payload;
    // The label of the calling window (and of its one web view).
    std::string window_label;
    AppHandle app;
    Reply reply;
};

} // namespace quorix_lib::framework
