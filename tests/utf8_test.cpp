// What counts as text: one table, so that the check, the replacing reader and the yes-or-no answer the
// database uses can never disagree about the same bytes.

#include "common/utf8.h"

#include <gtest/gtest.h>

namespace {

namespace utf8 = quorix_lib::utf8;

const std::string kReplacement = "\xEF\xBF\xBD";

struct Utf8Case {
    const char* name;
    std::string bytes;
    std::string lossy;
    std::string problem; // empty when valid
    friend void PrintTo(const Utf8Case& c, std::ostream* os) { *os << c.name; }
};

class Utf8 : public testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8, ChecksReplacesAndJudgesAlike) {
    const auto& c = GetParam();
    EXPECT_EQ(utf8::is_valid(c.bytes), c.problem.empty());
    EXPECT_EQ(utf8::lossy(c.bytes), c.lossy);
    const auto checked = utf8::check(c.bytes);
    EXPECT_EQ(checked.ok() ? std::string() : checked.error(), c.problem);
}

Utf8Case valid(const char* name, std::string bytes) { return {name, bytes, bytes, ""}; }

INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8,
    testing::Values(
        valid("empty", ""), valid("ascii_long", std::string(37, 'a')), valid("two_byte", "caf\xc3\xa9\n"),
        valid("three_byte", "\xe2\x82\xac"), valid("four_byte", "\xf0\x9f\x98\x80"),
        valid("nul_inside", std::string("a\0b", 3)), valid("highest", "\xf4\x8f\xbf\xbf"),
        Utf8Case{"lone_continuation", "abc\x80", "abc" + kReplacement,
                 "invalid utf-8 sequence of 1 bytes from index 3"},
        Utf8Case{"byte_ff_inside",
                 "a\xff"
                 "b",
                 "a" + kReplacement + "b", "invalid utf-8 sequence of 1 bytes from index 1"},
        Utf8Case{"two_bad_bytes", "\xff\xfe", kReplacement + kReplacement,
                 "invalid utf-8 sequence of 1 bytes from index 0"},
        // A sequence cut short at the end is incomplete; cut short before more text it is invalid.
        Utf8Case{"cut_at_the_end", std::string(16, 'x') + "\xe2\x82", std::string(16, 'x') + kReplacement,
                 "incomplete utf-8 byte sequence from index 16"},
        Utf8Case{"cut_four_byte", "\xf0\x9f", kReplacement, "incomplete utf-8 byte sequence from index 0"},
        Utf8Case{"cut_before_text",
                 "\xe2\x82"
                 "x",
                 kReplacement + "x", "invalid utf-8 sequence of 2 bytes from index 0"},
        // Overlong forms, surrogates and values above U+10FFFF: each byte of them is its own ill-formed part.
        Utf8Case{"overlong_slash", "\xc0\xaf", kReplacement + kReplacement,
                 "invalid utf-8 sequence of 1 bytes from index 0"},
        Utf8Case{"overlong_three", "\xe0\x80\xaf", kReplacement + kReplacement + kReplacement,
                 "invalid utf-8 sequence of 1 bytes from index 0"},
        Utf8Case{"surrogate", "\xed\xa0\x80", kReplacement + kReplacement + kReplacement,
                 "invalid utf-8 sequence of 1 bytes from index 0"},
        Utf8Case{"above_max", "\xf4\x90\x80\x80", kReplacement + kReplacement + kReplacement + kReplacement,
                 "invalid utf-8 sequence of 1 bytes from index 0"}),
    [](const auto& info) { return info.param.name; });

TEST(Utf8Trim, TakesUnicodeWhiteSpaceFromBothEndsOnly) {
    const std::vector<std::pair<std::string, std::string>> cases{
        {" \t Office_Laser\r\n", "Office_Laser"},
        {"\xc2\xa0\xe3\x80\x80name\xe2\x80\xa8", "name"}, // no-break, ideographic space; line separator
        {"  red\xe3\x80\x80", "red"},
        {"a b", "a b"},
        {" \t\xc2\x85\xe2\x80\xa9 ", ""},
        {"", ""},
        // Only well-formed white space counts: a stray byte, and an overlong form of a space, end the trimming.
        {" \xff ", "\xff"},
        {"x\x80 ", "x\x80"},
        {"\xc0\xa0x\xe0\x80\xa0", "\xc0\xa0x\xe0\x80\xa0"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(utf8::trim(in), out) << testing::PrintToString(in);
}

} // namespace
