// The address check of the URL openers and the resource-file lookup, over any text a page can send. An
// accepted address is a web or mail address without control characters or blanks; a resource file is
// only ever opened from inside the resource directory.

#include <gio/gio.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz_check.h"
#include "shell/url.h"

namespace fs = std::filesystem;
using namespace quorix_lib::url_handler;

namespace {

// A resource directory with a file, a folder, a link out of it, and a neighbour whose name begins alike.
const fs::path& resource_dir() {
    static const fs::path dir = [] {
        char pattern[] = "/tmp/quorix-fuzz-res-XXXXXX";
        fs::path root = ::mkdtemp(pattern);
        fs::create_directories(root / "res" / "docs");
        fs::create_directories(root / "res-other");
        std::ofstream(root / "res" / "README.html") << "manual";
        std::ofstream(root / "res" / "docs" / "a b.html") << "x";
        std::ofstream(root / "outside.html") << "x";
        std::ofstream(root / "res-other" / "a.html") << "x";
        fs::create_symlink(root / "outside.html", root / "res" / "link.html");
        static char made[sizeof pattern];
        std::memcpy(made, pattern, sizeof pattern);
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(made, ec);
        });
        return fs::canonical(root / "res");
    }();
    return dir;
}

bool scheme_is(const std::string& url, const char* scheme) {
    return g_ascii_strncasecmp(url.c_str(), scheme, std::strlen(scheme)) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (check_web_address(text).ok()) {
        FUZZ_CHECK(!text.empty() && text.front() != '-');
        for (unsigned char c : text) FUZZ_CHECK(c > 0x20 && c != 0x7f);
        FUZZ_CHECK(scheme_is(text, "http:") || scheme_is(text, "https:") || scheme_is(text, "mailto:"));
    }

    // File names with a NUL cannot reach the file system through the page's JSON strings intact anyway.
    if (text.find('\0') != std::string::npos) return 0;
    std::string opened;
    auto result = open_resource_file_in(resource_dir(), text, [&](const std::string& uri) -> quorix_lib::Result<void> {
        opened = uri;
        return {};
    });
    if (result.ok()) {
        gchar* name = g_filename_from_uri(opened.c_str(), nullptr, nullptr);
        FUZZ_CHECK(name != nullptr);
        std::error_code ec;
        const fs::path target = fs::canonical(name, ec);
        g_free(name);
        FUZZ_CHECK(!ec);
        auto inside = std::mismatch(resource_dir().begin(), resource_dir().end(), target.begin(), target.end());
        FUZZ_CHECK(inside.first == resource_dir().end());
    } else {
        FUZZ_CHECK(opened.empty());
    }
    return 0;
}
