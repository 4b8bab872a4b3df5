/*
 * Answers the commands a page sends, by looking each name up in one table that pairs it with a
 * body and a run mode. dispatch_command either runs the body before it returns or hands the
 * message over to the runtime. Both ways lead to run(), which wraps the payload in an argument
 * reader, calls the body and settles the reply with JSON text or an error. The table is built on
 * first use and only read from then on, so tasks on several threads can share it. Recovery copies
 * are kept in the application's state, not here.
 */
#include "shell/dispatcher.h"

#include <memory>

#include "common/json_text.h"
#include "common/paths.h"
#include "common/records.h"
#include "framework/app_core.h"
#include "print/printers.h"
#include "print/printing.h"
#include "print/printing_cross_platform.h"
#include "print/protocol_printing.h"
#include "print/queue_details.h"
#include "shell/fonts.h"
#include "shell/recovery_store.h"
#include "shell/splash.h"
#include "shell/url.h"
#include "shell/window.h"
#include "store/database.h"

namespace quorix_lib {

using nlohmann::ordered_json;

namespace {

// The answer of a command that succeeds with nothing to tell: a JSON null, which still resolves
// the reply.
ordered_json null_answer() { return ordered_json(nullptr); }

// Starting from an array rather than a default value makes an empty list answer [] and not null.
template <class T> ordered_json string_list(const std::vector<T>& items) {
    ordered_json list = ordered_json::array();
    for (const auto& item : items) list.push_back(item);
    return list;
}

// The task goes to the splash module first, and its refusal returns before page_ready is reached.
// A task other than "frontend" is recorded there and tells the window shell nothing.
Result<ordered_json> set_complete(const CommandCall& call) {
    auto task = call.args.string("task");
    if (!task.ok()) return Err(task.error());
    if (auto done = splash::set_complete(call.app, task.value()); !done.ok()) return Err(done.error());
    // The shell watches that the page it loaded comes up; this is its word that it has.
    if (task.value() == "frontend") call.app.core()->windows().page_ready(call.window_label);
    return null_answer();
}

// What the page holds that a restart of it or a close would lose: the shell asks before either, and says
// what becomes of it.
Result<ordered_json> set_page_state(const CommandCall& call) {
    // Both flags are read before either is passed on, so a bad atWork leaves the shell's earlier
    // picture of the page as it was.
    auto unsaved = call.args.boolean("unsaved");
    if (!unsaved.ok()) return Err(unsaved.error());
    auto at_work = call.args.boolean("atWork");
    if (!at_work.ok()) return Err(at_work.error());
    call.app.core()->windows().set_page_holds(call.window_label, unsaved.value(), at_work.value());
    return null_answer();
}

Result<ordered_json> list_system_fonts(const CommandCall&) {
    auto names = fonts::list_system_fonts();
    if (!names.ok()) return Err(names.error());
    return string_list(names.value());
}

// A body whose success carries nothing.
Result<ordered_json> done(const Result<void>& result) {
    if (!result.ok()) return Err(result.error());
    return null_answer();
}

// Turns a typed result into the reply's JSON, choosing the form at compile time. The branches not
// taken are discarded, so string lists and 64-bit integers need no records::to_json overload; a
// new result type does, or the command using it will not compile.
template <class T> Result<ordered_json> encoded(const Result<T>& result) {
    if (!result.ok()) return Err(result.error());
    if constexpr (std::is_same_v<T, std::vector<std::string>>)
        return string_list(result.value());
    else if constexpr (std::is_same_v<T, std::int64_t>)
        return ordered_json(result.value());
    else
        return records::to_json(result.value());
}

// Reads one argument or returns its refusal from the enclosing body.
#define READ_OR_RETURN(var, expr)                                                                                      \
    auto var = (expr);                                                                                                 \
    if (!var.ok()) return Err(var.error())

// Bodies that read one argument first: the argument's refusal is the answer, and the body does not run.
template <class F> CommandBody with_string(const char* key, F body) {
    // The closure copies the body but only the pointer to the key, so the key must live as long as
    // the table. The string literals used below do.
    return [key, body](const CommandCall& c) -> Result<ordered_json> {
        READ_OR_RETURN(value, c.args.string(key));
        return body(c, value.value());
    };
}

template <class F> CommandBody with_integer(const char* key, F body) {
    return [key, body](const CommandCall& c) -> Result<ordered_json> {
        READ_OR_RETURN(value, c.args.integer(key));
        return body(c, value.value());
    };
}

// T is deduced from the reader function, so the body must accept the very type that reader
// produces. The record is looked up under the single key "args", unlike the plain arguments above,
// which have keys of their own.
template <class T, class F> CommandBody with_record(Result<T> (*reader)(const nlohmann::json&), F body) {
    return [reader, body](const CommandCall& c) -> Result<ordered_json> {
        READ_OR_RETURN(value, c.args.record<T>("args", reader));
        return body(c, value.value());
    };
}

// Runs `body` on the program's one store of recovery copies, for the calling window's page; the window's
// shell is told afterwards whether a copy is on disk, so that what it says of unsaved changes is true.
template <class F> Result<ordered_json> on_recovery_store(const CommandCall& c, F body) {
    // Without a store in the application's state the command is refused, and the window's shell is
    // told nothing.
    auto store = c.app.core()->state().try_get<recovery::RecoveryStore>();
    if (!store) return Err("Recovery copies are not available");
    Result<ordered_json> answer = body(*store);
    // The posted closure runs later, perhaps after this call and its `c` are gone, so it takes
    // copies of the handle and the label. `kept` is worked out here, after the body has run, and
    // not on the main thread. It is posted even when the body failed, since an older copy may
    // still be on disk.
    auto app = c.app;
    app.core()->post_main([app, label = c.window_label, kept = store->kept(c.window_label)] {
        app.core()->windows().set_recovery_copy_kept(label, kept);
    });
    return answer;
}

// Two layers are unpacked: a failed result is refused with its error, while a success without a
// copy answers null, so the page can tell "nothing kept" from a failure.
Result<ordered_json> take_recovery_copy(const CommandCall& c) {
    return on_recovery_store(c, [&c](recovery::RecoveryStore& store) -> Result<ordered_json> {
        auto taken = store.take(c.window_label);
        if (!taken.ok()) return Err(taken.error());
        if (!taken.value()) return null_answer();
        return ordered_json(std::move(*taken.value()));
    });
}

// Each row gives the command's name, its run mode and its body. A body in at_once holds up the
// caller of dispatch_command until it is finished, so work that may wait on another program or a
// server belongs in spawned. The recovery commands share in_order, because the result of a keep, a
// drop or a take depends on which came before. Names must be unique: the lookup stops at the first
// match.
std::vector<CommandSpec> build_table() {
    using R = Result<ordered_json>;
    const auto at_once = RunMode::at_once;
    const auto spawned = RunMode::spawned;
    const auto in_order = RunMode::in_order;
    return {
        {"set_complete", spawned, set_complete},
        {"set_page_state", at_once, set_page_state},
        {"list_system_fonts", at_once, list_system_fonts},
        {"hide_app", at_once, [](const CommandCall& c) -> R { return done(window::hide_main_window(c.app)); }},
        {"show_all", at_once,
         [](const CommandCall& c) -> R {
             window::show_main_window(c.app);
             return null_answer();
         }},
        {"hide_others", at_once,
         [](const CommandCall& c) -> R {
             window::show_main_window(c.app);
             return null_answer();
         }},
        {"show_about_window", at_once, [](const CommandCall& c) -> R { return done(window::emit_show_about(c.app)); }},
        {"show_preferences", at_once,
         [](const CommandCall& c) -> R { return done(window::emit_show_preferences(c.app)); }},
        {"close_window", at_once,
         [](const CommandCall& c) -> R {
             // This acts on the window the call came from, as do the minimize and maximize
             // commands below, whereas hide_app and show_all go to the main window whoever asks.
             window::close_window(c.app, c.window_label);
             return null_answer();
         }},
        {"minimize_window", at_once,
         [](const CommandCall& c) -> R {
             window::minimize_window(c.app, c.window_label);
             return null_answer();
         }},
        {"toggle_maximize_window", at_once,
         [](const CommandCall& c) -> R { return done(window::toggle_maximize_window(c.app, c.window_label)); }},
        {"get_platform_info", at_once, [](const CommandCall&) -> R { return ordered_json(window::platform_name()); }},
        {"open_url_in_browser", spawned,
         with_string("url",
                     [](const CommandCall&, const std::string& url) -> R {
                         return done(url_handler::open_url_in_browser(url));
                     })},
        {"open_external_url", spawned,
         with_string("url",
                     [](const CommandCall&, const std::string& url) -> R {
                         // The same action as open_url_in_browser under a second name; a change to
                         // one body has to be made in both.
                         return done(url_handler::open_url_in_browser(url));
                     })},
        {"open_website_url", at_once,
         with_string(
             "url",
             [](const CommandCall&, const std::string& url) -> R { return done(url_handler::open_website_url(url)); })},
        {"open_resource_file", spawned,
         with_string("filename",
                     [](const CommandCall& c, const std::string& name) -> R {
                         return done(url_handler::open_resource_file(c.app, name));
                     })},
        {"save_label", at_once,
         with_record(records::read_save_label_args,
                     [](const CommandCall&, const SaveLabelArgs& a) -> R {
                         // No database handle is held here: every label command passes the data
                         // directory anew. Running at once, a save is finished and answered before
                         // the next command on this thread is dispatched.
                         return encoded(database::save_label(paths::app_data_dir(), a));
                     })},
        {"list_labels", at_once,
         with_record(records::read_list_labels_args,
                     [](const CommandCall&, const ListLabelsArgs& a) -> R {
                         return encoded(database::list_labels(paths::app_data_dir(), a));
                     })},
        {"get_label", at_once,
         with_integer("id",
                      [](const CommandCall&, std::int64_t id) -> R {
                          return encoded(database::get_label(paths::app_data_dir(), id));
                      })},
        {"update_label", at_once,
         with_record(records::read_update_label_args,
                     [](const CommandCall&, const UpdateLabelArgs& a) -> R {
                         return done(database::update_label(paths::app_data_dir(), a));
                     })},
        {"get_label_by_key", at_once,
         with_string("key",
                     [](const CommandCall&, const std::string& key) -> R {
                         return encoded(database::get_label_by_key(paths::app_data_dir(), key));
                     })},
        {"delete_label", at_once,
         with_integer("id",
                      [](const CommandCall&, std::int64_t id) -> R {
                          return done(database::delete_label(paths::app_data_dir(), id));
                      })},
        // Discovery waits for `lpstat` up to three times: on a worker, so that the windows never wait with it.
        {"list_printers", spawned, [](const CommandCall&) -> R { return encoded(printers::list_printers()); }},
        {"get_printer_details_command", spawned,
         [](const CommandCall&) -> R { return encoded(printers::get_printer_details_command()); }},
        {"filter_printers", spawned,
         with_string("printerType",
                     [](const CommandCall&, const std::string& type) -> R {
                         return encoded(printers::filter_printers(type));
                     })},
        // The printer's resolution is not detected on this platform; null tells the caller so.
        {"get_printer_dpi", at_once,
         with_string("printerName", [](const CommandCall&, const std::string&) -> R { return null_answer(); })},
        // What the spooler queue reports of itself: the resolutions to offer, its own, its smallest page.
        {"describe_print_queue", spawned,
         with_string("printerName",
                     [](const CommandCall&, const std::string& name) -> R {
                         // Connecting to the scheduler alone may take up to 30 seconds, hence the
                         // worker. The answer is encoded by hand because its to_json belongs to
                         // queue_details and not to records, where encoded() looks.
                         auto details = queue_details::describe_print_queue(name);
                         if (!details.ok()) return Err(details.error());
                         return queue_details::to_json(details.value());
                     })},
        {"print_raw_image", spawned, [](const CommandCall& c) -> R { return done(printing::print_raw_image(c.args)); }},
        {"print_raw_image_cross_platform", spawned,
         [](const CommandCall& c) -> R {
             // The print commands get the whole reader and fetch their arguments themselves, so a
             // refused argument comes back through the same result as a failed print.
             return done(printing_cross_platform::print_raw_image_cross_platform(c.args));
         }},
        {"print_label_protocol", spawned,
         [](const CommandCall& c) -> R { return done(protocol_printing::print_label_protocol(c.args)); }},
        {"debug_wmi", at_once, [](const CommandCall&) -> R { return null_answer(); }},
        // The copy comes as the text itself, passed as the whole of the arguments: it reaches this as its
        // bytes, and the windows' thread never reads it as JSON.
        {"keep_recovery_copy", in_order,
         [](const CommandCall& c) -> R {
             // A refused payload returns here, before the store is touched and before the shell is
             // told anything. The closure below may hold `copy` by reference because
             // on_recovery_store calls it before returning.
             READ_OR_RETURN(copy, c.args.bytes());
             return on_recovery_store(
                 c, [&](recovery::RecoveryStore& store) { return done(store.keep(c.window_label, copy.value())); });
         }},
        {"drop_recovery_copy", in_order,
         [](const CommandCall& c) -> R {
             // After a successful drop on_recovery_store asks the store again, so the shell learns
             // the state on disk and not merely that a drop was requested.
             return on_recovery_store(c,
                                      [&](recovery::RecoveryStore& store) { return done(store.drop(c.window_label)); });
         }},
        {"take_recovery_copy", in_order, take_recovery_copy},
    };
}

#undef READ_OR_RETURN

// Runs one body to its end on whichever thread dispatch_command chose, then settles the reply
// once: resolved with the answer as JSON text, or rejected with the error. The message has to stay
// alive throughout, since its reply is used last.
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
    // A local static is initialised once even if several threads arrive together. The vector is
    // const and lives until the program ends, so references to its rows stay valid, which the
    // tasks started below depend on.
    static const std::vector<CommandSpec> table = build_table();
    return table;
}

// True means that the name is known and its reply is taken care of, not that the command
// succeeded: a refused argument still gives true. On false the message has not been moved from or
// answered, and the caller still has to deal with it.
bool dispatch_command(framework::CommandMessage& message) {
    for (const auto& spec : command_table()) {
        if (spec.name != message.name) continue;
        if (spec.mode == RunMode::at_once) {
            run(message, spec);
        } else {
            // The task may outlive the caller's message, so the message is moved into shared
            // storage that the closure keeps alive. From here on `message` is moved from, which is
            // why the runtime is reached through `task`. `spec` can be captured by reference
            // because it is a row of the static table.
            auto task = std::make_shared<framework::CommandMessage>(std::move(message));
            auto& runtime = task->app.core()->runtime();
            if (spec.mode == RunMode::spawned)
                runtime.spawn([task, &spec] { run(*task, spec); });
            else
                runtime.spawn_in_order([task, &spec] { run(*task, spec); });
        }
        return true;
    }
    return false;
}

} // namespace quorix_lib
