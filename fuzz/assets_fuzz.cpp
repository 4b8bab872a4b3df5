// The asset lookup over any URL a page can ask for: the path taken from it, the fallbacks, and the
// answer, against a small table of compressed files like the embedded one (and one without index.html,
// where a miss answers 500).

#include <brotli/encode.h>

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "common/utf8.h"
#include "framework/assets.h"
#include "fuzz_check.h"

using namespace quorix_lib::framework;

namespace {

// Owns the contents, their compressed copies and the entries that point into those copies. A
// copied Table would have entries pointing at the original's buffers, so both instances are
// function statics handed out by const reference.
struct Table {
    std::map<std::string, std::string> files; // key -> content
    std::vector<std::vector<std::uint8_t>> compressed;
    std::vector<AssetEntry> entries;

    explicit Table(std::map<std::string, std::string> f) : files(std::move(f)) {
        for (const auto& [key, content] : files) {
            std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(content.size()) + 16);
            // n goes in as the room in out and comes back as the number of bytes written, to which
            // the resize then cuts the buffer.
            std::size_t n = out.size();
            BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, content.size(),
                                  reinterpret_cast<const std::uint8_t*>(content.data()), &n, out.data());
            out.resize(n);
            compressed.push_back(std::move(out));
        }
        // Walks the map in the same order as the loop above, so i pairs each key with its own
        // compressed buffer.
        std::size_t i = 0;
        for (const auto& [key, content] : files) {
            entries.push_back(AssetEntry{key, compressed[i].data(), compressed[i].size(), content.size()});
            ++i;
        }
    }
    AssetTable table() const { return AssetTable(entries); }
};

// Built on the first call and kept for the whole run, so the files are compressed once and not per
// input. The font is given with its length because it holds NUL bytes, at which a plain literal
// would end.
const Table& with_index() {
    static const Table t({
        {"/index.html", "<!doctype html><title>main</title>"},
        {"/splashscreen.html", "<html>splash</html>"},
        {"/assets/js/index-abc.js", "console.log(1)"},
        {"/assets/css/index-abc.css", "body{}"},
        {"/docs/index.html", "docs"},
        {"/fonts/cour.ttf", std::string("\0\1\0\0font", 8)},
        {"/logo.png", std::string("\x89PNG\r\n\x1a\n....", 12)},
    });
    return t;
}

const Table& without_index() {
    static const Table t({{"/a.js", "a"}, {"/b/index.html", "b"}});
    return t;
}

void check_answer(const Table& t, std::string_view url) {
    const std::string path = request_path(url);
    FUZZ_CHECK(quorix_lib::utf8::is_valid(path));
    // Takes off one leading slash, since the keys below are rebuilt as "/" + p: "/docs" gives
    // "docs", which allows /docs, /docs.html, /docs/index.html or the root page. An empty path
    // counts as index.html.
    std::string p = path.empty() ? "index.html" : path.front() == '/' ? path.substr(1) : path;
    const AssetResponse answer = serve_asset(t.table(), url);
    if (answer.status == 200) {
        FUZZ_CHECK(answer.key == "/" + p || answer.key == "/" + p + ".html" || answer.key == "/" + p + "/index.html" ||
                   answer.key == "/index.html");
        auto file = t.files.find(answer.key);
        FUZZ_CHECK(file != t.files.end());
        // The table stores compressed bytes, so equality with the original content shows that the
        // body was unpacked whole.
        FUZZ_CHECK(std::string(answer.body.begin(), answer.body.end()) == file->second);
        FUZZ_CHECK(!answer.content_type.empty());
    } else {
        FUZZ_CHECK(answer.status == 500 && answer.key.empty() && answer.content_type == "text/plain");
        FUZZ_CHECK(std::string(answer.body.begin(), answer.body.end()) == "asset not found: " + p);
        FUZZ_CHECK(t.files.find("/index.html") == t.files.end());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // As a full URL of our origin, and as sent: a foreign or malformed URL must answer the page shell.
    const std::string own = std::string(kAppOrigin) + std::string(text);
    for (std::string_view url : {std::string_view(own), text}) {
        check_answer(with_index(), url);
        check_answer(without_index(), url);
    }
    (void)content_type_for(text, std::span<const std::uint8_t>(data, size));
    return 0;
}
