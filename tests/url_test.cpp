/*
 * Checks what may be handed to the system to open: web addresses by their form, and resource files
 * by where they really lie. The address test runs one table through check_web_address(). The file
 * tests build a small directory tree, with targets inside and outside the resource directory, and
 * pass a launcher that records the address instead of opening it. A fresh tree is made before a
 * file test and removed after it.
 */
#include "shell/url.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using quorix_lib::url_handler::check_web_address;
using quorix_lib::url_handler::open_resource_file_in;

namespace {

// Two refusals are kept apart: a well-formed address with another scheme is "Refused to open",
// while text that is no proper address is "Invalid URL". The scheme's case does not matter, as
// HTTP shows.
TEST(WebAddress, OnlyWebAndMailAddressesPass) {
    struct Case {
        const char* url;
        const char* error; // nullptr: accepted
    } cases[] = {
        {"https://example.org/path?q=1", nullptr},
        {"HTTP://example.org", nullptr},
        {"mailto:someone@example.org", nullptr},
        {"file:///etc/passwd", "Refused to open file:///etc/passwd: only http, https and mailto addresses are opened"},
        {"javascript:alert(1)",
         "Refused to open javascript:alert(1): only http, https and mailto addresses are opened"},
        {"-a", "Invalid URL: -a"},
        {"--new-window=evil", "Invalid URL: --new-window=evil"},
        {"", "Invalid URL: "},
        {"https://", "Invalid URL: https://"},
        // A control character or a blank anywhere: a second line, option or header must not ride along.
        {"https://example.com\n--help", "Invalid URL: https://example.com\n--help"},
        {"https://example.com/a b", "Invalid URL: https://example.com/a b"},
        {"https://example.com/\t", "Invalid URL: https://example.com/\t"},
        {"https://example.com/\x7f", "Invalid URL: https://example.com/\x7f"},
        {"mailto:a@example.org\r\nBcc: b@example.org", "Invalid URL: mailto:a@example.org\r\nBcc: b@example.org"},
        {"https://example.com/\xc2\x85next", "Invalid URL: https://example.com/\xc2\x85next"}, // next line (C1)
        {"https://exa\xc2\xa0mple.com", "Invalid URL: https://exa\xc2\xa0mple.com"},           // no-break space
        {"https://example.com/\xe2\x80\xa8", "Invalid URL: https://example.com/\xe2\x80\xa8"}, // line separator
        {"https://example.com/\xe3\x80\x80", "Invalid URL: https://example.com/\xe3\x80\x80"}, // ideographic space
        {"https://example.com/%20%0A", nullptr},                                               // escaped, so harmless
        {"https://example.com/\xc3\xa4", nullptr},                                             // a letter outside ASCII
    };
    for (const auto& c : cases) {
        auto r = check_web_address(c.url);
        if (!c.error) {
            EXPECT_TRUE(r.ok()) << c.url;
        } else {
            ASSERT_FALSE(r.ok()) << c.url;
            // Just the beginning is compared, so the message may carry further detail after the
            // expected text.
            EXPECT_EQ(r.error().substr(0, std::string(c.error).size()), c.error);
        }
    }
    // A text without a scheme is not a web address either.
    EXPECT_FALSE(check_web_address("example.org").ok());
}

struct ResourceFiles : testing::Test {
    fs::path root, res;
    std::vector<std::string> opened;
    quorix_lib::url_handler::Launcher launch = [this](const std::string& uri) -> quorix_lib::Result<void> {
        opened.push_back(uri);
        return {};
    };
    void SetUp() override {
        // The process id keeps test runs at the same time apart; the removal clears a tree left by
        // an earlier process with the same id.
        root = fs::temp_directory_path() / ("quorix-res-" + std::to_string(getpid()));
        fs::remove_all(root);
        res = root / "share quorix";
        fs::create_directories(res / "docs");
        // This sibling's name begins with the resource directory's full name, so a plain
        // comparison of leading text would take its files for files inside.
        fs::create_directories(root / "share quorix-other");
        std::ofstream(res / "README.html") << "manual";
        std::ofstream(root / "outside.html") << "x";
        std::ofstream(root / "share quorix-other" / "a.html") << "x";
        fs::create_symlink(root / "outside.html", res / "link.html");
    }
    void TearDown() override { fs::remove_all(root); }
    std::string error_of(const std::string& name) {
        auto r = open_resource_file_in(res, name, launch);
        return r.ok() ? "ok" : r.error();
    }
};

TEST_F(ResourceFiles, StayInsideTheResourceDirectory) {
    EXPECT_EQ(error_of("README.html"), "ok");
    // Stops here if nothing was recorded, because opened[0] is read next.
    ASSERT_EQ(opened.size(), 1u);
    // The address is percent-encoded: the folder's blank must not break it.
    EXPECT_EQ(opened[0], "file://" + root.string() + "/share%20quorix/README.html");

    EXPECT_EQ(error_of("missing.html"), "Resource file not found: missing.html");
    EXPECT_EQ(error_of("../outside.html"), "Invalid resource file path: ../outside.html");
    // Outside the directory as well, but reported as not found: a missing file gets that answer
    // before its place is judged, unlike ../outside.html, which exists.
    EXPECT_EQ(error_of("../nothing.html"), "Resource file not found: ../nothing.html");
    EXPECT_EQ(error_of((root / "outside.html").string()),
              "Invalid resource file path: " + (root / "outside.html").string());
    EXPECT_EQ(error_of("../share quorix-other/a.html"), "Invalid resource file path: ../share quorix-other/a.html");
    // The link lies inside but points outside, so the place of its target decides.
    EXPECT_EQ(error_of("link.html"), "Invalid resource file path: link.html");
    // An absolute path is accepted when it leads inside; the one to outside.html above was refused
    // for its place, not its form.
    EXPECT_EQ(error_of((res / "README.html").string()), "ok");
    // An empty name stands for the resource directory itself, so the address opened last ends in a
    // slash.
    EXPECT_EQ(error_of(""), "ok");
    EXPECT_EQ(opened.back().back(), '/');
}

TEST_F(ResourceFiles, ALauncherFailureIsPassedOnWithItsPrefix) {
    auto r = open_resource_file_in(res, "README.html", [](const std::string&) -> quorix_lib::Result<void> {
        return quorix_lib::Err("no browser");
    });
    EXPECT_EQ(r.error(), "Failed to open file: no browser");
    // The directory does not exist, so the failure comes before a file is looked for. rfind with
    // position 0 tests how the message begins and leaves the rest open.
    auto unresolved = open_resource_file_in(root / "nowhere", "README.html", launch);
    EXPECT_EQ(unresolved.error().rfind("Failed to resolve resource directory: ", 0), 0u);
}

} // namespace
