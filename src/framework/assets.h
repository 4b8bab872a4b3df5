#pragma once

// The embedded front end: a table of Brotli-compressed files compiled into the executable, and the
// answer to a page's request for a URL of the application's own origin.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quorix_lib::framework {

inline constexpr std::string_view kAppOrigin = "app://localhost";

struct AssetEntry {
    std::string_view key; // the file's path in the built front end, with a leading "/"
    const std::uint8_t* data;
    std::size_t size;          // compressed
    std::size_t original_size; // after decompression
};

class AssetTable {
  public:
    // Entries sorted by key.
    explicit AssetTable(std::span<const AssetEntry> entries) : entries_(entries) {}

    // The decompressed file, or none when the key is absent (exact comparison) or its stream is broken.
    std::optional<std::vector<std::uint8_t>> get(std::string_view key) const;
    std::span<const AssetEntry> entries() const { return entries_; }

  private:
    std::span<const AssetEntry> entries_;
};

std::optional<std::vector<std::uint8_t>> brotli_decompress(const std::uint8_t* data, std::size_t size,
                                                           std::size_t original_size);

struct AssetResponse {
    int status = 200;
    std::string content_type;
    std::vector<std::uint8_t> body;
    std::string key; // which entry answered; empty when none did
};

// The path a URL asks for: cut at "?"/"#", only our origin, one trailing "/" off, percent escapes decoded
// (invalid UTF-8 becomes U+FFFD). Empty for the root and for other origins.
std::string request_path(std::string_view url, std::string_view origin = kAppOrigin);

// Looks the URL up with the fallbacks: "/p", "p.html", "p/index.html", then "index.html".
AssetResponse serve_asset(const AssetTable& table, std::string_view url, std::string_view origin = kAppOrigin);

// Content type from the data's signature, else from the extension, else "text/html".
std::string content_type_for(std::string_view path, std::span<const std::uint8_t> data);

} // namespace quorix_lib::framework
