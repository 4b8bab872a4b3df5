/*
 * Escapes in one pass over the bytes, appending to a string that starts with room for the
 * unescaped length and grows as escapes lengthen it.
 */
#include "framework/js_string.h"

#include <cstdio>

namespace quorix_lib::framework {

std::string escape_js_string(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '"': out += "\\\""; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '<': out += "\\u003c"; break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
                out += escaped;
            } else if (text.compare(i, 3, "\xE2\x80\xA8") == 0) {
                out += "\\u2028";
                // With the loop's own increment this passes all three bytes of the sequence.
                i += 2;
            } else if (text.compare(i, 3, "\xE2\x80\xA9") == 0) {
                out += "\\u2029";
                i += 2;
            } else {
                out += c;
            }
        }
    }
    return out;
}

} // namespace quorix_lib::framework
