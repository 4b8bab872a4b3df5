#pragma once

// The one handler of the application's own commands: a closed table of names, each run at once on the
// main thread, spawned as a task, or queued behind the calls of its kind before it, its arguments read by
// the argument reader, its answer encoded as JSON.

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/args.h"
#include "common/result.h"
#include "framework/message.h"

namespace quorix_lib {

// in_order: on a worker, one call at a time, in the order the calls came (the recovery copy's writes and
// removals, which a later call must never overtake).
enum class RunMode { at_once, spawned, in_order };

struct CommandCall {
    framework::AppHandle app;
    const args::Reader& args;
    const std::string& window_label;
};

using CommandBody = std::function<Result<nlohmann::ordered_json>(const CommandCall&)>;

struct CommandSpec {
    std::string name;
    RunMode mode;
    CommandBody body;
};

const std::vector<CommandSpec>& command_table();

// Handled (true): the message is answered now or by the spawned task. Not handled: the name is not in the
// table, the message is untouched and the caller answers it.
bool dispatch_command(framework::CommandMessage& message);

} // namespace quorix_lib
