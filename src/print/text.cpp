/*
 * Lower-cases a UTF-8 string for keyword matching in one pass, copying the bytes it does not fold.
 */
#include "print/text.h"

namespace quorix_lib::text {

std::string fold_for_keywords(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c >= 'A' && c <= 'Z') {
            out += static_cast<char>(c - 'A' + 'a');
        } else if (s.compare(i, 3, "\xE2\x84\xAA") == 0) { // KELVIN SIGN
            out += 'k';
            // The loop's own step takes the last byte of the three, and likewise of the two below.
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
