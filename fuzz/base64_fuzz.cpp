// The strict Base64 decoder: one text per byte string, so whatever it accepts encodes back to exactly the
// same text; and whatever the encoder writes, it accepts and decodes back to the same bytes.

#include <cstdint>
#include <string_view>
#include <vector>

#include "common/base64.h"
#include "fuzz_check.h"

namespace base64 = quorix_lib::base64;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto decoded = base64::decode(text);
    if (decoded.ok()) {
        FUZZ_CHECK(base64::encode(decoded.value()) == text);
    } else {
        FUZZ_CHECK(!decoded.error().empty());
    }

    const std::vector<std::uint8_t> bytes(data, data + size);
    const auto encoded = base64::encode(bytes);
    FUZZ_CHECK(encoded.size() == (size + 2) / 3 * 4);
    auto back = base64::decode(encoded);
    FUZZ_CHECK(back.ok() && back.value() == bytes);
    return 0;
}
