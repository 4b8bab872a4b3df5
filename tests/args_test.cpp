/*
 * Reads command arguments out of a payload through Reader and pins both the values and the full
 * refusal texts. A payload is either JSON, from which arguments are taken by key, or raw bytes,
 * which are taken whole; asking for the wrong kind is an error. The command name given to Reader
 * shows up in those texts, so each test passes the name it expects to read back.
 */
#include "common/args.h"

#include <gtest/gtest.h>

using nlohmann::json;
using quorix_lib::args::Bytes;
using quorix_lib::args::Payload;
using quorix_lib::args::Reader;

namespace {

// The JSON text is parsed by the test, so a row describes the whole payload, not only the value
// under "id".
struct IntegerCase {
    const char* args;
    const char* expected; // "ok:<value>" or the refusal text
};

class IntegerArgument : public testing::TestWithParam<IntegerCase> {};

TEST_P(IntegerArgument, ReadsOnlyWholeNumbersInRange) {
    const auto& c = GetParam();
    Payload payload = json::parse(c.args);
    Reader reader("delete_label", payload);
    auto id = reader.integer("id");
    // Value and error are folded into one string, so a single comparison covers both outcomes and
    // an unexpected one shows its text.
    std::string got = id.ok() ? "ok:" + std::to_string(id.value()) : id.error();
    EXPECT_EQ(got, c.expected);
}

// An empty object, null, an array and a key in another case all count as a missing key, while a
// null under the right key is a wrong type. A number written with a fraction or an exponent is
// refused even when it is whole: 12.0 stays a floating point value, and 1e3 is reported as 1000.0.
// 9223372036854775807 is the largest 64-bit signed value, so one more is an integer of the right
// type but out of range.
INSTANTIATE_TEST_SUITE_P(
    Cases, IntegerArgument,
    testing::Values(
        IntegerCase{R"({"id":12})", "ok:12"}, IntegerCase{R"({"id":-1})", "ok:-1"},
        IntegerCase{R"({"id":9223372036854775807})", "ok:9223372036854775807"},
        IntegerCase{R"({})",
                    "invalid args `id` for command `delete_label`: command delete_label missing required key id"},
        IntegerCase{R"(null)",
                    "invalid args `id` for command `delete_label`: command delete_label missing required key id"},
        IntegerCase{R"([12])",
                    "invalid args `id` for command `delete_label`: command delete_label missing required key id"},
        IntegerCase{R"({"ID":12})",
                    "invalid args `id` for command `delete_label`: command delete_label missing required key id"},
        IntegerCase{R"({"id":7.5})",
                    "invalid args `id` for command `delete_label`: invalid type: floating point `7.5`, expected i64"},
        IntegerCase{R"({"id":12.0})",
                    "invalid args `id` for command `delete_label`: invalid type: floating point `12.0`, expected i64"},
        IntegerCase{
            R"({"id":1e3})",
            "invalid args `id` for command `delete_label`: invalid type: floating point `1000.0`, expected i64"},
        IntegerCase{
            R"({"id":9223372036854775808})",
            "invalid args `id` for command `delete_label`: invalid value: integer `9223372036854775808`, expected i64"},
        IntegerCase{R"({"id":"12"})",
                    "invalid args `id` for command `delete_label`: invalid type: string \"12\", expected i64"},
        IntegerCase{R"({"id":null})",
                    "invalid args `id` for command `delete_label`: invalid type: null, expected i64"}));

// The text says "key key" because the argument itself is called key.
TEST(Arguments, BytesPayloadIsRefusedForEveryKey) {
    Payload payload = Bytes{1, 2, 3};
    Reader reader("get_label_by_key", payload);
    EXPECT_EQ(
        reader.string("key").error(),
        "invalid args `key` for command `get_label_by_key`: command get_label_by_key expected a value for key key "
        "but the IPC call used a bytes payload");
    // Optional arguments are refused too: the call did not carry JSON at all.
    EXPECT_FALSE(reader.optional_i32("dpi").ok());
}

// The length 24 is given because the text holds a NUL, at which a plain literal would end: 19
// bytes up to the line end, the NUL, then the 4 of "tail". The literal is split before "e" since e
// is a hex digit and would otherwise be drawn into the \x9f escape.
TEST(Arguments, ABytesPayloadIsReadWholeAndAJsonOneRefused) {
    // Everything passes as it is: characters outside ASCII, quotes, a line end and a NUL byte.
    const std::string text("{\"name\":\"Gr\xc3\xbc\xc3\x9f"
                           "e\"}\n\0tail",
                           24);
    Payload bytes = Bytes(text.begin(), text.end());
    EXPECT_EQ(Reader("keep_recovery_copy", bytes).bytes().value(), text);
    Payload none = Bytes{};
    // An empty bytes payload is a valid empty text, not a missing argument.
    EXPECT_EQ(Reader("keep_recovery_copy", none).bytes().value(), "");
    // A JSON string with the very same text is still refused: the kind of payload decides, not its
    // content.
    Payload json_text = json(text);
    EXPECT_EQ(Reader("keep_recovery_copy", json_text).bytes().error(),
              "invalid args for command `keep_recovery_copy`: command keep_recovery_copy expected a bytes payload "
              "but the IPC call used a JSON value");
}

// Two layers are checked: the outer result says whether the argument was acceptable, the inner
// optional whether it was given.
TEST(Arguments, OptionalValuesAreUnsetWhenMissingOrNull) {
    Payload payload = json::parse(R"({"rotate90":null,"dpi":300})");
    Reader reader("print_raw_image_cross_platform", payload);
    EXPECT_FALSE(reader.optional_bool("rotate90").value().has_value());
    // Compares the optional with the number, so an unset value would fail here too.
    EXPECT_EQ(reader.optional_i32("dpi").value(), 300);
    EXPECT_FALSE(reader.optional_i32("missing").value().has_value());

    // 2147483648 is one above the 32-bit maximum. It fits in 64 bits, so only the narrower range
    // check can refuse it.
    Payload too_big = json::parse(R"({"dpi":2147483648})");
    EXPECT_EQ(Reader("print_raw_image", too_big).optional_i32("dpi").error(),
              "invalid args `dpi` for command `print_raw_image`: invalid value: integer `2147483648`, expected i32");
}

// The integer 50 is accepted as 50.0, but true is not taken as 1. Both 50 and -1.25 have exact
// binary forms, so the plain equality checks hold.
TEST(Arguments, NumbersTakeIntegersAsReals) {
    Payload payload = json::parse(R"({"labelWidthMm":50,"offsetXMm":-1.25,"bad":true})");
    Reader reader("print_raw_image", payload);
    EXPECT_EQ(reader.number("labelWidthMm").value(), 50.0);
    EXPECT_EQ(reader.number("offsetXMm").value(), -1.25);
    EXPECT_EQ(reader.number("bad").error(),
              "invalid args `bad` for command `print_raw_image`: invalid type: boolean `true`, expected f64");
}

} // namespace
