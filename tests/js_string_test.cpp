/*
 * Checks escape_js_string against a table of inputs and exact outputs. Characters that would end
 * or break a JavaScript literal must come out escaped, and all the other bytes in the table, even
 * a cut-short UTF-8 sequence, must come out as they went in.
 */
#include "framework/js_string.h"

#include <gtest/gtest.h>

using quorix_lib::framework::escape_js_string;

namespace {

// The row of control characters gives its length, 6, because a string built from the bare literal
// would stop at the NUL after the a.
TEST(JsString, EscapesWhatWouldEndOrBreakALiteral) {
    struct Case {
        const char* what;
        std::string in;
        std::string out;
    } cases[] = {
        {"plain text", "main", "main"},
        {"double quote", "a\"b", "a\\\"b"},
        {"backslash", "a\\b", "a\\\\b"},
        {"a backslash before a quote stays two escapes", "\\\"", "\\\\\\\""},
        {"line feed", "a\nb", "a\\nb"},
        {"carriage return", "a\rb", "a\\rb"},
        {"line separator", "one\xE2\x80\xA8two", "one\\u2028two"},
        {"paragraph separator", "one\xE2\x80\xA9two", "one\\u2029two"},
        {"other control characters", std::string("a\0b\tc\x1F", 6), "a\\u0000b\\u0009c\\u001f"},
        {"a closing script tag", "</script>", "\\u003c/script>"},
        // Neighbours of the separators in the same block are ordinary characters.
        {"en quad and narrow no-break space", "\xE2\x80\x80\xE2\x80\xAF", "\xE2\x80\x80\xE2\x80\xAF"},
        {"other UTF-8 text", "\xC3\x89tiquette \xE2\x82\xAC", "\xC3\x89tiquette \xE2\x82\xAC"},
        {"a separator cut short at the end", "a\xE2\x80", "a\xE2\x80"},
    };
    for (const auto& c : cases) EXPECT_EQ(escape_js_string(c.in), c.out) << c.what;
}

} // namespace
