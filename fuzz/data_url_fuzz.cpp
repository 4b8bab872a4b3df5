// The label picture as a print command receives it: a data URL text, decoded into a picture or refused
// with one of the decoder's texts.

#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "print/label_image.h"

using namespace quorix_lib::protocol_printing;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto picture = decode_base64_image(text);
    if (picture.ok()) {
        const Picture& p = picture.value();
        FUZZ_CHECK(p.samples.size() == p.bytes_per_row() * p.height);
        return 0;
    }
    const std::string& error = picture.error();
    FUZZ_CHECK(error == "Invalid base64 image data" || error.rfind("Base64 Decode Error: ", 0) == 0 ||
               error.rfind("Image Load Error: ", 0) == 0);
    return 0;
}
