// The peer of bench/startup_bench.mjs: the least a WebKitGTK program does to run a page script and to answer
// it, on the same machine and engine as the application. One hidden window whose web view loads a tiny page
// from a custom scheme; the page posts "ready" at once, then times 1,000 round trips of an empty command
// through a script-message handler with reply (the transport the application uses), and posts the median.
//
//   quorix_webview_peer      prints: "ready S" (seconds from process start) and "round_trip_ms M", then exits
//
// Seconds from process start use the kernel's record of when the process began, as the benchmark does.
// Started by WebKitWebDriver (as the benchmark starts it, the same way as the application), it allows
// automation as the application does, leaves its figures in the page (window.__peer) and runs until the
// session ends.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

double boot_seconds() {
    timespec ts{};
    clock_gettime(CLOCK_BOOTTIME, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// The process's start, in seconds of the boot-time clock (field 22 of /proc/self/stat, in clock ticks).
double process_start_seconds() {
    std::ifstream in("/proc/self/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string field;
    for (int i = 3; i <= 22 && fields >> field; ++i) {
    }
    return std::strtod(field.c_str(), nullptr) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

const char* kPage = R"(<!doctype html><html><body><script>
const ipc = window.webkit.messageHandlers.ipc;
window.__peer = { ready: performance.now(), trip: null };
ipc.postMessage({ cmd: 'ready' }).then(async () => {
  // The page's clock is coarse (a millisecond), so 1,000 calls are timed in 20 batches of 50.
  const t = [];
  for (let b = 0; b < 20; b++) {
    const a = performance.now();
    for (let i = 0; i < 50; i++) await ipc.postMessage({ cmd: 'get_platform_info', args: {} });
    t.push((performance.now() - a) / 50);
  }
  t.sort((x, y) => x - y);
  window.__peer.trip = (t[9] + t[10]) / 2;
  await ipc.postMessage({ cmd: 'result', args: { median: window.__peer.trip } });
});
</script></body></html>)";

double g_start = 0;
bool g_automated = false;
WebKitWebView* g_view = nullptr;

void serve(WebKitURISchemeRequest* request, gpointer) {
    GInputStream* stream = g_memory_input_stream_new_from_data(kPage, static_cast<gssize>(std::strlen(kPage)), nullptr);
    webkit_uri_scheme_request_finish(request, stream, static_cast<gint64>(std::strlen(kPage)), "text/html");
    g_object_unref(stream);
}

gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer) {
    JSCValue* cmd = jsc_value_object_get_property(value, "cmd");
    char* name = jsc_value_to_string(cmd);
    if (std::strcmp(name, "ready") == 0) {
        std::printf("ready %.3f\n", boot_seconds() - g_start);
    } else if (std::strcmp(name, "result") == 0) {
        JSCValue* args = jsc_value_object_get_property(value, "args");
        JSCValue* median = jsc_value_object_get_property(args, "median");
        std::printf("round_trip_ms %.4f\n", jsc_value_to_double(median));
        std::fflush(stdout);
        g_object_unref(median);
        g_object_unref(args);
        if (!g_automated) gtk_main_quit();
    }
    // The same answer the application gives get_platform_info: one JSON text made into a value.
    JSCValue* answer = jsc_value_new_from_json(jsc_value_get_context(value), "\"linux\"");
    webkit_script_message_reply_return_value(reply, answer);
    g_object_unref(answer);
    g_free(name);
    g_object_unref(cmd);
    return TRUE;
}

} // namespace

int main() {
    g_start = process_start_seconds();
    gtk_init(nullptr, nullptr);
    // Stored data in a folder of its own, as the application keeps it (the benchmark gives it a fresh home).
    const char* data_home = g_get_user_data_dir();
    char* data_dir = g_build_filename(data_home, "quorix-peer", "webdata", nullptr);
    char* cache_dir = g_build_filename(g_get_user_cache_dir(), "quorix-peer", nullptr);
    WebKitWebsiteDataManager* data =
        webkit_website_data_manager_new("base-data-directory", data_dir, "base-cache-directory", cache_dir, nullptr);
    g_free(data_dir);
    g_free(cache_dir);
    WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data);
    g_object_unref(data);
    webkit_web_context_register_uri_scheme(context, "peer", serve, nullptr, nullptr);
    // As the application: automation only when WebKitWebDriver started the process.
    g_automated = std::getenv("WEBKIT_INSPECTOR_SERVER") != nullptr;
    if (g_automated) {
        webkit_web_context_set_automation_allowed(context, TRUE);
        g_signal_connect(context, "automation-started",
                         G_CALLBACK(+[](WebKitWebContext*, WebKitAutomationSession* session, gpointer) {
                             g_signal_connect(session, "create-web-view",
                                              G_CALLBACK(+[](WebKitAutomationSession*, gpointer) { return g_view; }),
                                              nullptr);
                         }),
                         nullptr);
    }
    WebKitUserContentManager* ucm = webkit_user_content_manager_new();
    g_signal_connect(ucm, "script-message-with-reply-received::ipc", G_CALLBACK(on_message), nullptr);
    webkit_user_content_manager_register_script_message_handler_with_reply(ucm, "ipc", nullptr);
    auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", ucm,
                                              "is-controlled-by-automation", g_automated, nullptr));
    g_view = view;
    // WebDriver ends its session by closing the view.
    g_signal_connect(view, "close", G_CALLBACK(+[](WebKitWebView*, gpointer) { gtk_main_quit(); }), nullptr);
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 1200, 800);
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    webkit_web_view_load_uri(view, "peer://localhost/index.html");
    // Realised but not mapped, as the application's main window loads.
    gtk_widget_show(GTK_WIDGET(view));
    gtk_widget_realize(window);
    if (!g_automated)
        g_timeout_add_seconds(
            60,
            +[](gpointer) -> gboolean {
                std::fprintf(stderr, "the peer page did not finish\n");
                std::exit(1);
            },
            nullptr);
    gtk_main();
    return 0;
}
