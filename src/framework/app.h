#pragma once

// The application object: built once from the builder and the context, then run on the main thread until
// the event loop ends.

#include <functional>
#include <memory>
#include <vector>

#include "common/result.h"
#include "framework/app_core.h"
#include "framework/app_handle.h"
#include "framework/bridge.h"
#include "framework/context.h"
#include "framework/plugin.h"

namespace quorix_lib::framework {

using SetupHook = std::function<Result<void>(AppHandle)>;

class GtkShell;

class App {
  public:
    ~App();
    AppHandle handle() const { return handle_; }
    // Enters the event loop; windows are created once it runs, then the setup hook. Returns the exit status.
    int run();

  private:
    friend class AppBuilder;
    App() = default;

    AppHandle handle_;
    std::shared_ptr<GtkShell> shell_;
    std::shared_ptr<Router> router_;
    SetupHook setup_;
    AppContext context_;
};

class AppBuilder {
  public:
    AppBuilder& plugin(std::unique_ptr<Plugin> plugin);
    template <class T> AppBuilder& manage(std::shared_ptr<T> value) {
        registrations_.push_back([value](StateStore& store) { store.manage<T>(value); });
        return *this;
    }
    AppBuilder& setup(SetupHook hook);
    AppBuilder& invoke_handler(CommandHandler handler);

    // Creates the event loop's toolkit, the application core and the plug-ins.
    Result<std::unique_ptr<App>> build(AppContext context);

  private:
    std::vector<std::unique_ptr<Plugin>> plugins_;
    std::vector<std::function<void(StateStore&)>> registrations_;
    SetupHook setup_;
    CommandHandler handler_;
};

} // namespace quorix_lib::framework
