/*
 * Assembles the application from what the builder collected and runs its main loop. build creates
 * the shell first, wires the core to it, registers managed state, then sets up the plug-ins and
 * attaches the router to the shell. run queues the start work, which creates the windows and calls
 * the setup hook, and then blocks in the loop until something quits it. The builder's plug-ins,
 * hook and handler are moved out, so a builder serves for one build.
 */
#include "framework/app.h"

#include <cstdio>

#include "framework/core_plugins.h"
#include "framework/gtk_shell.h"

namespace quorix_lib::framework {

AppBuilder& AppBuilder::plugin(std::unique_ptr<Plugin> plugin) {
    plugins_.push_back(std::move(plugin));
    return *this;
}

AppBuilder& AppBuilder::setup(SetupHook hook) {
    setup_ = std::move(hook);
    return *this;
}

AppBuilder& AppBuilder::invoke_handler(CommandHandler handler) {
    handler_ = std::move(handler);
    return *this;
}

Result<std::unique_ptr<App>> AppBuilder::build(AppContext context) {
    if (!context.assets) return Err("the application context has no assets");
    auto shell = GtkShell::create(context);
    if (!shell.ok()) return Err(shell.error());

    std::unique_ptr<App> app(new App());
    app->shell_ = shell.value();
    auto core = std::make_shared<AppCore>(app->shell_, post_to_main);
    app->handle_ = AppHandle(core);
    core->set_quit([shell = app->shell_] { shell->quit_loop(); });
    core->events().set_delivery(
        [shell = app->shell_](const std::string& label, const std::string& record, std::function<void(bool)> done) {
            shell->deliver_event(label, record, std::move(done));
        });
    // GTK-side code (the menu bar) reaches the windows' widgets through the shell.
    core->state().manage<GtkShell>(app->shell_);
    // Registered before any plug-in's setup runs, so that setup can already find the application's
    // managed state.
    for (auto& registration : registrations_) registration(core->state());

    app->router_ = std::make_shared<Router>(app->handle_, context.access_list, std::move(handler_));
    app->router_->add_plugin(make_window_plugin());
    app->router_->add_plugin(make_event_plugin());
    for (auto& plugin : plugins_) app->router_->add_plugin(std::move(plugin));
    // A separate pass after all plug-ins are added; route later tries them in the order of adding,
    // the window and event plug-ins first.
    for (auto& plugin : app->router_->plugins()) plugin->setup(*core);
    app->shell_->attach(app->handle_, app->router_);
    app->setup_ = std::move(setup_);
    // Moved last, because the shell and the router above still read from the context.
    app->context_ = std::move(context);
    return app;
}

App::~App() = default;

int App::run() {
    int status = 0;
    // Windows and the setup hook come once the loop runs, as the first thing it does.
    struct Start {
        App* app;
        int* status;
    };
    // The callback gets a pointer to this local. It stays valid because run_loop keeps this frame
    // alive, and G_SOURCE_REMOVE makes the callback run only once.
    Start start{this, &status};
    g_idle_add_full(
        G_PRIORITY_HIGH,
        +[](gpointer data) -> gboolean {
            auto* s = static_cast<Start*>(data);
            App& app = *s->app;
            // Windows are made in the order of their definitions, which matters because
            // web_process_of names a window made earlier.
            for (const auto& def : app.context_.windows) {
                if (!def.create) continue;
                if (auto made = app.shell_->create_window(def); !made.ok()) {
                    std::fprintf(stderr, "Failed to setup app: %s\n", made.error().c_str());
                    *s->status = 101;
                    // Quitting makes run_loop return, and run then hands back the 101 stored in
                    // status. The remaining windows and the setup hook are skipped.
                    app.shell_->quit_loop();
                    return G_SOURCE_REMOVE;
                }
            }
            app.shell_->load_hidden_pages();
            if (app.setup_) {
                // The hook runs after the windows exist, so it can reach them through the handle;
                // if it fails, the loop ends with status 101 too.
                if (auto ok = app.setup_(app.handle_); !ok.ok()) {
                    std::fprintf(stderr, "Failed to setup app: error encountered during setup hook: %s\n",
                                 ok.error().c_str());
                    *s->status = 101;
                    app.shell_->quit_loop();
                }
            }
            return G_SOURCE_REMOVE;
        },
        &start, nullptr);
    shell_->run_loop();
    return status;
}

} // namespace quorix_lib::framework
