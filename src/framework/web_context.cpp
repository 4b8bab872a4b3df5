// The web context all windows share: its data and cache folders, the app:// scheme, the automation
// session WebKitWebDriver asks for, and how it paints.

#include <cstdlib>
#include <filesystem>

#include "common/paths.h"
#include "framework/shell_window.h"

namespace quorix_lib::framework {

namespace {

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

} // namespace

// the last word.
bool paint_without_acceleration() {
    static const bool without = !has_gpu_render_node() && !std::getenv("WEBKIT_FORCE_COMPOSITING_MODE");
    return without;
}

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
    Owned<WebKitWebsiteDataManager> data_manager(webkit_website_data_manager_new(
        "base-data-directory", data_dir.c_str(), "base-cache-directory", (cache_dir / "webcache").c_str(), nullptr));
    shell->web_context_.reset(webkit_web_context_new_with_website_data_manager(data_manager.get()));
    WebKitWebContext* web_context = shell->web_context_.get();

    webkit_web_context_register_uri_scheme(web_context, "app", &GtkShell::on_app_scheme, shell.get(), nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(web_context);
    // Module scripts and top-level loads from a custom scheme need it to be both secure and CORS-enabled.
    webkit_security_manager_register_uri_scheme_as_secure(security, "app");
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "app");

    // WebKitWebDriver starts us with an inspector server address; only then is automation allowed.
    if (std::getenv("WEBKIT_INSPECTOR_SERVER")) {
        shell->automation_ = true;
        webkit_web_context_set_automation_allowed(web_context, TRUE);
        g_signal_connect(
            web_context, "automation-started",
            G_CALLBACK(+[](WebKitWebContext*, WebKitAutomationSession* session, gpointer self) {
                Owned<WebKitApplicationInfo> info(webkit_application_info_new());
                webkit_application_info_set_name(info.get(), static_cast<GtkShell*>(self)->product_name_.c_str());
                const SemVer& version = static_cast<GtkShell*>(self)->version_;
                webkit_application_info_set_version(info.get(), version.major, version.minor, version.patch);
                webkit_automation_session_set_application_info(session, info.get());
                g_signal_connect(session, "create-web-view",
                                 G_CALLBACK(+[](WebKitAutomationSession*, gpointer self) -> WebKitWebView* {
                                     // The view the window definitions chose is made controlled by automation.
                                     for (auto& [label, window] : static_cast<GtkShell*>(self)->windows_) {
                                         if (webkit_web_view_is_controlled_by_automation(window->view))
                                             return window->view;
                                     }
                                     return nullptr;
                                 }),
                                 self);
            }),
            shell.get());
    }
    return shell;
}

GtkShell::~GtkShell() {
    if (load_gate_timer_) g_source_remove(load_gate_timer_);
}

void GtkShell::attach(AppHandle app, std::shared_ptr<Router> router) {
    app_ = std::move(app);
    router_ = std::move(router);
}
} // namespace quorix_lib::framework
