// A window whose page never says it is ready, under an X server: the shell ends its web process and loads
// it again, a few times, then gives up with its message; "Try Again" loads it once more, and a page that
// then reports ready is left to work. Beside it, a second window's page, asked for while the first one
// loads, starts loading only once the first load has ended.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "framework/app.h"
#include "framework/app_core.h"
#include "framework/gtk_shell.h"
#include "shell/context.h"
#include "shell/dispatcher.h"
#include "shell/splash.h"
#include "wait.h"

using namespace quorix_lib;
using framework::GtkShell;
using gui_test::run_for;
using gui_test::wait_until;

namespace {

GtkWidget* find_widget(GtkWidget* root, const std::function<bool(GtkWidget*)>& match) {
    if (match(root)) return root;
    if (!GTK_IS_CONTAINER(root)) return nullptr;
    GtkWidget* found = nullptr;
    GList* children = gtk_container_get_children(GTK_CONTAINER(root));
    for (GList* c = children; c && !found; c = c->next) found = find_widget(GTK_WIDGET(c->data), match);
    g_list_free(children);
    // A dialog's buttons sit in its internal children, which the list above leaves out.
    if (!found && GTK_IS_DIALOG(root)) {
        GtkWidget* area = gtk_dialog_get_content_area(GTK_DIALOG(root));
        found = find_widget(gtk_widget_get_parent(area), match);
    }
    return found;
}

// The message the shell shows over `parent`, with its title and its text; nullptr while there is none.
GtkWidget* message_over(GtkWindow* parent, std::string* title, std::string* text) {
    GtkWidget* found = nullptr;
    GList* tops = gtk_window_list_toplevels();
    for (GList* t = tops; t && !found; t = t->next) {
        if (!GTK_IS_MESSAGE_DIALOG(t->data) || !gtk_widget_get_visible(GTK_WIDGET(t->data))) continue;
        if (gtk_window_get_transient_for(GTK_WINDOW(t->data)) != parent) continue;
        found = GTK_WIDGET(t->data);
        gchar* primary = nullptr;
        gchar* secondary = nullptr;
        g_object_get(found, "text", &primary, "secondary-text", &secondary, nullptr);
        *title = primary ? primary : "";
        *text = secondary ? secondary : "";
        g_free(primary);
        g_free(secondary);
    }
    g_list_free(tops);
    return found;
}

struct Seen {
    // When the first page's first load ended: finished, or its process gone.
    gint64 first_ended_us = 0;
    gint64 second_started_us = 0;
    int loads = 0;
    int ends = 0;
    int ends_with_word_shown = 0;
    std::string title;
    std::string text;
    int loads_at_give_up = -1;
    int ends_at_give_up = -1;
    int loads_after_quiet = -1;
    int ends_after_quiet = -1;
    int loads_after_try_again = -1;
    int ends_after_ready = -1;
    bool word_shown_after_ready = true;
    bool window_stays = false;
    bool gave_up = false;
    bool try_again_loaded = false;
    std::string build_error;
    int exit_code = -1;
};

// Runs the application with the stuck page and its neighbour to the end, noting what it sees on the way.
void run_stuck_page(Seen& seen) {
    // One window that expects its page to report ready, showing a page of ours that never does.
    framework::AppContext context = build_app_context();
    framework::WindowDefinition stuck = context.windows.front();
    stuck.url = "/splashscreen.html";
    stuck.visible = true;
    stuck.reports_ready = true;
    framework::WindowDefinition second = stuck;
    second.label = "second";
    second.reports_ready = false;
    context.windows = {stuck, second};

    // Times short enough for a test, with the shell's way of watching unchanged: a page at work gets
    // more time once before it is taken for failed.
    framework::PagePolicy policy;
    policy.ready_deadline = std::chrono::milliseconds(3000);
    policy.at_work_answer = std::chrono::milliseconds(1500);
    policy.extensions_at_work = 1;
    policy.first_retry_delay = std::chrono::milliseconds(200);
    policy.max_retry_delay = std::chrono::milliseconds(800);

    framework::AppBuilder builder;
    builder.manage<SetupState>(std::make_shared<SetupState>(MonotonicClock::now()));
    builder.invoke_handler(dispatch_command);
    builder.setup([&seen, policy](framework::AppHandle app) -> Result<void> {
        auto shell = app.core()->state().try_get<GtkShell>();
        shell->set_page_policy(policy);
        WebKitWebView* view = shell->web_view("main");
        GtkWindow* window = shell->gtk_window("main");
        // A load the shell asks for: the view is loading from the request on. On a busy machine a new web
        // process may take longer than the short deadline here to start the load at all, and the shell ends it
        // all the same; what the shell asked for is what is counted. The page was asked for when its window
        // was made, before this hook: that load is the one already under way.
        if (webkit_web_view_is_loading(view)) seen.loads++;
        g_signal_connect(view, "notify::is-loading", G_CALLBACK(+[](WebKitWebView* view, GParamSpec*, gpointer data) {
                             if (webkit_web_view_is_loading(view)) static_cast<Seen*>(data)->loads++;
                         }),
                         &seen);
        g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer data) {
                             auto* seen = static_cast<Seen*>(data);
                             if (event == WEBKIT_LOAD_FINISHED && !seen->first_ended_us)
                                 seen->first_ended_us = g_get_monotonic_time();
                         }),
                         &seen);
        g_signal_connect(shell->web_view("second"), "load-changed",
                         G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer data) {
                             auto* seen = static_cast<Seen*>(data);
                             if (event == WEBKIT_LOAD_STARTED && !seen->second_started_us)
                                 seen->second_started_us = g_get_monotonic_time();
                         }),
                         &seen);
        struct Ends {
            Seen* seen;
            GtkWindow* window;
        };
        g_signal_connect_data(
            view, "web-process-terminated",
            G_CALLBACK(+[](WebKitWebView*, WebKitWebProcessTerminationReason, gpointer data) {
                auto* ends = static_cast<Ends*>(data);
                ends->seen->ends++;
                if (!ends->seen->first_ended_us) ends->seen->first_ended_us = g_get_monotonic_time();
                GtkWidget* word = find_widget(GTK_WIDGET(ends->window), [](GtkWidget* w) {
                    return GTK_IS_LABEL(w) &&
                           std::string(gtk_label_get_text(GTK_LABEL(w))) == "Starting the editor again\u2026";
                });
                if (word && gtk_widget_is_visible(word)) ends->seen->ends_with_word_shown++;
            }),
            new Ends{&seen, window}, +[](gpointer data, GClosure*) { delete static_cast<Ends*>(data); },
            GConnectFlags(0));

        // Three failures in a short time take a while on a busy machine: each page first loads, then runs out
        // of its time.
        seen.gave_up =
            wait_until([&seen, window] { return message_over(window, &seen.title, &seen.text) != nullptr; }, 90000);
        seen.loads_at_give_up = seen.loads;
        seen.ends_at_give_up = seen.ends;
        // Given up means given up: nothing is started again while the message waits.
        run_for(3000);
        seen.loads_after_quiet = seen.loads;
        seen.ends_after_quiet = seen.ends;
        std::string title, text;
        GtkWidget* message = message_over(window, &title, &text);
        GtkWidget* again = message
                               ? find_widget(message,
                                             [](GtkWidget* w) {
                                                 return GTK_IS_BUTTON(w) && gtk_button_get_label(GTK_BUTTON(w)) &&
                                                        std::string(gtk_button_get_label(GTK_BUTTON(w))) == "Try Again";
                                             })
                               : nullptr;
        int before = seen.loads;
        if (again) gtk_button_clicked(GTK_BUTTON(again));
        // This time the page says it is up, as the editor does once it runs; said at once, so that however
        // slowly the page loads here, its deadline does not come first.
        shell->page_ready("main");
        seen.try_again_loaded = wait_until([&seen, before] { return seen.loads > before; });
        seen.loads_after_try_again = seen.loads;
        // Longer than a deadline and its extension: a ready page is not ended.
        run_for(6000);
        seen.ends_after_ready = seen.ends;
        GtkWidget* word = find_widget(GTK_WIDGET(window), [](GtkWidget* w) {
            return GTK_IS_LABEL(w) &&
                   std::string(gtk_label_get_text(GTK_LABEL(w))) == "Starting the editor again\u2026";
        });
        seen.word_shown_after_ready = word && gtk_widget_is_visible(word);
        seen.window_stays = shell->exists("main");
        shell->destroy("second");
        shell->destroy("main");
        return {};
    });
    auto app = builder.build(context);
    if (!app.ok()) {
        seen.build_error = app.error();
        return;
    }
    seen.exit_code = app.value()->run();
}

// The shell lives once in a process: the scenario runs once, and each case reads one behaviour off it.
class PageRecovery : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        std::filesystem::create_directories(home());
        setenv("XDG_DATA_HOME", (home() / "data").c_str(), 1);
        setenv("XDG_CACHE_HOME", (home() / "cache").c_str(), 1);
        setenv("HOME", home().c_str(), 1);
        run_stuck_page(seen);
    }
    static void TearDownTestSuite() { std::filesystem::remove_all(home()); }
    static std::filesystem::path home() {
        return std::filesystem::temp_directory_path() / ("quorix-gui-recovery-" + std::to_string(getpid()));
    }

    inline static Seen seen;
};

TEST_F(PageRecovery, TheApplicationStartsAndEndsCleanly) {
    EXPECT_EQ(seen.build_error, "");
    EXPECT_EQ(seen.exit_code, 0);
}

// Three failed loads: each page was ended; the first two were loaded again, the third was not.
TEST_F(PageRecovery, APageThatNeverReportsReadyIsGivenUpAfterThreeFailedLoads) {
    EXPECT_TRUE(seen.gave_up) << "the shell never gave up";
    EXPECT_EQ(seen.ends_at_give_up, 3);
    EXPECT_EQ(seen.loads_at_give_up, 3);
}

TEST_F(PageRecovery, WhileAFailedPageIsEndedTheWindowSaysTheEditorIsStartingAgain) {
    EXPECT_EQ(seen.ends_with_word_shown, 3);
}

TEST_F(PageRecovery, GivingUpShowsAMessageThatSaysWhy) {
    EXPECT_EQ(seen.title, "The editor cannot run");
    EXPECT_NE(seen.text.find("The editor failed 3 times in a short time (the page did not report ready in time)"),
              std::string::npos)
        << seen.text;
}

// Given up means given up: nothing is started again while the message waits.
TEST_F(PageRecovery, NothingIsStartedAgainWhileTheMessageWaits) {
    EXPECT_EQ(seen.loads_after_quiet, 3);
    EXPECT_EQ(seen.ends_after_quiet, 3);
}

TEST_F(PageRecovery, TryAgainLoadsThePageOnceMore) {
    EXPECT_TRUE(seen.try_again_loaded) << "Try Again loaded nothing";
    EXPECT_EQ(seen.loads_after_try_again, 4);
}

// Longer than a deadline and its extension: a ready page is not ended, and the window shows it alone.
TEST_F(PageRecovery, APageThatReportsReadyAfterTryAgainIsLeftToWork) {
    EXPECT_EQ(seen.ends_after_ready, 3);
    EXPECT_FALSE(seen.word_shown_after_ready);
    EXPECT_TRUE(seen.window_stays);
}

// Asked for while the first page loaded, the second started only once the first load had ended.
TEST_F(PageRecovery, ASecondWindowsPageStartsLoadingOnlyOnceTheFirstLoadHasEnded) {
    EXPECT_GT(seen.first_ended_us, 0);
    EXPECT_GE(seen.second_started_us, seen.first_ended_us);
}

} // namespace
