#pragma once

// Everything fixed at build time that the framework needs to start the application: product settings,
// window definitions, the access list and the embedded assets.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/acl.h"
#include "framework/assets.h"

namespace quorix_lib::framework {

struct WindowDefinition {
    std::string label;
    std::string url; // a path of the application's own origin
    std::string title;
    int width = 800;
    int height = 600;
    std::optional<int> min_width;
    std::optional<int> min_height;
    bool center = true;
    bool resizable = true;
    bool visible = true;
    bool decorations = true;
    bool always_on_top = false;
    bool focus = true;
    bool create = true;
    // The label of a window made before this one whose web process this window's page shares; empty: a
    // process of its own (one page's crash then takes no other window's page with it).
    std::string web_process_of;
    // The page reports when it is ready (the editor does): the shell then starts it again when it has not
    // done so some seconds after its window was shown.
    bool reports_ready = false;
    // When WebKitWebDriver started the application, its session drives this window's view (set it on one
    // window only); otherwise it means nothing.
    bool automation_target = false;
};

struct SemVer {
    int major = 0;
    int minor = 0;
    int patch = 0;
};

struct AppContext {
    std::string product_name;
    std::string version;
    SemVer semver;
    std::string identifier;
    std::string short_name;
    std::string authors;
    std::string description;
    std::vector<WindowDefinition> windows;
    std::shared_ptr<const AccessList> access_list;
    const AssetTable* assets = nullptr;
    // Key of the embedded picture used as every window's icon.
    std::string icon_asset;
};

} // namespace quorix_lib::framework
