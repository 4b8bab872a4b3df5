/*
 * Builds the command tables of three plug-ins, "window", "event" and "fs", pairing command names
 * with handlers. A handler reads its arguments from the message payload through arg, calls the
 * matching service of the app core and answers through the message's reply. target_window and
 * event_name reject a bad argument themselves and return an empty optional, so the handler then
 * just ends and the page gets one answer on each path. Writing a file also depends on earlier
 * state: its path must already be in the fs scope, which the save dialog fills.
 */
#include "framework/core_plugins.h"

#include <cstdint>
#include <optional>

#include "common/base64.h"
#include "common/json_text.h"
#include "framework/app_core.h"

namespace quorix_lib::framework {

namespace {

using nlohmann::json;

// resolve takes JSON text, so a command without a result answers with the literal null; the page's
// promise would otherwise stay pending.
void answer_null(CommandMessage& m) { m.reply.resolve("null"); }

// The pointer leads into m's payload and is good only while m stays alive and unmoved. Null means
// the key is absent or the payload is no JSON object; a key given as JSON null still yields a
// pointer, so callers check the type too.
const json* arg(const CommandMessage& m, const char* key) {
    const json* args = std::get_if<json>(&m.payload);
    if (!args || !args->is_object()) return nullptr;
    auto it = args->find(key);
    return it == args->end() ? nullptr : &*it;
}

// The window a window command acts on: the one named by "label", else the caller's own.
std::optional<std::string> target_window(CommandMessage& m) {
    std::string label = m.window_label;
    if (const json* l = arg(m, "label"); l && l->is_string()) label = l->get<std::string>();
    // Checked before the operation runs, because the window service quietly ignores an unknown
    // label and the page would be told of a success. After this rejection the caller must not
    // answer again.
    if (!m.app.core()->windows().exists(label)) {
        m.reply.reject("window not found: " + label);
        return std::nullopt;
    }
    return label;
}

// Wraps a service method that returns nothing. The null answer says that the operation was handed
// over, not that it is finished: after "close" the window may still be waiting for its page to
// decide.
TablePlugin::Entry window_op(const char* command, void (WindowService::*op)(const std::string&)) {
    return {command, [op](CommandMessage& m) {
                if (auto label = target_window(m)) {
                    (m.app.core()->windows().*op)(*label);
                    answer_null(m);
                }
            }};
}

TablePlugin::Entry window_query(const char* command, bool (WindowService::*query)(const std::string&)) {
    return {command, [query](CommandMessage& m) {
                if (auto label = target_window(m)) {
                    m.reply.resolve((m.app.core()->windows().*query)(*label) ? "true" : "false");
                }
            }};
}

// The bytes of a file to write, as the page's bridge sends them: standard Base64 with padding.
std::optional<args::Bytes> file_bytes(const json* data) {
    // Missing, non-string and undecodable data all end as nullopt without a reply; the caller
    // sends the one rejection that covers them.
    if (!data || !data->is_string()) return std::nullopt;
    auto bytes = base64::decode(data->get<std::string>());
    if (!bytes.ok()) return std::nullopt;
    return std::move(bytes).value();
}

} // namespace

std::unique_ptr<Plugin> make_window_plugin() {
    return std::make_unique<TablePlugin>(
        "window", std::vector<TablePlugin::Entry>{
                      window_op("close", &WindowService::request_close),
                      window_op("destroy", &WindowService::destroy),
                      {"hold_close",
                       [](CommandMessage& m) {
                           // Written out because the result of hold_close picks the answer, which
                           // window_op cannot do. A page holds a pending close while it asks the
                           // user, then calls release_close to keep the window or destroy to let
                           // it go.
                           if (auto label = target_window(m)) {
                               // A hold outside a close request would let a page that then stops answering close its
                               // window on a clock nobody asked for.
                               if (m.app.core()->windows().hold_close(*label))
                                   answer_null(m);
                               else
                                   m.reply.reject("no close request is pending for window " + *label);
                           }
                       }},
                      window_op("release_close", &WindowService::release_close),
                      window_op("minimize", &WindowService::minimize),
                      window_op("maximize", &WindowService::maximize),
                      window_op("unmaximize", &WindowService::unmaximize),
                      window_op("toggle_maximize", &WindowService::toggle_maximize),
                      window_op("internal_toggle_maximize", &WindowService::toggle_maximize),
                      window_op("set_focus", &WindowService::focus),
                      window_query("is_maximized", &WindowService::is_maximized),
                      window_query("is_visible", &WindowService::is_visible),
                  });
}

std::unique_ptr<Plugin> make_event_plugin() {
    // The handlers capture these two helpers by copy, since they run long after this function and
    // its locals are gone.
    auto event_name = [](CommandMessage& m) -> std::optional<std::string> {
        const json* e = arg(m, "event");
        if (!e || !e->is_string() || e->get<std::string>().empty()) {
            m.reply.reject("invalid args `event`: expected a non-empty event name");
            return std::nullopt;
        }
        return e->get<std::string>();
    };
    // A missing payload becomes JSON null, so the record sent to a listener has its payload field
    // either way.
    auto payload = [](CommandMessage& m) {
        const json* p = arg(m, "payload");
        return p ? *p : json(nullptr);
    };
    return std::make_unique<TablePlugin>(
        "event", std::vector<TablePlugin::Entry>{
                     {"listen",
                      [event_name](CommandMessage& m) {
                          if (auto e = event_name(m)) {
                              // The listener belongs to the calling window, whatever the arguments
                              // say. Its id is answered as a bare JSON number, say 7, which the
                              // page later passes to unlisten as eventId.
                              auto id = m.app.core()->events().listen(m.window_label, *e);
                              m.reply.resolve(std::to_string(id));
                          }
                      }},
                     {"unlisten",
                      [](CommandMessage& m) {
                          const json* id = arg(m, "eventId");
                          // Accepts 7 but not -1, 7.5 or "7".
                          if (!id || !id->is_number_unsigned()) {
                              m.reply.reject("invalid args `eventId`: expected a listener id");
                              return;
                          }
                          m.app.core()->events().unlisten(m.window_label, id->get<std::uint32_t>());
                          answer_null(m);
                      }},
                     {"emit",
                      [event_name, payload](CommandMessage& m) {
                          if (auto e = event_name(m)) {
                              // Goes to the listeners of all windows, the sender's included, and
                              // answers null even when nobody listens.
                              m.app.core()->events().emit(*e, payload(m));
                              answer_null(m);
                          }
                      }},
                     {"emit_to",
                      [event_name, payload](CommandMessage& m) {
                          const json* target = arg(m, "target");
                          if (!target || !target->is_string()) {
                              m.reply.reject("invalid args `target`: expected a window label");
                              return;
                          }
                          if (auto e = event_name(m)) {
                              // The target is not checked for existence: a label without listeners
                              // matches nothing, and the answer is still null.
                              m.app.core()->events().emit(*e, payload(m), target->get<std::string>());
                              answer_null(m);
                          }
                      }},
                 });
}

std::unique_ptr<Plugin> make_fs_plugin() {
    return std::make_unique<TablePlugin>(
        "fs", std::vector<TablePlugin::Entry>{
                  {"write_file",
                   [](CommandMessage& m) {
                       const json* path = arg(m, "path");
                       const json* data = arg(m, "data");
                       if (!path || !path->is_string()) {
                           m.reply.reject("invalid args `path`: expected a file path");
                           return;
                       }
                       std::string p = path->get<std::string>();
                       // The scope compares normalised absolute paths: with /home/u/b.txt allowed,
                       // /home/u/a/../b.txt passes too, while a relative path is refused. The
                       // check comes before the data is decoded and before the disk is touched.
                       if (!m.app.core()->fs_scope().allowed(p)) {
                           m.reply.reject("forbidden path: " + p);
                           return;
                       }
                       auto bytes = file_bytes(data);
                       if (!bytes) {
                           m.reply.reject("invalid args `data`: expected the file's bytes in Base64");
                           return;
                       }
                       auto written = write_file_atomically(p, *bytes);
                       if (!written.ok()) {
                           m.reply.reject(written.error());
                           return;
                       }
                       answer_null(m);
                   }},
              });
}

} // namespace quorix_lib::framework
