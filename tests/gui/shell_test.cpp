// The real windows, web views, scheme and bridge under an X server: pages call, native answers. Each case
// runs the application of its own, in a home of its own, and waits on what it checks.

#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "framework/app.h"
#include "framework/app_core.h"
#include "framework/core_plugins.h"
#include "framework/gtk_shell.h"
#include "framework/process_stats.h"
#include "messages.h"
#include "shell/context.h"
#include "shell/dispatcher.h"
#include "shell/menu.h"
#include "shell/menu_model.h"
#include "shell/recovery_store.h"
#include "shell/splash.h"
#include "wait.h"

using namespace quorix_lib;
using framework::GtkShell;
using gui_test::click_button;
using gui_test::message_over;
using gui_test::run_for;
using gui_test::seconds_between;
using gui_test::wait_until;

namespace {

// Runs `body` as an async function in the page and answers its result as JSON text ("error: ..." when the
// script failed); nothing when the page did not answer in time.
std::optional<std::string> eval_in_page(WebKitWebView* view, const std::string& body) {
    struct Answer {
        bool done = false;
        std::string text;
    };
    auto answer = std::make_shared<Answer>();
    webkit_web_view_call_async_javascript_function(
        view, body.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
        +[](GObject* source, GAsyncResult* result, gpointer data) {
            std::unique_ptr<std::shared_ptr<Answer>> answer(static_cast<std::shared_ptr<Answer>*>(data));
            GError* error = nullptr;
            JSCValue* value =
                webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
            if (value) {
                char* json = jsc_value_to_json(value, 0);
                (*answer)->text = json ? json : "undefined";
                g_free(json);
                g_object_unref(value);
            } else {
                (*answer)->text = std::string("error: ") + (error ? error->message : "?");
                g_clear_error(&error);
            }
            (*answer)->done = true;
        },
        new std::shared_ptr<Answer>(answer));
    if (!wait_until([answer] { return answer->done; })) return std::nullopt;
    return answer->text;
}

// Kills this process's web processes, as a crash would end them; answers how many there were.
int kill_web_processes() {
    int killed = 0;
    std::error_code ec;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", ec)) {
        std::ifstream children(task.path() / "children");
        long pid = 0;
        while (children >> pid) {
            std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
            std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
            auto stats = framework::parse_process_stat(text);
            if (stats && stats->name.starts_with("WebKitWebProces") && kill(static_cast<pid_t>(pid), SIGKILL) == 0)
                ++killed;
        }
    }
    return killed;
}

// Starts a script that keeps the page busy for `ms`, and does not wait for it.
void hang_page(WebKitWebView* view, guint ms) {
    webkit_web_view_call_async_javascript_function(
        view, ("const t = Date.now(); while (Date.now() - t < " + std::to_string(ms) + ") {} return 1;").c_str(), -1,
        nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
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

// How long a page that holds a close may stay silent before the user is asked whether to close anyway, in
// this test. Shorter than the application's own limit, but long enough that a page on a busy two-core machine,
// which can be slow to answer for a second or two while it starts, is not taken for a hung one.
constexpr guint kSilentLimitMs = 5000;
constexpr const char* kCloseAnyway = "The editor is not answering. Close anyway?";

constexpr const char* kCall = "return await window.webkit.messageHandlers.ipc.postMessage(message).then("
                              "(v) => ({ok: true, v}), (e) => ({ok: false, e: e.message}));";

std::string call_body(const std::string& message_json) { return "const message = " + message_json + "; " + kCall; }

// The address a navigation decision is about.
std::string navigation_uri(WebKitPolicyDecision* decision) {
    auto* action = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    return uri ? uri : "";
}

// Values that cross from a page lose their members' order on the way, so they compare as JSON.
nlohmann::json as_json(const std::optional<std::string>& text) {
    return text ? nlohmann::json::parse(*text, nullptr, false) : nlohmann::json("no answer");
}

// What a case has at hand while its application runs.
struct Running {
    std::shared_ptr<GtkShell> shell;
    framework::AppHandle app;
    // When each window was gone, from g_get_monotonic_time().
    std::map<std::string, gint64> gone_at;

    bool gone(const std::string& label) { return !shell->exists(label); }
    // Waits until the window is gone; answers when it went, or 0 when it stayed past the deadline.
    gint64 wait_gone(const std::string& label, gint64 limit_ms = gui_test::kDeadlineMs) {
        return wait_until([this, label] { return gone(label); }, limit_ms) ? gone_at[label] : 0;
    }
    // The page is taken for one that listens to close requests, the close is requested, and the window goes:
    // answers how many seconds that took, or -1 when the window stayed past the deadline.
    double seconds_to_close(const std::string& label) {
        app.core()->events().listen(label, "quorix://close-requested");
        gint64 asked = g_get_monotonic_time();
        shell->request_close(label);
        gint64 gone = wait_gone(label);
        return gone ? seconds_between(asked, gone) : -1;
    }
    // The page takes the close requests of its window and keeps the window (as the editor does while it asks
    // the user), the request is made, and the page has taken it.
    ::testing::AssertionResult request_close_taken(const std::string& label) {
        if (eval_in_page(shell->web_view(label),
                         "window.__QUORIX_EVENT__ = () => { window.__asked = true; return true; }; return 1;") != "1")
            return ::testing::AssertionFailure() << "the page of " << label << " did not take its handler";
        app.core()->events().listen(label, "quorix://close-requested");
        shell->request_close(label);
        if (!wait_until([this, label] {
                return gone(label) || eval_in_page(shell->web_view(label), "return window.__asked === true;") == "true";
            }))
            return ::testing::AssertionFailure() << "the page of " << label << " was never asked to close";
        if (gone(label)) return ::testing::AssertionFailure() << label << " closed before its page took the request";
        return ::testing::AssertionSuccess();
    }
};

// The windows a case runs with.
struct Windows {
    // The application's own, the editor's main window (with its menu bar) and the splash.
    bool app = true;
    // Hidden windows beside them, with a page of ours that does nothing by itself: what the cases check of
    // them is the shell's doing, and the editor's own start-up would only slow their answers on a busy machine.
    std::vector<std::string> extra;
};

class Shell : public ::testing::Test {
  protected:
    void SetUp() override {
        home_ =
            std::filesystem::temp_directory_path() / ("quorix-gui-" + std::to_string(getpid()) + "-" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(home_);
        setenv("XDG_DATA_HOME", (home_ / "data").c_str(), 1);
        setenv("XDG_CACHE_HOME", (home_ / "cache").c_str(), 1);
        setenv("HOME", home_.c_str(), 1);
    }
    void TearDown() override { std::filesystem::remove_all(home_); }

    // Runs the application with `windows`; `body` runs once every page has loaded (its scripts have run by
    // then) and the editor has said that it is up. The windows it leaves open are closed after it, which ends
    // the application.
    void run(const Windows& windows, const std::function<void(Running&)>& body) {
        Running running;
        auto setup = std::make_shared<SetupState>(MonotonicClock::now());
        framework::AppBuilder builder;
        builder.plugin(framework::make_fs_plugin());
        builder.manage<SetupState>(setup);
        builder.manage<recovery::RecoveryStore>(std::make_shared<recovery::RecoveryStore>(state_dir()));
        builder.invoke_handler(dispatch_command);
        builder.setup([&running, &windows, &body, setup](framework::AppHandle app) -> Result<void> {
            if (windows.app)
                if (auto built = menu::build_app_menu(app); !built.ok()) return built;
            running.app = app;
            running.shell = app.core()->state().try_get<GtkShell>();
            auto& shell = running.shell;
            framework::PagePolicy policy = shell->page_policy();
            policy.hold_probe = std::chrono::milliseconds(100);
            policy.hold_silent_limit = std::chrono::milliseconds(kSilentLimitMs);
            shell->set_page_policy(policy);
            app.core()->on_window_destroyed(
                [&running](const std::string& label) { running.gone_at[label] = g_get_monotonic_time(); });
            std::vector<std::string> labels;
            if (windows.app) labels = {"main", "splashscreen"};
            for (const auto& label : windows.extra) {
                framework::WindowDefinition definition;
                definition.label = label;
                definition.url = "/splashscreen.html";
                definition.visible = false;
                auto made = shell->create_window(definition);
                EXPECT_TRUE(made.ok()) << label << ": " << made.error();
                labels.push_back(label);
            }
            // The editor's page goes on starting after its load, and a request it takes meanwhile waits for
            // that; on a busy machine longer than the shell waits for an answer.
            bool loaded = wait_until([&shell, &labels, &windows, setup] {
                for (const auto& label : labels) {
                    auto* view = shell->web_view(label);
                    if (!view || webkit_web_view_is_loading(view)) return false;
                }
                return !windows.app || setup->lock()->frontend_done;
            });
            EXPECT_TRUE(loaded) << "the pages did not load";
            if (loaded) body(running);
            for (const auto& label : labels)
                if (shell->exists(label)) shell->destroy(label);
            // The application ends with its last window; nothing of it is kept past that.
            running = Running{};
            return {};
        });
        framework::AppContext context = build_app_context();
        if (!windows.app) context.windows.clear();
        auto app = builder.build(context);
        ASSERT_TRUE(app.ok()) << app.error();
        EXPECT_EQ(app.value()->run(), 0);
    }

    // Where this case's recovery copies are kept.
    std::filesystem::path state_dir() const { return home_ / "state"; }

  private:
    std::filesystem::path home_;
};

TEST_F(Shell, TheMainWindowHasTheApplicationMenuWithItsKeys) {
    run({}, [](Running& r) {
        EXPECT_EQ(describe_menu_bar(r.shell->content_box("main")),
                  "[Label Designer] about=About Label Designer -"
                  " hide=Hide Label Designer@<Primary>h hide_others=Hide Others@<Primary><Alt>h show_all=Show All -"
                  " quit=Quit Label Designer@<Primary>q"
                  "[Edit] undo=Undo@<Primary>z redo=Redo@<Primary><Shift>z - cut=Cut@<Primary>x copy=Copy@<Primary>c"
                  " paste=Paste@<Primary>v - select_all=Select All@<Primary>a"
                  "[Window] minimize=Minimize@<Primary>m zoom=Zoom"
                  "[Help] user_manual=User Manual");
    });
}

TEST_F(Shell, APageReachesWhatItsWindowMayAndIsToldWhyNot) {
    struct Case {
        const char* what;
        const char* window;
        std::string script;
        const char* answer;
    };
    const std::vector<Case> cases = {
        {"the splash may not close a window", "splashscreen", call_body(R"({cmd: "plugin:window|close"})"),
         R"({"ok":false,"e":"Command plugin:window|close not allowed by ACL"})"},
        {"the splash's own command checks its argument", "splashscreen",
         call_body(R"({cmd: "set_complete", args: {task: "bogus"}})"), R"({"ok":false,"e":"Invalid task: bogus"})"},
        {"a page knows its window", "main", "return window.__QUORIX_WINDOW__.label;", R"("main")"},
        // The main page may release a close request at any time, but hold one only while it is pending.
        {"a close is held only while one is pending", "main",
         "const hold = await window.webkit.messageHandlers.ipc.postMessage({cmd: 'plugin:window|hold_close'})"
         ".then((v) => ({ok: true, v}), (e) => ({ok: false, e: e.message}));"
         " const release = await window.webkit.messageHandlers.ipc.postMessage({cmd: 'plugin:window|release_close'});"
         " return [hold, release];",
         R"([{"ok":false,"e":"no close request is pending for window main"},null])"},
    };
    run({}, [&cases](Running& r) {
        for (const auto& c : cases)
            EXPECT_EQ(as_json(eval_in_page(r.shell->web_view(c.window), c.script)), as_json(c.answer)) << c.what;
    });
}

TEST_F(Shell, ATextPassedAsTheWholeOfTheArgumentsReachesTheCommandAsItIs) {
    // Quotes, backslashes, characters outside ASCII, a line separator and one outside the first plane, as a
    // design's copy may hold them: the command gets the page's text byte for byte in UTF-8, and a record in
    // its place is refused.
    const std::string text = "{\"name\":\"Gr\xc3\xbc\xc3\x9f"
                             "e \\\"A\\\" \\\\ \\n \xe2\x80\xa8 \xf0\x9f\x98\x80\"}";
    const std::string body =
        "const ipc = window.webkit.messageHandlers.ipc;"
        " const text = JSON.stringify({name: 'Gr\\u00fc\\u00dfe \"A\" \\\\ \\n \\u2028 \\ud83d\\ude00'});"
        " const kept = await ipc.postMessage({cmd: 'keep_recovery_copy', args: text});"
        " const taken = await ipc.postMessage({cmd: 'take_recovery_copy'});"
        " const record = await ipc.postMessage({cmd: 'keep_recovery_copy', args: {copy: text}})"
        ".then(() => 'kept', (e) => e.message);"
        " return {kept, same: taken === text, record};";
    run({.app = false, .extra = {"probe"}}, [&](Running& r) {
        EXPECT_EQ(
            as_json(eval_in_page(r.shell->web_view("probe"), body)),
            as_json(R"({"kept":null,"same":true,"record":"invalid args for command `keep_recovery_copy`: )"
                    R"(command keep_recovery_copy expected a bytes payload but the IPC call used a JSON value"})"));
        std::vector<std::string> on_disk;
        std::error_code absent; // no folder: nothing was written
        for (const auto& entry : std::filesystem::directory_iterator(state_dir(), absent))
            if (entry.path().extension() == ".json") {
                std::ifstream in(entry.path(), std::ios::binary);
                on_disk.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            }
        EXPECT_EQ(on_disk, std::vector<std::string>{text});
    });
}

TEST_F(Shell, APageCannotBeReplacedByAnotherSite) {
    // What the shell was asked and what it let through to WebKit's own handling, which would load it.
    struct Navigations {
        std::vector<std::string> asked;
        std::vector<std::string> let_through;
    } navigations;
    guint signal = g_signal_lookup("decide-policy", WEBKIT_TYPE_WEB_VIEW);
    // Seen before any handler, the shell's included.
    gulong hook = g_signal_add_emission_hook(
        signal, 0,
        +[](GSignalInvocationHint*, guint, const GValue* params, gpointer data) -> gboolean {
            if (g_value_get_enum(&params[2]) != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return TRUE;
            static_cast<Navigations*>(data)->asked.push_back(
                navigation_uri(WEBKIT_POLICY_DECISION(g_value_get_object(&params[1]))));
            return TRUE;
        },
        &navigations, nullptr);
    run({}, [&navigations](Running& r) {
        WebKitWebView* main = r.shell->web_view("main");
        // Connected after the shell's handler, this one runs only for a navigation the shell did not decide.
        g_signal_connect(main, "decide-policy",
                         G_CALLBACK(+[](WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                        gpointer data) -> gboolean {
                             if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
                             static_cast<Navigations*>(data)->let_through.push_back(navigation_uri(decision));
                             return FALSE;
                         }),
                         &navigations);
        const std::string away = "https://example.org/";
        eval_in_page(main, "location.href = '" + away + "'; return 1;");
        ASSERT_TRUE(wait_until([&navigations, &away] {
            return std::find(navigations.asked.begin(), navigations.asked.end(), away) != navigations.asked.end();
        })) << "the page's navigation never reached the shell";
        EXPECT_EQ(std::count(navigations.let_through.begin(), navigations.let_through.end(), away), 0);
        // The page answers from its own document still.
        EXPECT_EQ(eval_in_page(main, "return location.href;"), R"("app://localhost/index.html")");
        EXPECT_STREQ(webkit_web_view_get_uri(main), "app://localhost/index.html");
    });
    g_signal_remove_emission_hook(signal, hook);
}

TEST_F(Shell, APageThatTakesTheCloseRequestKeepsItsWindow) {
    run({}, [](Running& r) {
        WebKitWebView* main = r.shell->web_view("main");
        // The editor's own page listens for close requests too; only this listener counts.
        ASSERT_EQ(
            "1", eval_in_page(main,
                              "window.__closeRequests = 0;"
                              "window.__QUORIX_EVENT__ = (r) => { if (r.id === window.__myId) window.__closeRequests++;"
                              " return true; };"
                              "window.__myId = await window.webkit.messageHandlers.ipc.postMessage({cmd:"
                              " 'plugin:event|listen', args: {event: 'quorix://close-requested'}}); return 1;"));
        r.shell->request_close("main");
        // Its answer has come back once the page has counted the request: the window is kept by then.
        ASSERT_TRUE(wait_until([&r, main] {
            return r.gone("main") || eval_in_page(main, "return window.__closeRequests;") != "0";
        })) << "the page was never asked";
        EXPECT_TRUE(r.shell->exists("main"));
        EXPECT_EQ(eval_in_page(main, "return window.__closeRequests;"), "1");
    });
}

TEST_F(Shell, APageThatAsksToCloseAgainFromItsHandlerIsHeard) {
    run({}, [](Running& r) {
        // Asked to close, the page asks to close in turn before its answer has come back, and once asked
        // again it closes its window for good.
        ASSERT_EQ("1", eval_in_page(r.shell->web_view("main"),
                                    "window.__myId = await window.webkit.messageHandlers.ipc.postMessage({cmd:"
                                    " 'plugin:event|listen', args: {event: 'quorix://close-requested'}});"
                                    "window.__QUORIX_EVENT__ = (r) => { if (r.id !== window.__myId) return true; "
                                    "window.__n = (window.__n || 0) + 1;"
                                    " window.webkit.messageHandlers.ipc.postMessage({cmd: window.__n === 1 ?"
                                    " 'plugin:window|close' : 'plugin:window|destroy'}); return true; }; return 1;"));
        r.shell->request_close("main");
        EXPECT_TRUE(r.wait_gone("main")) << "the second request was not heard";
    });
}

TEST_F(Shell, AWindowWhosePageHasDiedClosesAtOnce) {
    run({.app = false, .extra = {"extra"}}, [](Running& r) {
        WebKitWebView* view = r.shell->web_view("extra");
        // Connected after the shell's own handler: once this one has run, the shell knows.
        bool died = false;
        gulong handler = g_signal_connect(view, "web-process-terminated",
                                          G_CALLBACK(+[](WebKitWebView*, WebKitWebProcessTerminationReason,
                                                         gpointer d) { *static_cast<bool*>(d) = true; }),
                                          &died);
        webkit_web_view_terminate_web_process(view);
        ASSERT_TRUE(wait_until([&died] { return died; })) << "the web process was not reported ended";
        g_signal_handler_disconnect(view, handler);
        // Listening still, as far as the native side knows, but nobody is there to answer.
        double took = r.seconds_to_close("extra");
        ASSERT_GE(took, 0) << "the window stayed";
        // Not closed by the few seconds' wait for an answer that a live page gets.
        EXPECT_LT(took, 1.5);
    });
}

TEST_F(Shell, APageThatDoesNotTakeTheCloseInTimeKeepsItsWindowUntilTheUserSaysCloseAnyway) {
    run({.app = false, .extra = {"hang"}}, [](Running& r) {
        ASSERT_EQ("1", eval_in_page(r.shell->web_view("hang"),
                                    "window.__QUORIX_EVENT__ = () => { const t = Date.now();"
                                    " while (Date.now() - t < 60000) {} return true; }; return 1;"));
        r.app.core()->events().listen("hang", "quorix://close-requested");
        gint64 asked = g_get_monotonic_time();
        r.shell->request_close("hang");
        GtkWindow* window = r.shell->gtk_window("hang");
        ASSERT_TRUE(wait_until([window] { return message_over(window, kCloseAnyway) != nullptr; }))
            << "the user was never asked";
        // Asked once the page had its few seconds to take the request, not before.
        EXPECT_GE(seconds_between(asked, g_get_monotonic_time()), 2.5);
        std::string text;
        message_over(window, kCloseAnyway, &text);
        EXPECT_EQ(text, "It holds no unsaved changes.");
        // Nothing closes the window meanwhile; Wait leaves it, and asking to close again asks again at once.
        run_for(2000);
        ASSERT_TRUE(r.shell->exists("hang"));
        ASSERT_TRUE(click_button(message_over(window, kCloseAnyway), "Wait"));
        ASSERT_TRUE(wait_until([window] { return message_over(window, kCloseAnyway) == nullptr; }));
        r.shell->request_close("hang");
        ASSERT_TRUE(wait_until([window] { return message_over(window, kCloseAnyway) != nullptr; }, 1000))
            << "asking to close again did not ask again at once";
        ASSERT_TRUE(r.shell->exists("hang"));
        ASSERT_TRUE(click_button(message_over(window, kCloseAnyway), "Close Anyway"));
        EXPECT_TRUE(r.wait_gone("hang")) << "Close Anyway left the window";
    });
}

TEST_F(Shell, AQuestionAboutAPageThatAnswersLateGoesByItself) {
    run({.app = false, .extra = {"late"}}, [](Running& r) {
        // Busy for a while when the request comes, then it takes the request and keeps its window (as the editor
        // does once it asks the user itself).
        ASSERT_EQ("1", eval_in_page(r.shell->web_view("late"),
                                    "window.__QUORIX_EVENT__ = () => { const t = Date.now();"
                                    " while (Date.now() - t < 6000) {} window.__taken = true; return true; };"
                                    " return 1;"));
        r.shell->set_page_holds("late", true, true);
        r.app.core()->events().listen("late", "quorix://close-requested");
        r.shell->request_close("late");
        GtkWindow* window = r.shell->gtk_window("late");
        std::string text;
        ASSERT_TRUE(wait_until([window, &text] { return message_over(window, kCloseAnyway, &text) != nullptr; }))
            << "the user was never asked";
        EXPECT_EQ(text, "It is busy with long work, and may answer once that is done. If you close it now, your "
                        "unsaved changes are lost. Wait, and it asks you whether to save them once it answers.");
        ASSERT_TRUE(wait_until([&r, window] {
            return r.gone("late") || message_over(window, kCloseAnyway) == nullptr;
        })) << "the question stayed after the page answered";
        EXPECT_TRUE(r.shell->exists("late"));
        EXPECT_EQ(eval_in_page(r.shell->web_view("late"), "return window.__taken === true;"), "true");
    });
}

TEST_F(Shell, AHeldCloseLastsWhileThePageAnswersAndAsksTheUserOnceItIsSilent) {
    run({.app = false, .extra = {"held"}}, [](Running& r) {
        ASSERT_TRUE(r.request_close_taken("held"));
        EXPECT_TRUE(r.shell->hold_close("held"));
        GtkWindow* window = r.shell->gtk_window("held");
        // The page answers the shell's probes all along: the window stays well past the silence limit, unasked.
        run_for(kSilentLimitMs + 2000);
        ASSERT_TRUE(r.shell->exists("held")) << "closed while the page answered";
        EXPECT_EQ(message_over(window, kCloseAnyway), nullptr);
        // When the page then stops answering, the user is asked after that limit. The page has just answered
        // when it starts to hang, so its silence is measured from there.
        ASSERT_EQ("1", eval_in_page(r.shell->web_view("held"), "return 1;"));
        gint64 hangs = g_get_monotonic_time();
        hang_page(r.shell->web_view("held"), kSilentLimitMs + 6000);
        ASSERT_TRUE(wait_until([window] { return message_over(window, kCloseAnyway) != nullptr; }))
            << "the user was never asked";
        gint64 asked = g_get_monotonic_time();
        // Asked once silent for the limit (less the probe's interval), long before the page answers again.
        EXPECT_GE(seconds_between(hangs, asked), (kSilentLimitMs - 500) / 1000.0);
        EXPECT_LT(seconds_between(hangs, asked), (kSilentLimitMs + 5000) / 1000.0);
        // It answers again: the question goes, and the window stays with the page that asks the user itself.
        ASSERT_TRUE(wait_until([window] { return message_over(window, kCloseAnyway) == nullptr; }))
            << "the question stayed after the page answered";
        EXPECT_TRUE(r.shell->exists("held"));
    });
}

TEST_F(Shell, AHeldCloseOfAPageThatDiesEndsWhenItDiesUnlessThatLosesChanges) {
    struct Case {
        const char* what;
        bool unsaved;
        bool copy_kept;
        bool closes;
    };
    const std::vector<Case> cases = {
        {"nothing unsaved", false, false, true},
        {"unsaved changes kept in a copy", true, true, true},
        {"unsaved changes nothing keeps", true, false, false},
    };
    for (const auto& c : cases) {
        run({.app = false, .extra = {"held-dead"}}, [&c](Running& r) {
            r.shell->set_page_holds("held-dead", c.unsaved, false);
            r.shell->set_recovery_copy_kept("held-dead", c.copy_kept);
            ASSERT_TRUE(r.request_close_taken("held-dead")) << c.what;
            EXPECT_TRUE(r.shell->hold_close("held-dead")) << c.what;
            GtkWindow* window = r.shell->gtk_window("held-dead");
            gint64 killed = g_get_monotonic_time();
            // A crash, as the web view reports it: its process is killed from outside.
            ASSERT_GT(kill_web_processes(), 0) << c.what;
            if (c.closes) {
                // Nobody is left to ask, and closing loses nothing: the window closes when the page dies,
                // before the silence limit could have asked.
                gint64 gone = r.wait_gone("held-dead");
                ASSERT_NE(gone, 0) << c.what << ": the dead page kept its window";
                EXPECT_LT(seconds_between(killed, gone), (kSilentLimitMs - 1000) / 1000.0) << c.what;
                return;
            }
            // The changes died with the page: the window stays and says so, and its page comes back.
            std::string text;
            ASSERT_TRUE(wait_until([window, &text] { return message_over(window, "The editor stopped", &text); }))
                << c.what << ": nothing was told";
            EXPECT_NE(text.find("Your unsaved changes could not be kept: they are lost."), std::string::npos) << text;
            EXPECT_TRUE(r.shell->exists("held-dead")) << c.what;
        });
    }
}

TEST_F(Shell, WithoutACloseRequestAHoldIsRefusedAndASilentPageKeepsItsWindow) {
    run({.app = false, .extra = {"unheld"}}, [](Running& r) {
        EXPECT_FALSE(r.shell->hold_close("unheld"));
        // A page that then stops answering for longer than the silence limit keeps its window.
        ASSERT_EQ("1", eval_in_page(r.shell->web_view("unheld"), "return 1;"));
        hang_page(r.shell->web_view("unheld"), kSilentLimitMs + 1500);
        run_for(kSilentLimitMs + 3000);
        EXPECT_TRUE(r.shell->exists("unheld"));
    });
}

} // namespace
