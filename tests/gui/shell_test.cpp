// The real windows, web views, scheme and bridge under an X server: pages call, native answers.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "framework/app.h"
#include "framework/app_core.h"
#include "framework/core_plugins.h"
#include "framework/gtk_shell.h"
#include "shell/context.h"
#include "shell/dispatcher.h"
#include "shell/menu.h"
#include "shell/menu_model.h"
#include "shell/splash.h"

using namespace quorix_lib;
using framework::GtkShell;

namespace {

// Runs `body` as an async function in the page and hands its result (as JSON text) to `done`.
void eval_in_page(WebKitWebView* view, const std::string& body, std::function<void(std::string)> done) {
    auto* cb = new std::function<void(std::string)>(std::move(done));
    webkit_web_view_call_async_javascript_function(
        view, body.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
        +[](GObject* source, GAsyncResult* result, gpointer data) {
            std::unique_ptr<std::function<void(std::string)>> fn(static_cast<std::function<void(std::string)>*>(data));
            GError* error = nullptr;
            JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
            std::string text;
            if (value) {
                char* json = jsc_value_to_json(value, 0);
                text = json ? json : "undefined";
                g_free(json);
                g_object_unref(value);
            } else {
                text = std::string("error: ") + (error ? error->message : "?");
                g_clear_error(&error);
            }
            (*fn)(text);
        },
        cb);
}

void after(guint ms, std::function<void()> fn) {
    auto* f = new std::function<void()>(std::move(fn));
    g_timeout_add_full(G_PRIORITY_DEFAULT, ms, +[](gpointer d) -> gboolean {
        (*static_cast<std::function<void()>*>(d))();
        return G_SOURCE_REMOVE;
    }, f, +[](gpointer d) { delete static_cast<std::function<void()>*>(d); });
}

// Waits until every page has loaded (its scripts have run by then), then runs the script of checks.
void when_loaded(std::shared_ptr<GtkShell> shell, std::function<void()> next) {
    bool ready = true;
    for (const char* label : {"main", "splashscreen", "extra", "hang", "held", "held-dead", "unheld"}) {
        auto* view = shell->web_view(label);
        ready = ready && view && !webkit_web_view_is_loading(view);
    }
    if (ready) return next();
    after(50, [shell, next] { when_loaded(shell, next); });
}

// The menu bar as GTK shows it: submenu titles, item titles and their accelerator keys.
std::string describe_menu_bar(GtkBox* box) {
    std::string out;
    GList* children = gtk_container_get_children(GTK_CONTAINER(box));
    for (GList* c = children; c; c = c->next) {
        if (!GTK_IS_MENU_BAR(c->data)) continue;
        GList* tops = gtk_container_get_children(GTK_CONTAINER(c->data));
        for (GList* t = tops; t; t = t->next) {
            out += std::string("[") + gtk_menu_item_get_label(GTK_MENU_ITEM(t->data)) + "]";
            GtkWidget* sub = gtk_menu_item_get_submenu(GTK_MENU_ITEM(t->data));
            GList* items = gtk_container_get_children(GTK_CONTAINER(sub));
            for (GList* i = items; i; i = i->next) {
                if (GTK_IS_SEPARATOR_MENU_ITEM(i->data)) {
                    out += " -";
                    continue;
                }
                guint key = 0;
                GdkModifierType mods{};
                GList* closures = gtk_widget_list_accel_closures(GTK_WIDGET(i->data));
                for (GList* k = closures; k && !key; k = k->next) {
                    auto* closure = static_cast<GClosure*>(k->data);
                    GtkAccelGroup* group = gtk_accel_group_from_accel_closure(closure);
                    GtkAccelKey* found = gtk_accel_group_find(
                        group, +[](GtkAccelKey*, GClosure* c, gpointer data) -> gboolean { return c == data; },
                        closure);
                    if (found) {
                        key = found->accel_key;
                        mods = found->accel_mods;
                    }
                }
                g_list_free(closures);
                gchar* accel = key ? gtk_accelerator_name(key, mods) : g_strdup("");
                out += std::string(" ") + gtk_widget_get_name(GTK_WIDGET(i->data)) + "=" +
                       gtk_menu_item_get_label(GTK_MENU_ITEM(i->data)) + (key ? std::string("@") + accel : "");
                g_free(accel);
            }
            g_list_free(items);
        }
        g_list_free(tops);
    }
    g_list_free(children);
    return out;
}

// How long a page that holds a close may stay silent before its window is closed, in this test. Shorter than the
// application's own limit, but long enough that a page on a busy two-core machine, which can be slow to answer
// for a second or two while it starts, is not taken for a hung one.
constexpr guint kSilentLimitMs = 5000;

constexpr const char* kCall = "return await window.webkit.messageHandlers.ipc.postMessage(message).then("
                              "(v) => ({ok: true, v}), (e) => ({ok: false, e: e.message}));";

std::string call_body(const std::string& message_json) {
    return "const message = " + message_json + "; " + kCall;
}

TEST(Shell, PagesReachTheBridgeAndTheWindowsObeyIt) {
    auto home = std::filesystem::temp_directory_path() / ("quorix-gui-" + std::to_string(getpid()));
    std::filesystem::create_directories(home);
    setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    setenv("XDG_CACHE_HOME", (home / "cache").c_str(), 1);
    setenv("HOME", home.c_str(), 1);

    std::map<std::string, std::string> seen;
    framework::AppBuilder builder;
    builder.plugin(framework::make_fs_plugin());
    builder.manage<SetupState>(std::make_shared<SetupState>(MonotonicClock::now()));
    builder.invoke_handler(dispatch_command);
    builder.setup([&seen](framework::AppHandle app) -> Result<void> {
        if (auto built = menu::build_app_menu(app); !built.ok()) return built;
        auto shell = app.core()->state().try_get<GtkShell>();
        seen["menu"] = describe_menu_bar(shell->content_box("main"));
        // Two more windows of our page, for the close of a dead page and of a hung one.
        framework::WindowDefinition extra;
        extra.label = "extra";
        extra.url = "index.html";
        extra.visible = false;
        seen["extra created"] = shell->create_window(extra).ok() ? "yes" : "no";
        framework::WindowDefinition hang = extra;
        hang.label = "hang";
        seen["hang created"] = shell->create_window(hang).ok() ? "yes" : "no";
        // Two windows whose pages hold a close request while they ask the user, and one whose page asks to
        // hold when no close was requested.
        for (const char* label : {"held", "held-dead", "unheld"}) {
            framework::WindowDefinition held = extra;
            held.label = label;
            seen[std::string(label) + " created"] = shell->create_window(held).ok() ? "yes" : "no";
        }
        shell->set_close_hold_timing(100, kSilentLimitMs);
        app.core()->on_window_destroyed([&seen](const std::string& label) {
            seen[label + " gone at"] = std::to_string(g_get_monotonic_time());
        });
        when_loaded(shell, [&seen, shell, app] {
            // A hold is taken only while a close request is pending: the request is sent to a page that takes
            // it and keeps the window (as the editor does while it asks), then the page holds it.
            auto request_then_hold = [&seen, shell, app](const std::string& label, std::function<void()> then) {
                eval_in_page(shell->web_view(label), "window.__QUORIX_EVENT__ = () => true; return 1;",
                             [&seen, shell, app, label, then](std::string) {
                                 app.core()->events().listen(label, "quorix://close-requested");
                                 shell->request_close(label);
                                 after(300, [&seen, shell, label, then] {
                                     seen[label + " hold"] = shell->hold_close(label) ? "taken" : "refused";
                                     then();
                                 });
                             });
            };
            // A held close keeps the window for as long as its page answers, well past the silence limit;
            // when the page then stops answering, the window closes after that limit. The page has just
            // answered when it starts to hang, so its silence is measured from there.
            request_then_hold("held", [&seen, shell] {
                after(kSilentLimitMs + 2000, [&seen, shell] {
                    seen["held past the silence limit"] = shell->exists("held") ? "open" : "gone";
                    eval_in_page(shell->web_view("held"), "return 1;", [&seen, shell](std::string) {
                        seen["held hangs at"] = std::to_string(g_get_monotonic_time());
                        eval_in_page(shell->web_view("held"),
                                     "const t = Date.now(); while (Date.now() - t < " +
                                         std::to_string(kSilentLimitMs + 10000) + ") {} return 1;",
                                     [](std::string) {});
                    });
                });
            });
            // A page that dies while it holds the close leaves nobody to ask: the window closes.
            request_then_hold("held-dead", [&seen, shell] {
                after(200, [&seen, shell] {
                    seen["held-dead killed at"] = std::to_string(g_get_monotonic_time());
                    webkit_web_view_terminate_web_process(shell->web_view("held-dead"));
                });
            });
            // Without a close request a hold is refused: a page that then stops answering for longer than
            // the silence limit keeps its window.
            seen["unheld hold"] = shell->hold_close("unheld") ? "taken" : "refused";
            eval_in_page(shell->web_view("unheld"),
                         "const t = Date.now(); while (Date.now() - t < " + std::to_string(kSilentLimitMs + 1500) +
                             ") {} return 1;",
                         [](std::string) {});
            after(kSilentLimitMs + 3000, [&seen, shell] {
                seen["unheld past the silence limit"] = shell->exists("unheld") ? "open" : "gone";
                shell->destroy("unheld");
            });
            auto* splash = shell->web_view("splashscreen");
            auto* main = shell->web_view("main");
            eval_in_page(splash, call_body(R"({cmd: "plugin:window|close"})"),
                         [&seen](std::string r) { seen["splash plugin"] = r; });
            eval_in_page(splash, call_body(R"({cmd: "set_complete", args: {task: "bogus"}})"),
                         [&seen](std::string r) { seen["splash own"] = r; });
            eval_in_page(main, "return window.__QUORIX_WINDOW__.label;", [&seen](std::string r) { seen["label"] = r; });
            // The main page may release a close request at any time, but hold one only while it is pending.
            eval_in_page(main,
                         "const hold = await window.webkit.messageHandlers.ipc.postMessage({cmd: 'plugin:window|hold_close'})"
                         ".then((v) => ({ok: true, v}), (e) => ({ok: false, e: e.message}));"
                         " const release = await window.webkit.messageHandlers.ipc.postMessage({cmd: 'plugin:window|release_close'});"
                         " return [hold, release];",
                         [&seen](std::string r) { seen["hold and release"] = r; });
            // A window whose page listens for close requests but whose web process has died closes at once.
            after(800, [&seen, shell, app] {
                webkit_web_view_terminate_web_process(shell->web_view("extra"));
                after(300, [&seen, shell, app] {
                    // Listening still, as far as the native side knows, but nobody is there to answer.
                    app.core()->events().listen("extra", "quorix://close-requested");
                    shell->request_close("extra");
                    after(100, [&seen, shell] { seen["extra after close"] = shell->exists("extra") ? "open" : "gone"; });
                });
            });
            eval_in_page(main, "location.href = 'https://example.org/'; return 1;", [](std::string) {});
            after(400, [&seen, shell, app, main] {
                seen["uri after navigation"] = webkit_web_view_get_uri(main);
                // The page takes the close request and keeps the window; then closes it itself.
                eval_in_page(main,
                             // The editor's own page listens for close requests too; only this listener counts.
                             "window.__closeRequests = 0;"
                             "window.__QUORIX_EVENT__ = (r) => { if (r.id === window.__myId) window.__closeRequests++;"
                             " return true; };"
                             "window.__myId = await window.webkit.messageHandlers.ipc.postMessage({cmd:"
                             " 'plugin:event|listen', args: {event: 'quorix://close-requested'}});"
                             + call_body(R"({cmd: "plugin:window|is_visible"})"),
                             [&seen, shell, app, main](std::string r) {
                                 seen["listen"] = r;
                                 shell->request_close("main");
                                 after(300, [&seen, shell, app, main] {
                                     seen["main after request"] = shell->exists("main") ? "open" : "gone";
                                     eval_in_page(main, "return window.__closeRequests;",
                                                  [&seen](std::string r) { seen["close requests"] = r; });
                                     // A page that asks to close again from inside its close-request
                                     // handler, before its answer has come back, is heard.
                                     eval_in_page(
                                         main,
                                         "window.__QUORIX_EVENT__ = (r) => { if (r.id !== window.__myId) return true; window.__n = (window.__n || 0) + 1;"
                                         " window.webkit.messageHandlers.ipc.postMessage({cmd: window.__n === 1 ?"
                                         " 'plugin:window|close' : 'plugin:window|destroy'}); return true; }; return 1;",
                                         [&seen, shell](std::string) {
                                             shell->request_close("main");
                                             after(1500, [&seen, shell] {
                                                 seen["main after close again"] = shell->exists("main") ? "open" : "gone";
                                             });
                                         });
                                     // A page that takes the event but hangs must not keep its window.
                                     auto* hang = shell->web_view("hang");
                                     eval_in_page(hang,
                                                  "window.__QUORIX_EVENT__ = () => { const t = Date.now();"
                                                  " while (Date.now() - t < 12000) {} return true; }; return 1;",
                                                  [&seen, shell, app](std::string) {
                                                      app.core()->events().listen("hang", "quorix://close-requested");
                                                      seen["hang armed at"] = std::to_string(g_get_monotonic_time());
                                                      shell->request_close("hang");
                                                      shell->destroy("splashscreen");
                                                  });
                                 });
                             });
            });
        });
        return {};
    });
    auto app = builder.build(build_app_context());
    ASSERT_TRUE(app.ok()) << app.error();
    gint64 started = g_get_monotonic_time();
    int status = app.value()->run();
    gint64 ended = g_get_monotonic_time();

    EXPECT_EQ(status, 0);
    EXPECT_EQ(seen["menu"],
              "[Label Designer] about=About Label Designer -"
              " hide=Hide Label Designer@<Primary>h hide_others=Hide Others@<Primary><Alt>h show_all=Show All -"
              " quit=Quit Label Designer@<Primary>q"
              "[Edit] undo=Undo@<Primary>z redo=Redo@<Primary><Shift>z - cut=Cut@<Primary>x copy=Copy@<Primary>c"
              " paste=Paste@<Primary>v - select_all=Select All@<Primary>a"
              "[Window] minimize=Minimize@<Primary>m zoom=Zoom"
              "[Help] user_manual=User Manual");
    // Values that cross from a page lose their members' order on the way, so they compare as JSON.
    auto as_json = [](const std::string& text) { return nlohmann::json::parse(text, nullptr, false); };
    EXPECT_EQ(as_json(seen["splash plugin"]), as_json(R"({"ok":false,"e":"Command plugin:window|close not allowed by ACL"})"));
    EXPECT_EQ(as_json(seen["splash own"]), as_json(R"({"ok":false,"e":"Invalid task: bogus"})"));
    EXPECT_EQ(seen["label"], R"("main")");
    EXPECT_EQ(seen["uri after navigation"], "app://localhost/index.html");
    EXPECT_EQ(seen["main after request"], "open");
    EXPECT_EQ(seen["close requests"], "1");
    EXPECT_EQ(seen["extra created"], "yes");
    EXPECT_EQ(seen["hang created"], "yes");
    EXPECT_EQ(seen["main after close again"], "gone");
    EXPECT_EQ(seen["extra after close"], "gone");
    auto seconds_between = [&seen](const char* from, const char* to) {
        if (seen[from].empty() || seen[to].empty()) return -1.0;
        return (std::stoll(seen[to]) - std::stoll(seen[from])) / 1e6;
    };
    // The hung page held its window for the watchdog's few seconds, not for its whole twelve.
    double hang_held = seconds_between("hang armed at", "hang gone at");
    EXPECT_GE(hang_held, 2.5);
    EXPECT_LT(hang_held, 11.0);
    EXPECT_EQ(as_json(seen["hold and release"]),
              as_json(R"([{"ok":false,"e":"no close request is pending for window main"},null])"));
    EXPECT_EQ(seen["held created"], "yes");
    EXPECT_EQ(seen["held hold"], "taken");
    EXPECT_EQ(seen["held-dead hold"], "taken");
    EXPECT_EQ(seen["unheld hold"], "refused");
    EXPECT_EQ(seen["unheld past the silence limit"], "open");
    EXPECT_EQ(seen["held past the silence limit"], "open");
    // Closed once silent for the limit (less the probe's interval), long before the page would answer again.
    double silent = seconds_between("held hangs at", "held gone at");
    EXPECT_GE(silent, (kSilentLimitMs - 500) / 1000.0);
    EXPECT_LT(silent, (kSilentLimitMs + 9000) / 1000.0);
    // A dead page's window closes when the page dies, before the silence limit could have closed it.
    double dead = seconds_between("held-dead killed at", "held-dead gone at");
    EXPECT_GE(dead, 0.0);
    EXPECT_LT(dead, (kSilentLimitMs - 1000) / 1000.0);
    (void)started;
    (void)ended;
    std::filesystem::remove_all(home);
}

} // namespace
