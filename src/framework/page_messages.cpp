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
        : reply_(webkit_script_message_reply_ref(reply)), context_(JSC_CONTEXT(g_object_ref(context))) {}
    ~WebKitReplySink() override {
        // Only reached after an answer was handed over, which releases both references itself.
        if (reply_) release(reply_, context_);
    }

    void resolve(std::string json_text) override {
        auto* reply = std::exchange(reply_, nullptr);
        auto* context = std::exchange(context_, nullptr);
        on_main_thread([reply, context, text = std::move(json_text)] {
            JSCValue* value = jsc_value_new_from_json(context, text.c_str());
            if (!value) value = jsc_value_new_null(context);
            webkit_script_message_reply_return_value(reply, value);
            g_object_unref(value);
            release(reply, context);
        });
    }

    void reject(std::string error_text) override {
        auto* reply = std::exchange(reply_, nullptr);
        auto* context = std::exchange(context_, nullptr);
        on_main_thread([reply, context, text = std::move(error_text)] {
            webkit_script_message_reply_return_error_message(reply, text.c_str());
            release(reply, context);
        });
    }

  private:
    static void release(WebKitScriptMessageReply* reply, JSCContext* context) {
        webkit_script_message_reply_unref(reply);
        g_object_unref(context);
    }
    WebKitScriptMessageReply* reply_;
    JSCContext* context_;
};

} // namespace

gboolean GtkShell::on_ipc(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer w) {
    auto* window = static_cast<Window*>(w);
    IncomingMessage incoming;
    incoming.window_label = window->label;
    const char* uri = webkit_web_view_get_uri(window->view);
    incoming.page_uri = uri ? uri : "";
    if (jsc_value_is_object(value)) {
        JSCValue* cmd = jsc_value_object_get_property(value, "cmd");
        if (jsc_value_is_string(cmd)) {
            char* text = jsc_value_to_string(cmd);
            incoming.command = text;
            g_free(text);
        }
        g_object_unref(cmd);
        JSCValue* arguments = jsc_value_object_get_property(value, "args");
        if (jsc_value_is_typed_array(arguments)) {
            gsize size = 0;
            auto* data = static_cast<const std::uint8_t*>(jsc_value_typed_array_get_data(arguments, &size));
            size = jsc_value_typed_array_get_size(arguments);
            incoming.arguments = args::Bytes(data, data + size);
        } else if (jsc_value_is_array_buffer(arguments)) {
            gsize size = 0;
            auto* data = static_cast<const std::uint8_t*>(jsc_value_array_buffer_get_data(arguments, &size));
            incoming.arguments = args::Bytes(data, data + size);
        } else if (!jsc_value_is_undefined(arguments)) {
            char* json = jsc_value_to_json(arguments, 0);
            incoming.arguments = std::string(json ? json : "null");
            g_free(json);
        }
        g_object_unref(arguments);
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
        static const char* body =
            "return typeof window.__QUORIX_EVENT__ === 'function' ? window.__QUORIX_EVENT__(JSON.parse(record)) === true : false;";
        auto* callback = done ? new std::function<void(bool)>(std::move(done)) : nullptr;
        webkit_web_view_call_async_javascript_function(
            w->view, body, -1, g_variant_builder_end(&builder), nullptr, nullptr, nullptr,
            +[](GObject* source, GAsyncResult* result, gpointer data) {
                GError* error = nullptr;
                JSCValue* value =
                    webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
                bool delivered = value && jsc_value_is_boolean(value) && jsc_value_to_boolean(value);
                if (value) g_object_unref(value);
                if (error) g_error_free(error);
                if (auto* fn = static_cast<std::function<void(bool)>*>(data)) {
                    (*fn)(delivered);
                    delete fn;
                }
            },
            callback);
    });
}
} // namespace quorix_lib::framework
