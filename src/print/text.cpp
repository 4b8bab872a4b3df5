#include "print/text.h"

#include <cstdint>

namespace quorix_lib::text {

namespace {

// Length of the well-formed sequence at s[i], or 0 with `bad` set to the length of the maximal ill-formed
// subpart to replace (at least 1).
std::size_t sequence_at(std::string_view s, std::size_t i, std::size_t& bad) {
    auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(s[k]); };
    std::uint8_t b0 = byte(i);
    if (b0 < 0x80) return 1;
    std::size_t need;
    std::uint8_t lo = 0x80, hi = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        need = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        need = 3;
        if (b0 == 0xE0) lo = 0xA0;
        if (b0 == 0xED) hi = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        need = 4;
        if (b0 == 0xF0) lo = 0x90;
        if (b0 == 0xF4) hi = 0x8F;
    } else {
        bad = 1;
        return 0;
    }
    std::size_t k = 1;
    for (; k < need; ++k) {
        if (i + k >= s.size()) break;
        std::uint8_t b = byte(i + k);
        std::uint8_t l = k == 1 ? lo : 0x80, h = k == 1 ? hi : 0xBF;
        if (b < l || b > h) break;
    }
    if (k == need) return need;
    bad = k;
    return 0;
}

// The code point of the well-formed sequence of `len` bytes at s[i].
char32_t decode_at(std::string_view s, std::size_t i, std::size_t len) {
    auto b = [&](std::size_t k) { return static_cast<char32_t>(static_cast<std::uint8_t>(s[i + k])); };
    switch (len) {
    case 1:
        return b(0);
    case 2:
        return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
    case 3:
        return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
    default:
        return ((b(0) & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F);
    }
}

bool is_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

} // namespace

std::string utf8_lossy(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        std::size_t bad = 0;
        std::size_t len = sequence_at(bytes, i, bad);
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

Result<void> check_utf8(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        std::size_t bad = 0;
        std::size_t len = sequence_at(bytes, i, bad);
        if (!len) {
            if (i + bad >= bytes.size() && static_cast<std::uint8_t>(bytes[i]) >= 0xC2 &&
                static_cast<std::uint8_t>(bytes[i]) <= 0xF4)
                return Err("incomplete utf-8 byte sequence from index " + std::to_string(i));
            return Err("invalid utf-8 sequence of " + std::to_string(bad) + " bytes from index " + std::to_string(i));
        }
        i += len;
    }
    return {};
}

std::string_view trim(std::string_view s) {
    // Only valid sequences count as white space; a stray byte ends the trimming.
    std::size_t begin = 0;
    while (begin < s.size()) {
        std::size_t bad = 0;
        std::size_t len = sequence_at(s, begin, bad);
        if (!len || !is_white_space(decode_at(s, begin, len))) break;
        begin += len;
    }
    std::size_t end = s.size();
    while (end > begin) {
        // Step back to the start of the last sequence (at most 4 bytes).
        std::size_t start = end - 1;
        while (start > begin && end - start < 4 && (static_cast<std::uint8_t>(s[start]) & 0xC0) == 0x80) --start;
        std::size_t bad = 0;
        std::size_t len = sequence_at(s, start, bad);
        if (len != end - start || !is_white_space(decode_at(s, start, len))) break;
        end = start;
    }
    return s.substr(begin, end - begin);
}

bool is_blank(std::string_view s) { return trim(s).empty(); }

std::string fold_for_keywords(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c >= 'A' && c <= 'Z') {
            out += static_cast<char>(c - 'A' + 'a');
        } else if (s.compare(i, 3, "\xE2\x84\xAA") == 0) { // KELVIN SIGN
            out += 'k';
            i += 2;
        } else if (s.compare(i, 2, "\xC4\xB0") == 0) { // LATIN CAPITAL LETTER I WITH DOT ABOVE
            out += "i\xCC\x87";
            i += 1;
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace quorix_lib::text
