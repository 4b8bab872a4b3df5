// A window whose page never says it is ready and makes no progress, under an X server: the shell ends its
// web process and loads it again, saying so each time, a few times, then gives up with its message; "Try
// Again" loads it once more, and a page that then reports ready is left to work. Beside it, a second
// window's page, asked for while the first one loads, starts loading only once the first load has ended.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "framework/app.h"
#include "framework/app_core.h"
#include "framework/gtk_shell.h"
#include "messages.h"
#include "shell/context.h"
#include "shell/dispatcher.h"
#include "shell/splash.h"
#include "wait.h"

using namespace quorix_lib;
using framework::GtkShell;
using gui_test::click_button;
using gui_test::find_widget;
using gui_test::message_over;
using gui_test::run_for;
using gui_test::wait_until;

namespace {

struct Seen {
    // When the first page's first load ended: finished, or its process gone.
    gint64 first_ended_us = 0;
    gint64 second_started_us = 0;
    int loads = 0;
    int ends = 0;
    int ends_with_word_shown = 0;
    int notices_of_restart = 0;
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
    bool try_again_clicked = false;
    bool try_again_loaded = false;
    std::string build_error;
    int exit_code = -1;
};

// Runs the application with the stuck page and its neighbour to the end, noting what it sees on the way.
void run_stuck_page(Seen& seen) {
    // One window that expects its page to report ready, showing a file of ours that never does, and that
    // uses no processor time once it is shown.
    framework::AppContext context = build_app_context();
    framework::WindowDefinition stuck = context.windows.front();
    stuck.url = "/logo.png";
    stuck.visible = true;
    stuck.reports_ready = true;
    framework::WindowDefinition second = stuck;
    second.label = "second";
    second.reports_ready = false;
    context.windows = {stuck, second};

    // Times short enough for a test, with the shell's way of watching unchanged.
    framework::PagePolicy policy;
    policy.start_check = std::chrono::milliseconds(500);
    policy.start_silence_limit = std::chrono::milliseconds(3000);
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

        // Three failures in a row take a while on a busy machine: each page first loads, then runs out of its
        // time. Each start again is told meanwhile; the user does not answer.
        seen.gave_up = wait_until(
            [&seen, window] {
                GtkWidget* notice = message_over(window, "The editor was started again");
                if (notice && !g_object_get_data(G_OBJECT(notice), "seen")) {
                    g_object_set_data(G_OBJECT(notice), "seen", GINT_TO_POINTER(1));
                    seen.notices_of_restart++;
                }
                return message_over(window, "The editor cannot run", &seen.text) != nullptr;
            },
            90000);
        seen.loads_at_give_up = seen.loads;
        seen.ends_at_give_up = seen.ends;
        // Given up means given up: nothing is started again while the message waits.
        run_for(3000);
        seen.loads_after_quiet = seen.loads;
        seen.ends_after_quiet = seen.ends;
        int before = seen.loads;
        seen.try_again_clicked = click_button(message_over(window, "The editor cannot run"), "Try Again");
        // This time the page says it is up, as the editor does once it runs; said at once, so that however
        // slowly the page loads here, its deadline does not come first.
        shell->page_ready("main");
        seen.try_again_loaded = wait_until([&seen, before] { return seen.loads > before; });
        seen.loads_after_try_again = seen.loads;
        // Longer than the start's silence limit: a ready page is not ended.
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

// The word in the window while each failed page is ended, and a notice of each start again.
TEST_F(PageRecovery, EachStartAgainIsToldWhileItHappens) {
    EXPECT_EQ(seen.ends_with_word_shown, 3);
    EXPECT_EQ(seen.notices_of_restart, 2);
}

TEST_F(PageRecovery, GivingUpShowsAMessageThatSaysWhy) {
    EXPECT_NE(seen.text.find("The editor failed 3 times in a row (its start made no progress for a long time)"),
              std::string::npos)
        << seen.text;
}

// Given up means given up: nothing is started again while the message waits.
TEST_F(PageRecovery, NothingIsStartedAgainWhileTheMessageWaits) {
    EXPECT_EQ(seen.loads_after_quiet, 3);
    EXPECT_EQ(seen.ends_after_quiet, 3);
}

TEST_F(PageRecovery, TryAgainLoadsThePageOnceMore) {
    EXPECT_TRUE(seen.try_again_clicked) << "the message offered no Try Again";
    EXPECT_TRUE(seen.try_again_loaded) << "Try Again loaded nothing";
    EXPECT_EQ(seen.loads_after_try_again, 4);
}

// Longer than the start's silence limit: a ready page is not ended, and the window shows it alone.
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
