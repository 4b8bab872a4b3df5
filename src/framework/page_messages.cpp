// The messages between a page and the shell: the page's "ipc" bridge messages in, with their answers,
// and event records out.

#include "framework/reply.h"
#include "framework/shell_window.h"

namespace quorix_lib::framework {

namespace {

// Answers a bridge message through WebKit's reply object, always on the main thread.
class WebKitReplySink final : public ReplySink {
  public:
    WebKitReplySink(WebKitScriptMessageReply* reply, JSCContext* context)
        : reply_(webkit_script_message_reply_ref(reply)), context_(add_ref(context)) {}

    // The references travel to the main thread as plain pointers (a task is copied, a holder is not) and
    // are held again there; the answer is handed over once.
    void resolve(std::string json_text) override {
        on_main_thread([reply = reply_.release(), context = context_.release(), text = std::move(json_text)] {
            Owned<WebKitScriptMessageReply> held_reply(reply);
            Owned<JSCContext> held_context(context);
            Owned<JSCValue> value(jsc_value_new_from_json(context, text.c_str()));
            if (!value) value.reset(jsc_value_new_null(context));
            webkit_script_message_reply_return_value(reply, value.get());
        });
    }

    void reject(std::string error_text) override {
        on_main_thread([reply = reply_.release(), context = context_.release(), text = std::move(error_text)] {
            Owned<WebKitScriptMessageReply> held_reply(reply);
            Owned<JSCContext> held_context(context);
            webkit_script_message_reply_return_error_message(reply, text.c_str());
        });
    }

  private:
    Owned<WebKitScriptMessageReply> reply_;
    Owned<JSCContext> context_;
};

} // namespace

Owned<JSCValue> finish_script(GObject* view, GAsyncResult* result) {
    Owned<GError> error;
    return Owned<JSCValue>(
        webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, error.out()));
}

bool is_true(const Owned<JSCValue>& value) {
    return value && jsc_value_is_boolean(value.get()) && jsc_value_to_boolean(value.get());
}

gboolean GtkShell::on_ipc(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer w) {
    auto* window = static_cast<Window*>(w);
    IncomingMessage incoming;
    incoming.window_label = window->label;
    const char* uri = webkit_web_view_get_uri(window->view);
    incoming.page_uri = uri ? uri : "";
    if (jsc_value_is_object(value)) {
        Owned<JSCValue> cmd(jsc_value_object_get_property(value, "cmd"));
        if (jsc_value_is_string(cmd.get())) incoming.command = Owned<char>(jsc_value_to_string(cmd.get())).get();
        Owned<JSCValue> held_arguments(jsc_value_object_get_property(value, "args"));
        JSCValue* arguments = held_arguments.get();
        if (jsc_value_is_typed_array(arguments)) {
            gsize size = 0;
            auto* data = static_cast<const std::uint8_t*>(jsc_value_typed_array_get_data(arguments, &size));
            size = jsc_value_typed_array_get_size(arguments);
            incoming.arguments = args::Bytes(data, data + size);
        } else if (jsc_value_is_array_buffer(arguments)) {
            gsize size = 0;
            auto* data = static_cast<const std::uint8_t*>(jsc_value_array_buffer_get_data(arguments, &size));
            incoming.arguments = args::Bytes(data, data + size);
        } else if (jsc_value_is_string(arguments)) {
            // A string travels as its text, as it is: read as JSON it would cost the windows' thread a
            // character-by-character unescaping of what may be megabytes.
            Owned<GBytes> text(jsc_value_to_string_as_bytes(arguments));
            gsize size = 0;
            auto* data = static_cast<const std::uint8_t*>(text ? g_bytes_get_data(text.get(), &size) : nullptr);
            incoming.arguments = size ? args::Bytes(data, data + size) : args::Bytes();
        } else if (!jsc_value_is_undefined(arguments)) {
            Owned<char> json(jsc_value_to_json(arguments, 0));
            incoming.arguments = std::string(json ? json.get() : "null");
        }
    }
    Reply answer(std::make_unique<WebKitReplySink>(reply, jsc_value_get_context(value)));
    if (!window->shell->router_) {
        answer.reject("the application is not ready");
        return TRUE;
    }
    window->shell->router_->route(std::move(incoming), std::move(answer));
    return TRUE;
}

void GtkShell::deliver_event(const std::string& label, const std::string& record_json, std::function<void(bool)> done) {
    auto self = shared_from_this();
    on_main_thread([self, label, record_json, done = std::move(done)]() mutable {
        Window* w = self->find(label);
        if (!w || w->life->process_dead()) {
            if (done) done(false);
            return;
        }
        GVariantBuilder builder;
        g_variant_builder_init(&builder, G_VARIANT_TYPE("a{sv}"));
        g_variant_builder_add(&builder, "{sv}", "record", g_variant_new_string(record_json.c_str()));
        // The record travels as a string argument and is parsed in the page: no text is ever spliced into script.
        static const char* body = "return typeof window.__QUORIX_EVENT__ === 'function' ? "
                                  "window.__QUORIX_EVENT__(JSON.parse(record)) === true : false;";
        auto* callback = done ? new std::function<void(bool)>(std::move(done)) : nullptr;
        webkit_web_view_call_async_javascript_function(
            w->view, body, -1, g_variant_builder_end(&builder), nullptr, nullptr, nullptr,
            +[](GObject* source, GAsyncResult* result, gpointer data) {
                bool delivered = is_true(finish_script(source, result));
                if (auto* fn = static_cast<std::function<void(bool)>*>(data)) {
                    (*fn)(delivered);
                    delete fn;
                }
            },
            callback);
    });
}
} // namespace quorix_lib::framework
