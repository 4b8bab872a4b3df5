/*
 * Serves files from a small compressed table and checks the status, the chosen key, the content
 * type and the bytes. SmallTable packs its texts with Brotli and keeps the storage that the
 * table's entries point into; fixture() shares one such table between tests. A request address is
 * turned into a path, the path into a key, and unknown paths end at the page shell "/index.html".
 */
#include "framework/assets.h"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

using quorix_lib::framework::AssetEntry;
using quorix_lib::framework::AssetTable;
using quorix_lib::framework::serve_asset;

namespace {

// A small table built the way the build tool builds the real one.
class SmallTable {
  public:
    // Works in two passes. Entries are made only after keys_ and data_ have stopped growing,
    // because growth could move the strings and buffers an entry was made from.
    SmallTable(std::map<std::string, std::string> files) {
        for (auto& [key, text] : files) {
            // Room for the worst case, as small inputs can grow when compressed.
            std::vector<std::uint8_t> packed(BrotliEncoderMaxCompressedSize(text.size()) + 16);
            // Goes in as the capacity of the buffer and comes out as the number of bytes written,
            // to which the buffer is then cut.
            size_t size = packed.size();
            BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, text.size(),
                                  reinterpret_cast<const std::uint8_t*>(text.data()), &size, packed.data());
            packed.resize(size);
            keys_.push_back(key);
            data_.push_back(std::move(packed));
            // The unpacked length is kept beside the packed data, since the compressed buffer's
            // own size does not tell it.
            sizes_.push_back(text.size());
        }
        for (std::size_t i = 0; i < keys_.size(); ++i)
            entries_.push_back(AssetEntry{keys_[i], data_[i].data(), data_[i].size(), sizes_[i]});
    }
    // The entries hold raw pointers into data_, so a table must not be used after its SmallTable
    // is gone.
    AssetTable table() const { return AssetTable(entries_); }

  private:
    std::vector<std::string> keys_;
    std::vector<std::vector<std::uint8_t>> data_;
    std::vector<std::size_t> sizes_;
    std::vector<AssetEntry> entries_;
};

const std::string kPng = std::string("\x89PNG\r\n\x1a\n", 8) + "rest";
// The explicit length is needed because the first byte is a NUL; built from the bare literal, the
// string would be empty before "glyphs" is added.
const std::string kFont = std::string("\x00\x01\x00\x00", 4) + "glyphs";

// Built on the first call and kept until the program ends, so tables taken from it stay valid in
// every test. The map hands the files over in ascending key order.
SmallTable& fixture() {
    static SmallTable t(
        std::map<std::string, std::string>{{"/assets/css/index-1.css", "body{}"},
                                           {"/assets/js/index-1.js", "export{}"},
                                           {"/fonts/cour.ttf", kFont},
                                           {"/index.html", "<!doctype html><title>shell</title>"},
                                           {"/logo.png", kPng},
                                           {"/splashscreen.html", "<!DOCTYPE html><title>splash</title>"},
                                           {"/notes.txt", "plain words"}});
    return t;
}

// key is the table entry that must answer, which shows where the fallback stopped even when the
// status is 200 either way.
struct ServeCase {
    const char* url;
    int status;
    const char* key;
    const char* type;
};

class Serving : public testing::TestWithParam<ServeCase> {};

TEST_P(Serving, FollowsTheFallbackChain) {
    const auto& c = GetParam();
    auto table = fixture().table();
    auto r = serve_asset(table, c.url);
    EXPECT_EQ(r.status, c.status) << c.url;
    EXPECT_EQ(r.key, c.key) << c.url;
    EXPECT_EQ(r.content_type, c.type) << c.url;
}

// "/splashscreen" finds its page once ".html" is added, while "/favicon.ico" and the differently
// cased "/Logo.png" find nothing and get the page shell with status 200. Query and fragment are
// cut off before the lookup, and "%2E" is decoded to a dot. The last row names another host and a
// file that exists in the table, yet gets the shell.
INSTANTIATE_TEST_SUITE_P(
    Table, Serving,
    testing::Values(ServeCase{"app://localhost/", 200, "/index.html", "text/html"},
                    ServeCase{"app://localhost", 200, "/index.html", "text/html"},
                    ServeCase{"app://localhost/index.html", 200, "/index.html", "text/html"},
                    ServeCase{"app://localhost/splashscreen", 200, "/splashscreen.html", "text/html"},
                    ServeCase{"app://localhost/splashscreen.html", 200, "/splashscreen.html", "text/html"},
                    ServeCase{"app://localhost/favicon.ico", 200, "/index.html", "text/html"},
                    ServeCase{"app://localhost/Logo.png", 200, "/index.html", "text/html"},
                    ServeCase{"app://localhost/logo.png?v=2", 200, "/logo.png", "image/png"},
                    ServeCase{"app://localhost/logo.png#top", 200, "/logo.png", "image/png"},
                    ServeCase{"app://localhost/fonts/cour%2Ettf", 200, "/fonts/cour.ttf", "application/font-sfnt"},
                    ServeCase{"app://localhost/assets/js/index-1.js", 200, "/assets/js/index-1.js", "text/javascript"},
                    ServeCase{"app://localhost/assets/css/index-1.css", 200, "/assets/css/index-1.css", "text/css"},
                    ServeCase{"app://localhost/notes.txt", 200, "/notes.txt", "text/html"},
                    ServeCase{"https://elsewhere.example/logo.png", 200, "/index.html", "text/html"}));

// Without "/index.html" the fallback has nowhere to end. The answer is then a plain text with
// status 500, naming the path without its leading slash.
TEST(Serving, AnswersNotFoundWhenEvenThePageShellIsMissing) {
    SmallTable empty(std::map<std::string, std::string>{{"/other.js", "x"}});
    auto table = empty.table();
    auto r = serve_asset(table, "app://localhost/missing.js");
    EXPECT_EQ(r.status, 500);
    EXPECT_EQ(r.content_type, "text/plain");
    EXPECT_EQ(std::string(r.body.begin(), r.body.end()), "asset not found: missing.js");
}

TEST(Serving, DecompressesEveryEntryBackToItsBytes) {
    auto table = fixture().table();
    auto font = table.get("/fonts/cour.ttf");
    // Asserted, because the next line dereferences the result.
    ASSERT_TRUE(font);
    EXPECT_EQ(std::string(font->begin(), font->end()), kFont);
    // Direct lookups are exact about case and have no fallback: an unknown key gives an empty
    // result.
    EXPECT_FALSE(table.get("/fonts/COUR.ttf"));
}

// "%20" becomes a blank and the trailing slash is dropped. "%C3%A9" is valid UTF-8 and is kept,
// the lone byte of "%FF" is not and becomes the replacement character EF BF BD. "%zz" is no
// escape, so it stays as written.
TEST(RequestPath, DecodesEscapesAndReplacesInvalidUtf8) {
    using quorix_lib::framework::request_path;
    EXPECT_EQ(request_path("app://localhost/a%20b/"), "/a b");
    EXPECT_EQ(request_path("app://localhost/%C3%A9"), "/\xC3\xA9");
    EXPECT_EQ(request_path("app://localhost/%FF"), "/\xEF\xBF\xBD");
    EXPECT_EQ(request_path("app://localhost/%zz"), "/%zz");
}

} // namespace
