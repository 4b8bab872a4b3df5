#include "shell/lib.h"

#include <pthread.h>

#include <cstdio>
#include <cstring>
#include <optional>

#include "common/paths.h"
#include "framework/app.h"
#include "framework/core_plugins.h"
#include "framework/dialog_plugin.h"
#include "shell/context.h"
#include "shell/dispatcher.h"
#include "shell/menu.h"
#include "shell/recovery_store.h"
#include "shell/splash.h"

namespace quorix_lib {

namespace {

constexpr std::size_t kContextStack = 8 * 1024 * 1024;

struct ContextJob {
    std::optional<framework::AppContext> context;
};

// The context is built on a thread of its own with a large stack; the main thread waits for it.
Result<framework::AppContext> build_context_on_thread() {
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    if (int err = pthread_attr_setstacksize(&attr, kContextStack); err != 0) {
        pthread_attr_destroy(&attr);
        return Err(std::string("unable to create thread with 8MiB stack: ") + std::strerror(err));
    }
    ContextJob job;
    pthread_t thread;
    int err = pthread_create(
        &thread, &attr,
        +[](void* data) -> void* {
            pthread_setname_np(pthread_self(), "app-context");
            auto* j = static_cast<ContextJob*>(data);
            try {
                j->context = build_app_context();
            } catch (...) {
                j->context.reset();
            }
            return nullptr;
        },
        &job);
    pthread_attr_destroy(&attr);
    if (err != 0) return Err(std::string("unable to create thread with 8MiB stack: ") + std::strerror(err));
    if (int joined = pthread_join(thread, nullptr); joined != 0)
        return Err(std::string("failed to join the context thread: ") + std::strerror(joined));
    if (!job.context) return Err("failed to create the generated application context");
    return std::move(*job.context);
}

} // namespace

Result<void> setup_app(framework::AppHandle app) {
    if (auto menu = menu::build_app_menu(app); !menu.ok()) return menu;
    splash::backend_startup_task(app);
    splash::arm_hand_over_deadline(app);
    splash::hand_over_for_messages(app);
    return {};
}

int run() {
    framework::AppBuilder builder;
    builder.plugin(framework::make_dialog_plugin());
    builder.plugin(framework::make_fs_plugin());
    // The minimum splash time counts from the process's start: loading the program is part of the wait.
    builder.manage<SetupState>(std::make_shared<SetupState>(splash::process_start_instant()));
    // The copies of unsaved designs that the pages hand over, so that no end of a page or of the program
    // loses what the user made.
    builder.manage<recovery::RecoveryStore>(std::make_shared<recovery::RecoveryStore>(paths::app_state_dir()));
    builder.setup(setup_app);
    builder.invoke_handler(dispatch_command);

    auto context = build_context_on_thread();
    if (!context.ok()) {
        std::fprintf(stderr, "%s\n", context.error().c_str());
        return 101;
    }
    auto app = builder.build(std::move(context).value());
    if (!app.ok()) {
        std::fprintf(stderr, "error while running application: %s\n", app.error().c_str());
        return 101;
    }
    return app.value()->run();
}

} // namespace quorix_lib
