// The JSON text of answers and events: any parsed value is written as compact text that parses back to
// the same value (reals keep a fraction, invalid UTF-8 becomes U+FFFD), and every finite real reads back
// exactly.

#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/json_text.h"
#include "fuzz_check.h"

using nlohmann::json;
using nlohmann::ordered_json;

namespace {

template <class Json> void round_trip(const std::string& text) {
    Json value = Json::parse(text, nullptr, false);
    if (value.is_discarded()) return;
    const std::string written = quorix_lib::to_json_text(value);
    Json back = Json::parse(written, nullptr, false);
    FUZZ_CHECK(!back.is_discarded());
    // Strings holding invalid UTF-8 are written with replacement characters, so only valid ones compare.
    bool valid = true;
    try {
        (void)value.dump();
    } catch (const json::type_error&) {
        valid = false;
    }
    if (valid) FUZZ_CHECK(back == value);
    FUZZ_CHECK(quorix_lib::to_json_text(back) == written || !valid);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    round_trip<json>(text);
    round_trip<ordered_json>(text);

    if (size >= sizeof(double)) {
        double value;
        std::memcpy(&value, data, sizeof value);
        const std::string written = quorix_lib::real_text(value);
        if (!std::isfinite(value)) {
            FUZZ_CHECK(written == "null");
        } else {
            FUZZ_CHECK(written.find_first_of(".e") != std::string::npos);
            FUZZ_CHECK(std::strtod(written.c_str(), nullptr) == value);
        }
    }
    return 0;
}
