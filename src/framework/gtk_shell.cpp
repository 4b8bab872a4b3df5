#include "framework/gtk_shell.h"

#include <libsoup/soup.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "common/paths.h"
#include "framework/app_core.h"
#include "framework/assets.h"
#include "framework/gtk_window_geometry.h"
#include "framework/reply.h"

namespace quorix_lib::framework {

namespace {

constexpr const char* kCloseRequestedEvent = "quorix://close-requested";
constexpr const char* kResizedEvent = "quorix://resize";
// How long a page has to take a close request before the window closes without it. Once taken, the page
// may hold the request while it asks the user (see hold_close): then it is the page's answering that
// keeps the window, not a clock.
constexpr guint kCloseAckTimeoutMs = 3000;
// How long a web process the web view says stopped answering may stay so before it is ended.
constexpr guint kUnresponsiveGraceMs = 10000;

gboolean run_closure(gpointer data) {
    (*static_cast<std::function<void()>*>(data))();
    return G_SOURCE_REMOVE;
}

void delete_closure(gpointer data) { delete static_cast<std::function<void()>*>(data); }

bool on_main() { return g_main_context_is_owner(g_main_context_default()); }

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

// Whether the machine has a GPU that WebKit could draw with: a DRI render node.
bool has_gpu_render_node() {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec)) {
        if (entry.path().filename().string().rfind("renderD", 0) == 0) return true;
    }
    return false;
}

// Without a GPU, WebKit's accelerated drawing runs on Mesa's software rasteriser, which compiles every new
// kind of drawing into machine code first (the library dialog's first opening took over a second) and then
// draws each frame slower than WebKit's own painting without it. WEBKIT_FORCE_COMPOSITING_MODE still has
// the last word.
bool paint_without_acceleration() {
    static const bool without = !has_gpu_render_node() && !std::getenv("WEBKIT_FORCE_COMPOSITING_MODE");
    return without;
}

std::string escape_js_string(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '"': out += "\\\""; break;
        case '\n': out += "\\n"; break;
        case '<': out += "\\u003c"; break;
        default: out += c;
        }
    }
    return out;
}

} // namespace

void on_main_thread(std::function<void()> fn) {
    if (on_main()) {
        fn();
        return;
    }
    post_to_main(std::move(fn));
}

void post_to_main(std::function<void()> fn) {
    g_idle_add_full(G_PRIORITY_DEFAULT, run_closure, new std::function<void()>(std::move(fn)), delete_closure);
}

struct GtkShell::Window {
    GtkShell* shell = nullptr;
    std::string label;
    GtkWindow* window = nullptr;
    GtkBox* box = nullptr;
    WebKitWebView* view = nullptr;
    bool web_process_dead = false;
    bool close_in_flight = false;
    bool close_again = false;
    bool destroying = false;
    guint close_watchdog = 0;
    // A close request was sent to the page, and the page has neither let it through nor released it.
    bool close_pending = false;
    // A close request the page holds while it asks the user; the probe checks that the page still answers.
    bool close_held = false;
    guint hold_probe = 0;
    bool probe_pending = false;
    gint64 last_answer_us = 0;
    int last_width = 0;
    int last_height = 0;
    // The page of a window created hidden, until load_hidden_pages asks for it.
    std::string hidden_page;
    // The address of the window's page, loaded again when the page fails.
    std::string page_url;
    // The page's last load has finished (or failed); it waits for its turn to be asked for.
    bool load_finished = false;
    bool load_queued = false;
    guint lost_check = 0;
    std::unique_ptr<PageRecovery> recovery;
    guint ready_deadline = 0;
    // The ready deadline is due but the page waits for its turn to load: it runs once the load is asked for.
    bool deadline_waits = false;
    guint unresponsive_grace = 0;
    // How often a page at work but not yet ready was given more time since its load began.
    int deadline_extensions = 0;
    guint retry_timer = 0;
    guint end_timer = 0;
    // The short word over the web view while the page is being started again.
    GtkWidget* restarting_word = nullptr;
    GtkWidget* death_message = nullptr;
};

Result<std::shared_ptr<GtkShell>> GtkShell::create(const AppContext& context) {
    // Keep-above and centring of the splash need X11; Wayland ignores both.
    if (!std::getenv("GDK_BACKEND")) g_setenv("GDK_BACKEND", "x11", TRUE);
    if (!gtk_init_check(nullptr, nullptr)) return Err("cannot open a display for GTK");

    auto shell = std::shared_ptr<GtkShell>(new GtkShell());
    shell->assets_ = context.assets;
    shell->product_name_ = context.product_name;
    shell->version_ = context.semver;
    shell->icon_asset_ = context.icon_asset;

    auto data_dir = paths::app_data_dir() / "webdata";
    const char* cache_home = std::getenv("XDG_CACHE_HOME");
    std::filesystem::path cache_dir = (cache_home && *cache_home == '/')
                                          ? std::filesystem::path(cache_home) / "quorix"
                                          : std::filesystem::path(g_get_home_dir()) / ".cache" / "quorix";
    WebKitWebsiteDataManager* data_manager = webkit_website_data_manager_new(
        "base-data-directory", data_dir.c_str(), "base-cache-directory", (cache_dir / "webcache").c_str(), nullptr);
    shell->web_context_ = webkit_web_context_new_with_website_data_manager(data_manager);
    g_object_unref(data_manager);

    webkit_web_context_register_uri_scheme(shell->web_context_, "app", &GtkShell::on_app_scheme, shell.get(), nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(shell->web_context_);
    // Module scripts and top-level loads from a custom scheme need it to be both secure and CORS-enabled.
    webkit_security_manager_register_uri_scheme_as_secure(security, "app");
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "app");

    // WebKitWebDriver starts us with an inspector server address; only then is automation allowed.
    if (std::getenv("WEBKIT_INSPECTOR_SERVER")) {
        shell->automation_ = true;
        webkit_web_context_set_automation_allowed(shell->web_context_, TRUE);
        g_signal_connect(
            shell->web_context_, "automation-started",
            G_CALLBACK(+[](WebKitWebContext*, WebKitAutomationSession* session, gpointer self) {
                auto* info = webkit_application_info_new();
                webkit_application_info_set_name(info, static_cast<GtkShell*>(self)->product_name_.c_str());
                const SemVer& version = static_cast<GtkShell*>(self)->version_;
                webkit_application_info_set_version(info, version.major, version.minor, version.patch);
                webkit_automation_session_set_application_info(session, info);
                webkit_application_info_unref(info);
                g_signal_connect(session, "create-web-view",
                                 G_CALLBACK(+[](WebKitAutomationSession*, gpointer self) -> WebKitWebView* {
                                     return static_cast<GtkShell*>(self)->web_view("main");
                                 }),
                                 self);
            }),
            shell.get());
    }
    return shell;
}

GtkShell::~GtkShell() {
    if (load_gate_timer_) g_source_remove(load_gate_timer_);
    if (web_context_) g_object_unref(web_context_);
}

void GtkShell::attach(AppHandle app, std::shared_ptr<Router> router) {
    app_ = std::move(app);
    router_ = std::move(router);
}

void GtkShell::on_app_scheme(WebKitURISchemeRequest* request, gpointer self_ptr) {
    auto* self = static_cast<GtkShell*>(self_ptr);
    const char* uri = webkit_uri_scheme_request_get_uri(request);
    AssetResponse answer = serve_asset(*self->assets_, uri ? uri : "");

    // The decompressed file (the main script is about 1 MB) is handed to the stream as it is, not copied.
    auto* body = new std::vector<std::uint8_t>(std::move(answer.body));
    GBytes* bytes = g_bytes_new_with_free_func(body->data(), body->size(),
                                               [](gpointer owned) { delete static_cast<std::vector<std::uint8_t>*>(owned); }, body);
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
    webkit_uri_scheme_response_set_status(response, static_cast<guint>(answer.status), nullptr);
    webkit_uri_scheme_response_set_content_type(response, answer.content_type.c_str());
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Access-Control-Allow-Origin", std::string(kAppOrigin).c_str());
    // fetch() reads the type from the headers, not from the response's content type.
    soup_message_headers_append(headers, "Content-Type", answer.content_type.c_str());
    webkit_uri_scheme_response_set_http_headers(response, headers);
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
    g_bytes_unref(bytes);
}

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

Result<void> GtkShell::create_window(const WindowDefinition& def) {
    if (windows_.count(def.label)) return Err("a window labelled " + def.label + " already exists");
    auto w = std::make_unique<Window>();
    w->shell = this;
    w->label = def.label;
    w->recovery = std::make_unique<PageRecovery>(def.reports_ready, page_policy_);

    WebKitUserContentManager* ucm = webkit_user_content_manager_new();
    std::string announce = "window.__QUORIX_WINDOW__ = Object.freeze({ label: \"" + escape_js_string(def.label) + "\" });";
    // Under WebDriver the page may offer its stores to the test driving it; never otherwise.
    if (automation_) announce += " window.__QUORIX_AUTOMATION__ = true;";
    WebKitUserScript* script =
        webkit_user_script_new(announce.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(ucm, script);
    webkit_user_script_unref(script);
    g_signal_connect(ucm, "script-message-with-reply-received::ipc", G_CALLBACK(&GtkShell::on_ipc), w.get());
    webkit_user_content_manager_register_script_message_handler_with_reply(ucm, "ipc", nullptr);

    bool automated = automation_ && def.label == "main";
    Window* sharing = def.web_process_of.empty() ? nullptr : find(def.web_process_of);
    if (sharing && sharing->web_process_dead) sharing = nullptr;
    // A related view takes its context from the view it is related to. Its settings are that view's too:
    // with settings of its own, the shared web process crashed (WebKitGTK 2.50).
    w->view = WEBKIT_WEB_VIEW(sharing ? g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", sharing->view, "settings",
                                                     webkit_web_view_get_settings(sharing->view),
                                                     "user-content-manager", ucm, "is-controlled-by-automation",
                                                     automated, nullptr)
                                      : g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context_,
                                                     "user-content-manager", ucm, "is-controlled-by-automation",
                                                     automated, nullptr));
    g_object_unref(ucm);
    WebKitSettings* settings = webkit_web_view_get_settings(w->view);
    webkit_settings_set_enable_write_console_messages_to_stdout(settings, TRUE);
    webkit_settings_set_javascript_can_access_clipboard(settings, TRUE);
    webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
    if (paint_without_acceleration())
        webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    // A right click shows the program's own menus only: the page opens them on the events it receives, and
    // the web engine's menu (Reload, Save Image As, Open Image in New Window ...) never comes up.
    g_signal_connect(w->view, "context-menu",
                     G_CALLBACK(+[](WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*, gpointer)
                                    -> gboolean { return TRUE; }),
                     nullptr);

    // Only our own pages may be shown: a dropped file or link, a followed link or a script must not replace
    // the application. That holds for about:blank too, which would take the editor and every command with
    // it (WebKitGTK does not say which frame a navigation is for); a sub-frame keeps the about:blank
    // document it is made with, which no navigation brings.
    g_signal_connect(w->view, "decide-policy",
                     G_CALLBACK(+[](WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                    gpointer data) -> gboolean {
                         if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
                             webkit_policy_decision_ignore(decision);
                             return TRUE;
                         }
                         if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
                         auto* action = webkit_navigation_policy_decision_get_navigation_action(
                             WEBKIT_NAVIGATION_POLICY_DECISION(decision));
                         const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
                         std::string target = uri ? uri : "";
                         if (is_own_origin(target)) return FALSE;
                         webkit_policy_decision_ignore(decision);
                         // Said, so that a page that seems not to react to a drop or a click can be told from one
                         // that never saw it. A dropped address can be long: its start names it well enough.
                         constexpr std::size_t kShown = 80;
                         std::fprintf(stderr, "The page of window %s stays: it may not be replaced by %s%s\n",
                                      static_cast<Window*>(data)->label.c_str(), target.substr(0, kShown).c_str(),
                                      target.size() > kShown ? "…" : "");
                         return TRUE;
                     }),
                     w.get());
    g_signal_connect(w->view, "web-process-terminated",
                     G_CALLBACK(+[](WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer data) {
                         auto* win = static_cast<Window*>(data);
                         win->shell->page_died(*win, reason);
                     }),
                     w.get());
    g_signal_connect(w->view, "load-changed",
                     G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer data) {
                         auto* win = static_cast<Window*>(data);
                         if (event == WEBKIT_LOAD_STARTED) {
                             win->shell->page_event(*win, PageEvent::LoadStarted);
                         } else if (event == WEBKIT_LOAD_COMMITTED) {
                             win->shell->end_hold(*win);
                             win->close_pending = false;
                             win->web_process_dead = false;
                             win->shell->app_.core()->events().forget_window(win->label);
                         } else if (event == WEBKIT_LOAD_FINISHED) {
                             win->load_finished = true;
                             win->shell->release_load_gate(win->label);
                             win->shell->page_event(*win, PageEvent::LoadFinished);
                         }
                     }),
                     w.get());
    // WebKitGTK (2.50) can drop a page's load while another view of the context starts one: the view then
    // stops loading, shows no page, and says neither that the load finished nor that it failed. Without a
    // word the window would stay white until the ready deadline; the page is asked for again at once. The
    // state is looked at again once the signals of this turn have all come, a finished load among them.
    g_signal_connect(w->view, "notify::is-loading",
                     G_CALLBACK(+[](WebKitWebView* view, GParamSpec*, gpointer data) {
                         auto* win = static_cast<Window*>(data);
                         if (webkit_web_view_is_loading(view) || win->load_finished || win->lost_check) return;
                         win->lost_check = g_idle_add(+[](gpointer d) -> gboolean {
                             auto* target = static_cast<Window*>(d);
                             target->lost_check = 0;
                             if (webkit_web_view_is_loading(target->view) || target->load_finished) return G_SOURCE_REMOVE;
                             target->load_finished = true;
                             target->shell->release_load_gate(target->label);
                             target->shell->page_event(*target, PageEvent::LoadLost);
                             return G_SOURCE_REMOVE;
                         }, win);
                     }),
                     w.get());
    // The web view's own word that the page's process stopped answering (it asks it now and then).
    // A busy machine makes a page that loads slow to answer for a few seconds: only one that stays silent
    // for a while longer is taken for hung.
    g_signal_connect(w->view, "notify::is-web-process-responsive",
                     G_CALLBACK(+[](WebKitWebView* view, GParamSpec*, gpointer data) {
                         auto* win = static_cast<Window*>(data);
                         if (win->unresponsive_grace) g_source_remove(win->unresponsive_grace);
                         win->unresponsive_grace = 0;
                         if (webkit_web_view_get_is_web_process_responsive(view)) return;
                         win->unresponsive_grace = g_timeout_add(kUnresponsiveGraceMs, +[](gpointer d) -> gboolean {
                             auto* target = static_cast<Window*>(d);
                             target->unresponsive_grace = 0;
                             if (!webkit_web_view_get_is_web_process_responsive(target->view))
                                 target->shell->page_event(*target, PageEvent::Unresponsive);
                             return G_SOURCE_REMOVE;
                         }, win);
                     }),
                     w.get());
    // window.close() from the page, and WebDriver ending its session.
    g_signal_connect(w->view, "close", G_CALLBACK(+[](WebKitWebView*, gpointer data) {
                         auto* win = static_cast<Window*>(data);
                         win->shell->destroy(win->label);
                     }),
                     w.get());

    // A shown window's page loads (and the web process starts) as soon as the view can answer for it, while the
    // window around it is still being made: that process's start is the longest wait of start-up.
    std::string url = std::string(kAppOrigin) + (def.url.empty() || def.url.front() != '/' ? "/" : "") + def.url;
    w->page_url = url;
    if (def.visible || hidden_pages_loaded_)
        load_page(*w);
    else
        w->hidden_page = url;

    w->window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    gtk_window_set_title(w->window, def.title.c_str());
    size_to_screen(w->window, def);
    gtk_window_set_resizable(w->window, def.resizable);
    gtk_window_set_decorated(w->window, def.decorations);
    gtk_window_set_keep_above(w->window, def.always_on_top);
    gtk_window_set_position(w->window, def.center ? GTK_WIN_POS_CENTER : GTK_WIN_POS_NONE);
    gtk_window_set_accept_focus(w->window, TRUE);
    gtk_window_set_focus_on_map(w->window, def.focus);
    if (!icon_asset_.empty()) {
        if (auto icon = assets_->get(icon_asset_)) {
            GInputStream* in = g_memory_input_stream_new_from_data(icon->data(), icon->size(), nullptr);
            if (GdkPixbuf* pixbuf = gdk_pixbuf_new_from_stream(in, nullptr, nullptr)) {
                gtk_window_set_icon(w->window, pixbuf);
                g_object_unref(pixbuf);
            }
            g_object_unref(in);
        }
    }

    w->box = GTK_BOX(gtk_box_new(GTK_ORIENTATION_VERTICAL, 0));
    GtkWidget* overlay = gtk_overlay_new();
    gtk_container_add(GTK_CONTAINER(overlay), GTK_WIDGET(w->view));
    w->restarting_word = gtk_label_new("Starting the editor again\u2026");
    gtk_widget_set_halign(w->restarting_word, GTK_ALIGN_CENTER);
    gtk_widget_set_valign(w->restarting_word, GTK_ALIGN_CENTER);
    gtk_widget_set_no_show_all(w->restarting_word, TRUE);
    gtk_overlay_add_overlay(GTK_OVERLAY(overlay), w->restarting_word);
    gtk_box_pack_end(w->box, overlay, TRUE, TRUE, 0);
    gtk_container_add(GTK_CONTAINER(w->window), GTK_WIDGET(w->box));
    gtk_widget_show_all(GTK_WIDGET(w->box));

    g_signal_connect(w->window, "delete-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer data) -> gboolean {
                         auto* win = static_cast<Window*>(data);
                         // TRUE keeps the window: the page decides, or the watchdog closes it.
                         return win->shell->begin_close(*win) ? FALSE : TRUE;
                     }),
                     w.get());
    g_signal_connect(w->window, "show", G_CALLBACK(+[](GtkWidget*, gpointer data) {
                         auto* win = static_cast<Window*>(data);
                         win->shell->page_event(*win, PageEvent::Shown);
                     }),
                     w.get());
    g_signal_connect(w->window, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer data) {
                         auto* win = static_cast<Window*>(data);
                         win->shell->window_gone(win->label);
                     }),
                     w.get());
    g_signal_connect(w->window, "configure-event", G_CALLBACK(+[](GtkWidget*, GdkEvent* event, gpointer data) -> gboolean {
                         auto* win = static_cast<Window*>(data);
                         auto* c = reinterpret_cast<GdkEventConfigure*>(event);
                         if (c->width != win->last_width || c->height != win->last_height) {
                             win->last_width = c->width;
                             win->last_height = c->height;
                             nlohmann::json size = nlohmann::json::object();
                             size["width"] = c->width;
                             size["height"] = c->height;
                             win->shell->app_.core()->events().emit(kResizedEvent, size, win->label);
                         }
                         return FALSE;
                     }),
                     w.get());
    g_signal_connect(w->window, "window-state-event",
                     G_CALLBACK(+[](GtkWidget*, GdkEventWindowState* event, gpointer data) -> gboolean {
                         auto* win = static_cast<Window*>(data);
                         if (event->changed_mask & (GDK_WINDOW_STATE_MAXIMIZED | GDK_WINDOW_STATE_ICONIFIED))
                             win->shell->app_.core()->events().emit(kResizedEvent, nullptr, win->label);
                         return FALSE;
                     }),
                     w.get());

    Window* raw = w.get();
    windows_.emplace(def.label, std::move(w));
    if (def.visible) {
        gtk_widget_show(GTK_WIDGET(raw->window));
        if (def.focus) gtk_window_present(raw->window);
    } else {
        // Realised but not mapped: the page loads and runs while the window stays hidden.
        gtk_widget_realize(GTK_WIDGET(raw->window));
    }
    return {};
}

void GtkShell::load_hidden_pages() {
    hidden_pages_loaded_ = true;
    for (auto& [label, w] : windows_) {
        if (w->hidden_page.empty() || w->destroying) continue;
        w->hidden_page.clear();
        load_page(*w);
    }
}

GtkShell::Window* GtkShell::find(const std::string& label) {
    auto it = windows_.find(label);
    return it == windows_.end() || it->second->destroying ? nullptr : it->second.get();
}

void GtkShell::with_window(const std::string& label, std::function<void(Window&)> fn) {
    auto self = shared_from_this();
    on_main_thread([self, label, fn = std::move(fn)] {
        if (Window* w = self->find(label)) fn(*w);
    });
}

GtkBox* GtkShell::content_box(const std::string& label) {
    Window* w = find(label);
    return w ? w->box : nullptr;
}

GtkWindow* GtkShell::gtk_window(const std::string& label) {
    Window* w = find(label);
    return w ? w->window : nullptr;
}

WebKitWebView* GtkShell::web_view(const std::string& label) {
    Window* w = find(label);
    return w ? w->view : nullptr;
}

std::string GtkShell::focused_label() {
    for (auto& [label, w] : windows_) {
        if (!w->destroying && gtk_window_is_active(w->window)) return label;
    }
    return {};
}

void GtkShell::run_loop() { gtk_main(); }

void GtkShell::quit_loop() {
    on_main_thread([] {
        if (gtk_main_level() > 0) gtk_main_quit();
    });
}

void GtkShell::deliver_event(const std::string& label, const std::string& record_json, std::function<void(bool)> done) {
    auto self = shared_from_this();
    on_main_thread([self, label, record_json, done = std::move(done)]() mutable {
        Window* w = self->find(label);
        if (!w || w->web_process_dead) {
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

bool GtkShell::begin_close(Window& w) {
    if (w.destroying) return true;
    auto& events = app_.core()->events();
    if (w.web_process_dead || !events.has_listener(w.label, kCloseRequestedEvent)) return true;
    if (w.close_in_flight) {
        // The page may ask to close again before its answer to the first request has come back (it handles
        // the request and closes at once): that request is taken up as soon as the answer is in.
        w.close_again = true;
        return false;
    }
    w.close_in_flight = true;
    w.close_pending = true;
    std::string label = w.label;
    auto self = shared_from_this();
    // A page that does not take the request in time (hung, or gone) must not keep the window open.
    w.close_watchdog = g_timeout_add(kCloseAckTimeoutMs, +[](gpointer data) -> gboolean {
        auto* win = static_cast<Window*>(data);
        win->close_watchdog = 0;
        if (win->close_in_flight) win->shell->destroy(win->label);
        return G_SOURCE_REMOVE;
    }, &w);
    events.emit_to_with_ack(label, kCloseRequestedEvent, nullptr, [self, label](bool delivered) {
        Window* win = self->find(label);
        if (!win) return;
        if (win->close_watchdog) {
            g_source_remove(win->close_watchdog);
            win->close_watchdog = 0;
        }
        win->close_in_flight = false;
        if (!delivered) {
            self->destroy(label);
        } else if (win->close_again) {
            win->close_again = false;
            if (self->begin_close(*win)) self->destroy(label);
        }
    });
    return false;
}

void GtkShell::window_gone(const std::string& gone) {
    // The label lives in the record about to be erased.
    const std::string label = gone;
    auto it = windows_.find(label);
    if (it == windows_.end()) return;
    Window* w = it->second.get();
    if (w->close_watchdog) g_source_remove(w->close_watchdog);
    for (guint source : {w->ready_deadline, w->retry_timer, w->end_timer, w->unresponsive_grace, w->lost_check})
        if (source) g_source_remove(source);
    w->load_queued = false;
    release_load_gate(label);
    end_hold(*w);
    if (w->death_message) gtk_widget_destroy(w->death_message);
    // The web view may outlive this record for a moment; it must not call back into it.
    g_signal_handlers_disconnect_by_data(w->view, w);
    g_signal_handlers_disconnect_by_data(webkit_web_view_get_user_content_manager(w->view), w);
    g_signal_handlers_disconnect_by_data(w->window, w);
    windows_.erase(it);
    if (app_) {
        app_.core()->events().forget_window(label);
        app_.core()->notify_window_destroyed(label);
    }
    if (on_destroyed_) on_destroyed_(label);
    if (windows_.empty()) quit_loop();
}

bool GtkShell::exists(const std::string& label) { return find(label) != nullptr; }

void GtkShell::show(const std::string& label) {
    with_window(label, [](Window& w) { gtk_widget_show(GTK_WIDGET(w.window)); });
}

void GtkShell::hide(const std::string& label) {
    with_window(label, [](Window& w) { gtk_widget_hide(GTK_WIDGET(w.window)); });
}

void GtkShell::focus(const std::string& label) {
    with_window(label, [](Window& w) { gtk_window_present(w.window); });
}

void GtkShell::request_close(const std::string& label) {
    auto self = shared_from_this();
    with_window(label, [self](Window& w) {
        if (self->begin_close(w)) self->destroy(w.label);
    });
}

void GtkShell::destroy(const std::string& label) {
    with_window(label, [](Window& w) {
        w.destroying = true;
        gtk_widget_destroy(GTK_WIDGET(w.window));
    });
}

bool GtkShell::hold_close(const std::string& label) {
    Window* w = find(label);
    if (!w || !w->close_pending) return false;
    if (w->close_held) return true;
    if (w->web_process_dead) {
        destroy(w->label);
        return true;
    }
    w->close_held = true;
    w->probe_pending = false;
    w->last_answer_us = g_get_monotonic_time();
    // The record may be gone once probe_held has answered no; it has let go of the source itself then.
    w->hold_probe = g_timeout_add(hold_probe_ms_, +[](gpointer data) -> gboolean {
        auto* win = static_cast<Window*>(data);
        return win->shell->probe_held(*win) ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
    }, w);
    return true;
}

void GtkShell::release_close(const std::string& label) {
    with_window(label, [this](Window& w) {
        end_hold(w);
        w.close_pending = false;
    });
}

namespace {

PageFault termination_fault(WebKitWebProcessTerminationReason reason) {
    switch (reason) {
    case WEBKIT_WEB_PROCESS_CRASHED: return PageFault::Crashed;
    case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT: return PageFault::MemoryLimit;
    case WEBKIT_WEB_PROCESS_TERMINATED_BY_API: return PageFault::None;
    default: return PageFault::Killed;
    }
}

// Whether a child of this process has ended and not yet been reaped. A web process is started anew only
// once the one that died is gone: WebKit's process launcher ends the whole program when a process it is
// starting dies within moments, and a restart beside a dying one is where that is met.
bool has_exiting_child() {
    std::error_code ec;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", ec)) {
        std::ifstream children(task.path() / "children");
        long pid = 0;
        while (children >> pid) {
            std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
            std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
            auto close = text.rfind(')');
            if (close != std::string::npos && close + 2 < text.size()) {
                char state = text[close + 2];
                if (state == 'Z' || state == 'X') return true;
            }
        }
    }
    return false;
}

// How long a process the shell ended may take to be reported gone before the page is loaded anyway.
constexpr guint kEndGraceMs = 3000;
// How often the retry looks again whether the dead process is gone, and for how long at most.
constexpr guint kGonePollMs = 50;
constexpr int kGonePolls = 100;

} // namespace

void GtkShell::page_ready(const std::string& label) {
    auto self = shared_from_this();
    with_window(label, [self](Window& w) { self->page_event(w, PageEvent::ReportedReady); });
}

void GtkShell::load_page(Window& w) {
    request_load(w);
    // Watched from the request on: a web process that never comes up never reports the load started.
    page_event(w, PageEvent::LoadStarted);
}

namespace {

// How long a page between its request and its end keeps the others waiting: one that never ends (a web
// process that does not come up) must not keep another window's page from loading.
constexpr guint kLoadGateMs = 10000;

} // namespace

void GtkShell::request_load(Window& w) {
    if (!load_gate_.empty() && load_gate_ != w.label && find(load_gate_)) {
        if (!w.load_queued) queued_loads_.push_back(w.label);
        w.load_queued = true;
        // Another window's slow load is no fault of this page: its time starts when it is asked for.
        if (w.ready_deadline) {
            g_source_remove(w.ready_deadline);
            w.ready_deadline = 0;
            w.deadline_waits = true;
        }
        return;
    }
    load_gate_ = w.label;
    if (load_gate_timer_) g_source_remove(load_gate_timer_);
    load_gate_timer_ = g_timeout_add(kLoadGateMs, +[](gpointer data) -> gboolean {
        auto* self = static_cast<GtkShell*>(data);
        self->load_gate_timer_ = 0;
        self->release_load_gate(self->load_gate_);
        return G_SOURCE_REMOVE;
    }, this);
    w.load_queued = false;
    w.load_finished = false;
    if (w.deadline_waits) {
        w.deadline_waits = false;
        arm_ready_deadline(w);
    }
    webkit_web_view_load_uri(w.view, w.page_url.c_str());
}

void GtkShell::release_load_gate(const std::string& label) {
    if (label.empty() || label != load_gate_) return;
    load_gate_.clear();
    if (load_gate_timer_) g_source_remove(load_gate_timer_);
    load_gate_timer_ = 0;
    while (!queued_loads_.empty()) {
        Window* next = find(queued_loads_.front());
        queued_loads_.pop_front();
        if (next && next->load_queued) return request_load(*next);
    }
}

void GtkShell::page_event(Window& w, PageEvent event, PageFault fault) {
    if (w.destroying) return;
    auto step = w.recovery->on(event, std::chrono::steady_clock::now(), fault);
    apply(w, step);
}

void GtkShell::apply(Window& w, const PageTransition& t) {
    if (!t.log.empty())
        std::fprintf(stderr, "The page of window %s: %s (%s -> %s)\n", w.label.c_str(), t.log.c_str(),
                     to_string(t.from), to_string(t.to));
    const auto& e = t.effects;
    if ((e.cancel_deadline || e.arm_ready_deadline) && w.ready_deadline) {
        g_source_remove(w.ready_deadline);
        w.ready_deadline = 0;
    }
    if (e.cancel_deadline || e.arm_ready_deadline) w.deadline_waits = false;
    if (e.arm_ready_deadline) {
        w.deadline_extensions = 0;
        arm_ready_deadline(w);
    }
    if (e.show_restarting) gtk_widget_show(w.restarting_word);
    if (e.hide_restarting) gtk_widget_hide(w.restarting_word);
    if (e.end_process) {
        webkit_web_view_terminate_web_process(w.view);
        // A process that never came up may never be reported ended: the page is loaded anyway after a while.
        if (w.end_timer) g_source_remove(w.end_timer);
        w.end_timer = g_timeout_add(kEndGraceMs, +[](gpointer data) -> gboolean {
            auto* win = static_cast<Window*>(data);
            win->end_timer = 0;
            if (win->recovery->state() == PageState::Ending) {
                std::fprintf(stderr, "The page of window %s: its web process was not reported ended; going on\n",
                             win->label.c_str());
                win->shell->page_event(*win, PageEvent::ProcessEnded);
            }
            return G_SOURCE_REMOVE;
        }, &w);
    }
    if (e.schedule_retry) retry_when_gone(w.label, static_cast<guint>(e.retry_delay.count()));
    if (e.load) request_load(w);
    if (e.tell_restarted) show_restarted_message(w);
    if (e.tell_gave_up) show_gave_up_message(w);
}

void GtkShell::set_page_policy(const PagePolicy& policy) {
    page_policy_ = policy;
    for (auto& [label, w] : windows_) w->recovery->set_policy(policy);
}

void GtkShell::arm_ready_deadline(Window& w) {
    if (w.load_queued) {
        w.deadline_waits = true;
        return;
    }
    auto ms = static_cast<guint>(w.recovery->policy().ready_deadline.count());
    w.ready_deadline = g_timeout_add(ms, +[](gpointer data) -> gboolean {
        auto* win = static_cast<Window*>(data);
        win->ready_deadline = 0;
        win->shell->probe_slow_page(*win);
        return G_SOURCE_REMOVE;
    }, &w);
}

namespace {

struct SlowProbe {
    std::weak_ptr<GtkShell> shell;
    std::string label;
    bool settled = false;
};

} // namespace

void GtkShell::probe_slow_page(Window& w) {
    // Our own page, its scripts still running: it answers. A hung process or a page that never came does not
    // (or answers from another document).
    auto probe = std::make_shared<SlowProbe>(SlowProbe{shared_from_this(), w.label});
    auto settle = [](const std::shared_ptr<SlowProbe>& p, bool at_work) {
        if (p->settled) return;
        p->settled = true;
        auto shell = p->shell.lock();
        Window* win = shell ? shell->find(p->label) : nullptr;
        if (!win || win->recovery->state() != PageState::Loading) return;
        if (at_work && ++win->deadline_extensions <= win->recovery->policy().extensions_at_work) {
            std::fprintf(stderr, "The page of window %s has not reported ready but is at work; it gets more time\n",
                         p->label.c_str());
            shell->arm_ready_deadline(*win);
            return;
        }
        shell->page_event(*win, PageEvent::ReadyDeadline);
    };
    auto* timer_ref = new std::shared_ptr<SlowProbe>(probe);
    g_timeout_add_full(
        G_PRIORITY_DEFAULT, static_cast<guint>(w.recovery->policy().at_work_answer.count()),
        +[](gpointer data) -> gboolean {
            auto& p = *static_cast<std::shared_ptr<SlowProbe>*>(data);
            if (!p->settled) {
                p->settled = true;
                auto shell = p->shell.lock();
                Window* win = shell ? shell->find(p->label) : nullptr;
                if (win && win->recovery->state() == PageState::Loading) shell->page_event(*win, PageEvent::ReadyDeadline);
            }
            return G_SOURCE_REMOVE;
        },
        timer_ref, +[](gpointer data) { delete static_cast<std::shared_ptr<SlowProbe>*>(data); });
    auto* call_ref = new std::pair<std::shared_ptr<SlowProbe>, decltype(settle)>(probe, settle);
    webkit_web_view_call_async_javascript_function(
        w.view, "return window.location.origin === 'app://localhost' && !!window.__QUORIX_WINDOW__;", -1, nullptr,
        nullptr, nullptr, nullptr,
        +[](GObject* source, GAsyncResult* result, gpointer data) {
            std::unique_ptr<std::pair<std::shared_ptr<SlowProbe>, decltype(settle)>> ref(
                static_cast<std::pair<std::shared_ptr<SlowProbe>, decltype(settle)>*>(data));
            GError* error = nullptr;
            JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
            bool ours = value && jsc_value_is_boolean(value) && jsc_value_to_boolean(value);
            if (value) g_object_unref(value);
            if (error) g_error_free(error);
            ref->second(ref->first, ours);
        },
        call_ref);
}

void GtkShell::retry_when_gone(const std::string& label, guint delay_ms) {
    Window* w = find(label);
    if (!w) return;
    if (w->retry_timer) g_source_remove(w->retry_timer);
    struct Wait {
        std::weak_ptr<GtkShell> shell;
        std::string label;
        int polls = 0;
    };
    auto* wait = new Wait{shared_from_this(), label};
    // The first tick comes after the delay; later ticks only look again whether the dead process is gone.
    w->retry_timer = g_timeout_add_full(
        G_PRIORITY_DEFAULT, delay_ms,
        +[](gpointer data) -> gboolean {
            auto* wait = static_cast<Wait*>(data);
            auto shell = wait->shell.lock();
            Window* win = shell ? shell->find(wait->label) : nullptr;
            if (!win) return G_SOURCE_REMOVE;
            if (has_exiting_child() && ++wait->polls < kGonePolls) {
                win->retry_timer = g_timeout_add_full(G_PRIORITY_DEFAULT, kGonePollMs,
                                                      +[](gpointer d) -> gboolean {
                                                          auto* again = static_cast<Wait*>(d);
                                                          auto s = again->shell.lock();
                                                          Window* target = s ? s->find(again->label) : nullptr;
                                                          if (!target) return G_SOURCE_REMOVE;
                                                          if (has_exiting_child() && ++again->polls < kGonePolls)
                                                              return G_SOURCE_CONTINUE;
                                                          target->retry_timer = 0;
                                                          s->page_event(*target, PageEvent::RetryDue);
                                                          return G_SOURCE_REMOVE;
                                                      },
                                                      new Wait(*wait), +[](gpointer d) { delete static_cast<Wait*>(d); });
                return G_SOURCE_REMOVE;
            }
            win->retry_timer = 0;
            shell->page_event(*win, PageEvent::RetryDue);
            return G_SOURCE_REMOVE;
        },
        wait, +[](gpointer d) { delete static_cast<Wait*>(d); });
}

void GtkShell::page_died(Window& w, WebKitWebProcessTerminationReason reason) {
    w.web_process_dead = true;
    w.load_finished = true;
    release_load_gate(w.label);
    app_.core()->events().forget_window(w.label);
    const PageFault fault = termination_fault(reason);
    auto self = shared_from_this();
    // The user asked to close, and nobody is left to ask: the request stands. Not from inside the view's
    // own signal, though.
    if (w.close_held) {
        std::fprintf(stderr, "The page of window %s stopped while it asked to close: %s\n", w.label.c_str(),
                     fault_cause(fault));
        post_to_main([self, label = w.label] { self->destroy(label); });
        return;
    }
    if (w.end_timer) {
        g_source_remove(w.end_timer);
        w.end_timer = 0;
    }
    // Not from inside the view's own signal: a load started there would meet the process being torn down.
    post_to_main([self, label = w.label, fault] {
        if (Window* win = self->find(label)) self->page_event(*win, PageEvent::ProcessEnded, fault);
    });
}

namespace {

// One message at a time over a window; the window keeps it until the user answers or the window goes.
GtkWidget* window_message(GtkWindow* parent, const std::string& title, const char* headline, const std::string& text) {
    GtkWidget* dialog = gtk_message_dialog_new(parent, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR, GTK_BUTTONS_NONE, "%s", headline);
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", text.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), title.c_str());
    return dialog;
}

constexpr gint kTryAgain = 1;

} // namespace

void GtkShell::show_restarted_message(Window& w) {
    if (w.death_message) return;
    // Without a word the user would not know that the changes on screen a moment ago are gone.
    GtkWidget* dialog = window_message(
        w.window, product_name_, "The editor stopped",
        std::string("The editor stopped working and has been started again (") + fault_cause(w.recovery->last_fault()) +
            "). Changes that were not saved could not be kept.");
    gtk_dialog_add_button(GTK_DIALOG(dialog), "OK", GTK_RESPONSE_OK);
    w.death_message = dialog;
    g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkDialog* d, gint, gpointer) { gtk_widget_destroy(GTK_WIDGET(d)); }),
                     nullptr);
    g_signal_connect(dialog, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer data) {
                         static_cast<Window*>(data)->death_message = nullptr;
                     }),
                     &w);
    gtk_widget_show(dialog);
}

void GtkShell::show_gave_up_message(Window& w) {
    if (w.death_message) gtk_widget_destroy(w.death_message);
    GtkWidget* dialog = window_message(
        w.window, product_name_, "The editor cannot run",
        "The editor failed " + std::to_string(w.recovery->recent_failures()) + " times in a short time (" +
            fault_cause(w.recovery->last_fault()) +
            "), so it is not started again. Changes that were not saved could not be kept. Try again, or close the "
            "window and start the program again.");
    gtk_dialog_add_button(GTK_DIALOG(dialog), "Close", GTK_RESPONSE_CLOSE);
    gtk_dialog_add_button(GTK_DIALOG(dialog), "Try Again", kTryAgain);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), kTryAgain);
    w.death_message = dialog;
    g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkDialog* d, gint response, gpointer data) {
                         auto* win = static_cast<Window*>(data);
                         gtk_widget_destroy(GTK_WIDGET(d));
                         if (response == kTryAgain) win->shell->page_event(*win, PageEvent::RetryRequested);
                     }),
                     &w);
    g_signal_connect(dialog, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer data) {
                         static_cast<Window*>(data)->death_message = nullptr;
                     }),
                     &w);
    gtk_widget_show(dialog);
}

void GtkShell::end_hold(Window& w) {
    w.close_held = false;
    w.probe_pending = false;
    if (w.hold_probe) g_source_remove(w.hold_probe);
    w.hold_probe = 0;
}

bool GtkShell::probe_held(Window& w) {
    if (!w.close_held || w.destroying) {
        w.hold_probe = 0;
        return false;
    }
    gint64 silent_ms = (g_get_monotonic_time() - w.last_answer_us) / 1000;
    if (w.web_process_dead || silent_ms > static_cast<gint64>(hold_silent_limit_ms_)) {
        // A page that no longer answers cannot show the question it holds the close for.
        std::fprintf(stderr, "The page of window %s stopped answering while it asked to close; closing it\n",
                     w.label.c_str());
        w.close_held = false;
        w.hold_probe = 0;
        destroy(w.label);
        return false;
    }
    if (w.probe_pending) return true;
    w.probe_pending = true;
    // Any script answers only when the page's event loop is free: an answer is a sign of life.
    auto* probe = new std::pair<std::shared_ptr<GtkShell>, std::string>(shared_from_this(), w.label);
    webkit_web_view_call_async_javascript_function(
        w.view, "return true;", -1, nullptr, nullptr, nullptr, nullptr,
        +[](GObject* source, GAsyncResult* result, gpointer data) {
            std::unique_ptr<std::pair<std::shared_ptr<GtkShell>, std::string>> probe(
                static_cast<std::pair<std::shared_ptr<GtkShell>, std::string>*>(data));
            GError* error = nullptr;
            JSCValue* value =
                webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
            bool answered = value != nullptr;
            if (value) g_object_unref(value);
            if (error) g_error_free(error);
            Window* win = probe->first->find(probe->second);
            if (!win || !win->close_held) return;
            win->probe_pending = false;
            if (answered) win->last_answer_us = g_get_monotonic_time();
        },
        probe);
    return true;
}

void GtkShell::minimize(const std::string& label) {
    with_window(label, [](Window& w) { gtk_window_iconify(w.window); });
}

void GtkShell::maximize(const std::string& label) {
    with_window(label, [](Window& w) { gtk_window_maximize(w.window); });
}

void GtkShell::unmaximize(const std::string& label) {
    with_window(label, [](Window& w) { gtk_window_unmaximize(w.window); });
}

void GtkShell::toggle_maximize(const std::string& label) {
    with_window(label, [](Window& w) {
        if (gtk_window_is_maximized(w.window))
            gtk_window_unmaximize(w.window);
        else
            gtk_window_maximize(w.window);
    });
}

bool GtkShell::is_maximized(const std::string& label) {
    Window* w = find(label);
    return w && gtk_window_is_maximized(w->window);
}

bool GtkShell::is_visible(const std::string& label) {
    Window* w = find(label);
    return w && gtk_widget_get_visible(GTK_WIDGET(w->window));
}

} // namespace quorix_lib::framework
