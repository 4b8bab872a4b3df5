#pragma once

// Opening web addresses and the application's resource files outside the application.

#include <filesystem>
#include <functional>
#include <string>

#include "common/result.h"
#include "framework/app_handle.h"

namespace quorix_lib::url_handler {

// Only web and mail addresses leave the application: anything else (file:, javascript:, an option-like
// "-text", an address holding a control character or a blank) is refused before any program sees it.
Result<void> check_web_address(const std::string& url);

// Opens the address in the default browser.
Result<void> open_url_in_browser(const std::string& url);
// Starts the desktop's opener for the address and returns without waiting for it.
Result<void> open_website_url(const std::string& url);

// Opens a file of the resource directory in the default browser, as a file address.
Result<void> open_resource_file(framework::AppHandle app, const std::string& filename);
// The same, against a given resource directory and launcher (tests).
using Launcher = std::function<Result<void>(const std::string& uri)>;
Result<void> open_resource_file_in(const std::filesystem::path& resource_dir, const std::string& filename,
                                   const Launcher& launch);

// Hands an address to the desktop's default handler (GIO).
Result<void> launch_default(const std::string& uri);

} // namespace quorix_lib::url_handler
