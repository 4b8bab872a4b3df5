/*
 * Turns text into bytes and back through one 64-symbol alphabet. Decoding checks symbols and
 * padding before it sizes the output, then unpacks full groups of four symbols into three bytes
 * each and treats a shorter last group apart. Encoding runs the other way and leaves zero bits
 * where the last symbol has no data to carry, which is what decoding demands.
 */
#include "common/base64.h"

#include <array>

namespace quorix_lib::base64 {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// Symbol values stop at 63, so 0xFF cannot be mistaken for one.
constexpr std::uint8_t kInvalid = 0xFF;

constexpr std::array<std::uint8_t, 256> make_table() {
    std::array<std::uint8_t, 256> t{};
    for (auto& v : t) v = kInvalid;
    for (std::uint8_t i = 0; i < 64; ++i) t[static_cast<std::uint8_t>(kAlphabet[i])] = i;
    return t;
}
constexpr auto kTable = make_table();

Err invalid_byte(std::size_t offset, std::uint8_t byte) {
    return Err("Invalid byte " + std::to_string(byte) + ", offset " + std::to_string(offset) + ".");
}

} // namespace

Result<std::vector<std::uint8_t>> decode(std::string_view text) {
    const auto* in = reinterpret_cast<const std::uint8_t*>(text.data());
    const std::size_t n = text.size();

    // Symbols run up to the first "="; after it only pad characters may follow, and only in the third and
    // fourth place of a group of four.
    std::size_t symbols = 0;
    while (symbols < n && in[symbols] != '=') {
        if (kTable[in[symbols]] == kInvalid) return invalid_byte(symbols, in[symbols]);
        ++symbols;
    }
    // A refusal here names the first "=", whatever follows it: "QQ=A" fails at i = 3 but reports
    // byte 61, offset 2.
    for (std::size_t i = symbols; i < n; ++i) {
        if (in[i] != '=' || i % 4 < 2) return invalid_byte(symbols, '=');
    }
    const std::size_t pads = n - symbols;
    // One leftover symbol holds six bits, too few for a byte. Refusing it also keeps tail - 1
    // below equal to the number of leftover bytes.
    if (symbols % 4 == 1) return Err("Encoded text cannot have a 6-bit remainder.");
    if ((symbols + pads) % 4 != 0 || (symbols % 4 == 0 && pads != 0)) return Err("Invalid padding");

    const std::size_t whole = symbols / 4;
    const std::size_t tail = symbols % 4; // 0, 2 or 3 symbols in the last group
    // Seven symbols give 1 * 3 + 2 = 5 bytes.
    std::vector<std::uint8_t> out(whole * 3 + (tail ? tail - 1 : 0));
    std::uint8_t* o = out.data();
    for (std::size_t g = 0; g < whole; ++g) {
        const std::uint8_t* s = in + g * 4;
        std::uint32_t v = (std::uint32_t{kTable[s[0]]} << 18) | (std::uint32_t{kTable[s[1]]} << 12) |
                          (std::uint32_t{kTable[s[2]]} << 6) | kTable[s[3]];
        o[0] = static_cast<std::uint8_t>(v >> 16);
        o[1] = static_cast<std::uint8_t>(v >> 8);
        o[2] = static_cast<std::uint8_t>(v);
        o += 3;
    }
    if (tail) {
        const std::uint8_t* s = in + whole * 4;
        std::uint32_t v = (std::uint32_t{kTable[s[0]]} << 18) | (std::uint32_t{kTable[s[1]]} << 12);
        if (tail == 3) v |= std::uint32_t{kTable[s[2]]} << 6;
        // Bits the last symbol carries beyond the last whole byte must be zero.
        std::uint32_t stray = tail == 2 ? (v & 0xFFFF) : (v & 0xFF);
        // "QQ==" gives v = 0x410000 and decodes to the byte 0x41. "QR==" gives 0x411000, so 0x1000
        // is left over and symbol 82 at offset 1 is refused.
        if (stray)
            return Err("Invalid last symbol " + std::to_string(s[tail - 1]) + ", offset " +
                       std::to_string(whole * 4 + tail - 1) + ".");
        o[0] = static_cast<std::uint8_t>(v >> 16);
        if (tail == 3) o[1] = static_cast<std::uint8_t>(v >> 8);
    }
    return out;
}

std::string encode(std::span<const std::uint8_t> bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        std::uint32_t v = (std::uint32_t{bytes[i]} << 16) | (std::uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    std::size_t rest = bytes.size() - i;
    if (rest) {
        // The missing bytes stay zero in v, so the byte 0x41 becomes "QQ==", a text decode
        // accepts.
        std::uint32_t v = std::uint32_t{bytes[i]} << 16;
        if (rest == 2) v |= std::uint32_t{bytes[i + 1]} << 8;
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

} // namespace quorix_lib::base64
