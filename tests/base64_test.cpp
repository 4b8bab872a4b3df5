/*
 * Pins a strict Base64 decoder, including the exact error for each kind of bad text, and checks
 * that encoding reverses it. The table goes through outcome(), which turns a result into one
 * comparable string.
 */
#include "common/base64.h"

#include <gtest/gtest.h>

namespace {

using quorix_lib::base64::decode;
using quorix_lib::base64::encode;

struct DecodeCase {
    std::string text;
    std::string expected; // "=" then the bytes, or the error text
};

// The leading "=" marks success, so decoded bytes cannot be mistaken for an error text and an
// empty result still differs from a failure.
std::string outcome(const std::string& text) {
    auto r = decode(text);
    if (!r.ok()) return r.error();
    return "=" + std::string(r.value().begin(), r.value().end());
}

class StrictDecode : public testing::TestWithParam<DecodeCase> {};

TEST_P(StrictDecode, AcceptsOnlyCanonicalText) { EXPECT_EQ(outcome(GetParam().text), GetParam().expected); }

// Errors give the byte's decimal value and its offset from 0. In "TR==" the R stands for 17,
// binary 010001: its top two bits complete the byte, the other four must be zero but are 0001, so
// symbol 82 at offset 1 is refused. "TQ==" passes because Q is 16, binary 010000.
INSTANTIATE_TEST_SUITE_P(
    Cases, StrictDecode,
    testing::Values(
        DecodeCase{"TWFu", "=Man"}, DecodeCase{"TWE=", "=Ma"}, DecodeCase{"TQ==", "=M"}, DecodeCase{"", "="},
        DecodeCase{"+/+/", "=\xfb\xff\xbf"},
        // outside the alphabet: white space, line breaks, URL-safe symbols
        DecodeCase{"TWFu\nTWFu", "Invalid byte 10, offset 4."}, DecodeCase{"TW Fu", "Invalid byte 32, offset 2."},
        DecodeCase{"TWFuTWF\n", "Invalid byte 10, offset 7."}, DecodeCase{"TW-_", "Invalid byte 45, offset 2."},
        DecodeCase{"TWFu\r\n", "Invalid byte 13, offset 4."},
        // "=" where none may stand: inside the text, in the first two places of a group, one too many
        DecodeCase{"TQ==TWFu", "Invalid byte 61, offset 2."}, DecodeCase{"T===", "Invalid byte 61, offset 1."},
        DecodeCase{"====", "Invalid byte 61, offset 0."}, DecodeCase{"TWFu====", "Invalid byte 61, offset 4."},
        DecodeCase{"TQ===", "Invalid byte 61, offset 2."}, DecodeCase{"TWE==", "Invalid byte 61, offset 3."},
        // one 6-bit group left over
        DecodeCase{"TWFuT", "Encoded text cannot have a 6-bit remainder."},
        DecodeCase{"T", "Encoded text cannot have a 6-bit remainder."},
        // padding stripped or short
        DecodeCase{"TWE", "Invalid padding"}, DecodeCase{"TQ", "Invalid padding"}, DecodeCase{"TQ=", "Invalid padding"},
        DecodeCase{"TWFuTQ", "Invalid padding"},
        // bits beyond the last whole byte
        DecodeCase{"TR==", "Invalid last symbol 82, offset 1."},
        DecodeCase{"TWF=", "Invalid last symbol 70, offset 2."},
        DecodeCase{"TWFuTWH=", "Invalid last symbol 72, offset 6."}));

TEST(Base64, EncodesWithPaddingAndRoundTripsEveryByte) {
    std::vector<std::uint8_t> all(256);
    for (int i = 0; i < 256; ++i) all[i] = static_cast<std::uint8_t>(i);
    // The lengths cover each remainder modulo 3, so no padding, one "=" and two "=" all occur; 256
    // takes in every byte value.
    for (std::size_t n : {0u, 1u, 2u, 3u, 4u, 255u, 256u}) {
        std::vector<std::uint8_t> part(all.begin(), all.begin() + n);
        auto text = encode(part);
        EXPECT_EQ(text.size() % 4, 0u);
        auto back = decode(text);
        // Asserted, since the value is read only from a successful result.
        ASSERT_TRUE(back.ok()) << back.error();
        EXPECT_EQ(back.value(), part);
    }
    EXPECT_EQ(encode(std::vector<std::uint8_t>{'M'}), "TQ==");
    EXPECT_EQ(encode(std::vector<std::uint8_t>{'M', 'a'}), "TWE=");
}

} // namespace
