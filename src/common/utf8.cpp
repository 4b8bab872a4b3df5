#include "common/utf8.h"

#include <cstdint>
#include <cstring>

namespace quorix_lib::utf8 {

namespace {

std::uint8_t byte_at(std::string_view s, std::size_t i) { return static_cast<std::uint8_t>(s[i]); }

// Length of the well-formed sequence at s[i], or 0 with `bad` set to the length of the maximal ill-formed
// subpart there (at least 1).
std::size_t sequence_at(std::string_view s, std::size_t i, std::size_t& bad) {
    const std::uint8_t b0 = byte_at(s, i);
    if (b0 < 0x80) return 1;
    std::size_t need;
    std::uint8_t lo = 0x80, hi = 0xBF; // the second byte's range
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        need = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        need = 3;
        if (b0 == 0xE0) lo = 0xA0; // no overlong forms
        if (b0 == 0xED) hi = 0x9F; // no surrogates
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        need = 4;
        if (b0 == 0xF0) lo = 0x90; // no overlong forms
        if (b0 == 0xF4) hi = 0x8F; // nothing above U+10FFFF
    } else {
        bad = 1;
        return 0;
    }
    std::size_t k = 1;
    for (; k < need; ++k) {
        if (i + k >= s.size()) break;
        const std::uint8_t b = byte_at(s, i + k);
        if (b < (k == 1 ? lo : 0x80) || b > (k == 1 ? hi : 0xBF)) break;
    }
    if (k == need) return need;
    bad = k;
    return 0;
}

// The code point of the well-formed sequence of `len` bytes at s[i].
char32_t decode_at(std::string_view s, std::size_t i, std::size_t len) {
    auto b = [&](std::size_t k) { return static_cast<char32_t>(byte_at(s, i + k)); };
    switch (len) {
    case 1: return b(0);
    case 2: return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
    case 3: return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
    default: return ((b(0) & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F);
    }
}

bool is_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// The white-space character whose sequence starts at s[i], if one does: its length, else 0.
std::size_t white_space_at(std::string_view s, std::size_t i) {
    std::size_t bad = 0;
    const std::size_t len = sequence_at(s, i, bad);
    return len && is_white_space(decode_at(s, i, len)) ? len : 0;
}

} // namespace

bool is_valid(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        // Stored designs are mostly ASCII: eight plain bytes at a time.
        if (bytes.size() - i >= 8) {
            std::uint64_t word;
            std::memcpy(&word, bytes.data() + i, sizeof word);
            if ((word & 0x8080808080808080ULL) == 0) {
                i += 8;
                continue;
            }
        }
        std::size_t bad = 0;
        const std::size_t len = sequence_at(bytes, i, bad);
        if (!len) return false;
        i += len;
    }
    return true;
}

Result<void> check(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        std::size_t bad = 0;
        const std::size_t len = sequence_at(bytes, i, bad);
        if (!len) {
            const std::uint8_t lead = byte_at(bytes, i);
            if (i + bad >= bytes.size() && lead >= 0xC2 && lead <= 0xF4)
                return Err("incomplete utf-8 byte sequence from index " + std::to_string(i));
            return Err("invalid utf-8 sequence of " + std::to_string(bad) + " bytes from index " + std::to_string(i));
        }
        i += len;
    }
    return {};
}

std::string lossy(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        std::size_t bad = 0;
        const std::size_t len = sequence_at(bytes, i, bad);
        if (len) {
            out.append(bytes.substr(i, len));
            i += len;
        } else {
            out += "\xEF\xBF\xBD";
            i += bad;
        }
    }
    return out;
}

std::string_view trim(std::string_view s) {
    std::size_t begin = 0;
    while (begin < s.size()) {
        const std::size_t len = white_space_at(s, begin);
        if (!len) break;
        begin += len;
    }
    std::size_t end = s.size();
    while (end > begin) {
        // Step back to the start of the last sequence (at most 4 bytes).
        std::size_t start = end - 1;
        while (start > begin && end - start < 4 && (byte_at(s, start) & 0xC0) == 0x80) --start;
        if (white_space_at(s, start) != end - start) break;
        end = start;
    }
    return s.substr(begin, end - begin);
}

} // namespace quorix_lib::utf8
