/*
 * Answers the application's own commands by looking a message's name up in a fixed table.
 * dispatch_command finds the entry and its run mode, run calls the entry's function, and the
 * result goes back through the message's reply as JSON text or an error. An at_once command
 * finishes before dispatch_command returns, while a spawned one runs in a runtime task that owns
 * the message.
 */
#include "dispatcher.h"

#include <memory>

#include "fonts.h"
#include "framework/app_core.h"
#include "json_text.h"
#include "splash.h"

namespace quorix_lib {

using nlohmann::ordered_json;

namespace {

ordered_json null_answer() { return ordered_json(nullptr); }

template <class T> ordered_json string_list(const std::vector<T>& items) {
    // Starting from an explicit array makes an empty input come out as [] instead of null.
    ordered_json list = ordered_json::array();
    for (const auto& item : items) list.push_back(item);
    return list;
}

Result<ordered_json> set_complete(const CommandCall& call) {
    auto task = call.args.string("task");
    if (!task.ok()) return Err(task.error());
    if (auto done = splash::set_complete(call.app, task.value()); !done.ok()) return Err(done.error());
    return null_answer();
}

Result<ordered_json> list_system_fonts(const CommandCall&) {
    auto names = fonts::list_system_fonts();
    if (!names.ok()) return Err(names.error());
    return string_list(names.value());
}

std::vector<CommandSpec> build_table() {
    return {
        {"set_complete", RunMode::spawned, set_complete},
        {"list_system_fonts", RunMode::at_once, list_system_fonts},
    };
}

void run(framework::CommandMessage& message, const CommandSpec& spec) {
    args::Reader reader(message.name, message.payload);
    CommandCall call{message.app, reader, message.window_label};
    Result<ordered_json> answer = spec.body(call);
    if (answer.ok())
        message.reply.resolve(to_json_text(answer.value()));
    else
        message.reply.reject(answer.error());
}

} // namespace

const std::vector<CommandSpec>& command_table() {
    // Built on the first call and not changed afterwards, so a spawned task can hold a reference
    // to its entry.
    static const std::vector<CommandSpec> table = build_table();
    return table;
}

bool dispatch_command(framework::CommandMessage& message) {
    for (const auto& spec : command_table()) {
        if (spec.name != message.name) continue;
        if (spec.mode == RunMode::at_once) {
            run(message, spec);
        } else {
            // The caller's message may be gone before the task runs, so its content moves into a
            // shared object the task keeps alive. After this the caller must not reply through its
            // own message.
            auto task = std::make_shared<framework::CommandMessage>(std::move(message));
            task->app.core()->runtime().spawn([task, &spec] { run(*task, spec); });
        }
        return true;
    }
    return false;
}

} // namespace quorix_lib
