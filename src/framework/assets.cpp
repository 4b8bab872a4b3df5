/*
 * Turns a URL of the application's origin into a response from the embedded, compressed files.
 * serve_asset gets a decoded path from request_path, tries a list of keys on the table, and labels
 * the first file that decompresses with a content type. The table is searched and unpacked anew
 * for each request; nothing is cached here.
 */
#include "framework/assets.h"

#include <brotli/decode.h>

#include <algorithm>
#include <cctype>

#include "common/utf8.h"

namespace quorix_lib::framework {

std::optional<std::vector<std::uint8_t>> brotli_decompress(const std::uint8_t* data, std::size_t size,
                                                           std::size_t original_size) {
    std::vector<std::uint8_t> out(original_size);
    // In: the room in the output buffer. Out: the number of bytes actually written, so a stream
    // shorter than recorded is caught below.
    std::size_t decoded = original_size;
    // One extra byte of room would hide a stream that decodes longer than recorded; exact size is required.
    if (BrotliDecoderDecompress(size, data, &decoded, out.data()) != BROTLI_DECODER_RESULT_SUCCESS) return std::nullopt;
    if (decoded != original_size) return std::nullopt;
    return out;
}

std::optional<std::vector<std::uint8_t>> AssetTable::get(std::string_view key) const {
    // Binary search, which finds keys only if the entries are sorted by the same byte order that
    // string_view's < uses. It returns the first key not less than the wanted one, hence the
    // equality check.
    auto it = std::lower_bound(entries_.begin(), entries_.end(), key,
                               [](const AssetEntry& e, std::string_view k) { return e.key < k; });
    if (it == entries_.end() || it->key != key) return std::nullopt;
    return brotli_decompress(it->data, it->size, it->original_size);
}

namespace {

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string percent_decode(std::string_view text) {
    std::string bytes;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // An escape needs two more characters and both must be hex digits. Otherwise the "%" is
        // kept as plain text, so "100%" and "%zz" pass through unchanged.
        if (text[i] == '%' && i + 2 < text.size()) {
            int hi = hex_value(text[i + 1]), lo = hex_value(text[i + 2]);
            if (hi >= 0 && lo >= 0) {
                bytes += static_cast<char>(hi * 16 + lo);
                i += 2;
                continue;
            }
        }
        bytes += text[i];
    }
    // Checked only once all bytes are joined, since one character can span several escapes:
    // "%C3%A9" is two bytes but one letter.
    return utf8::lossy(bytes);
}

bool starts_with_ci(std::span<const std::uint8_t> data, std::size_t from, std::string_view prefix) {
    if (data.size() < from + prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(data[from + i]) != std::tolower(static_cast<unsigned char>(prefix[i]))) return false;
    }
    return true;
}

} // namespace

std::string request_path(std::string_view url, std::string_view origin) {
    auto cut = url.find_first_of("?#");
    if (cut != std::string_view::npos) url = url.substr(0, cut);
    std::string_view path;
    if (url.substr(0, origin.size()) == origin) path = url.substr(origin.size());
    if (!path.empty() && path.back() == '/') path.remove_suffix(1);
    return percent_decode(path);
}

std::string content_type_for(std::string_view path, std::span<const std::uint8_t> data) {
    // The signature is tested before the extension, so a PNG stored under another extension is
    // still served as a PNG.
    static const std::uint8_t png[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (data.size() >= sizeof png && std::equal(png, png + sizeof png, data.begin())) return "image/png";
    if (data.size() >= 4) {
        bool truetype = (data[0] == 0x00 && data[1] == 0x01 && data[2] == 0x00 && data[3] == 0x00) ||
                        starts_with_ci(data, 0, "true") || starts_with_ci(data, 0, "OTTO");
        if (truetype) return "application/font-sfnt";
    }
    std::size_t lead = 0;
    // Skip a UTF-8 byte order mark and then any white space, which may precede the markup.
    if (data.size() >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF) lead = 3;
    while (lead < data.size() && std::isspace(data[lead])) ++lead;
    if (starts_with_ci(data, lead, "<!doctype html") || starts_with_ci(data, lead, "<html")) return "text/html";

    auto dot = path.find_last_of('.');
    auto slash = path.find_last_of('/');
    // The dot must come after the last slash to start an extension: in "/v1.2/page" it belongs to
    // a directory, and the type falls through to "text/html".
    if (dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash)) {
        std::string ext(path.substr(dot + 1));
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
        if (ext == "html" || ext == "htm") return "text/html";
        if (ext == "js" || ext == "mjs") return "text/javascript";
        if (ext == "css") return "text/css";
        if (ext == "svg") return "image/svg+xml";
        if (ext == "json") return "application/json";
        if (ext == "woff2") return "font/woff2";
    }
    return "text/html";
}

AssetResponse serve_asset(const AssetTable& table, std::string_view url, std::string_view origin) {
    std::string path = request_path(url, origin);
    if (path.empty()) {
        path = "index.html";
    } else if (path.front() == '/') {
        path.erase(0, 1);
    }
    // For "settings" this tries "/settings", "/settings.html", "/settings/index.html" and
    // "/index.html". An unknown path therefore gets the front page with status 200, and the error
    // below is reached only when "/index.html" cannot be read either.
    const std::string candidates[] = {"/" + path, "/" + path + ".html", "/" + path + "/index.html", "/index.html"};
    for (const auto& key : candidates) {
        auto body = table.get(key);
        if (!body) continue;
        AssetResponse response;
        response.status = 200;
        // The type follows the key that answered, not the path asked for, so a fallback to
        // "/index.html" is not labelled by the requested extension.
        response.content_type = content_type_for(key, *body);
        response.body = std::move(*body);
        response.key = key;
        return response;
    }
    AssetResponse missing;
    missing.status = 500;
    missing.content_type = "text/plain";
    std::string text = "asset not found: " + path;
    missing.body.assign(text.begin(), text.end());
    return missing;
}

} // namespace quorix_lib::framework
