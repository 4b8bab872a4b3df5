// The label records a page sends and the answers written from them: any JSON value read as each of the
// three argument records, and a record that was read written back as the stored-label answer, which
// parses to the same fields.

#include <cmath>
#include <cstdint>
#include <string>

#include "common/json_text.h"
#include "common/records.h"
#include "fuzz_check.h"

using nlohmann::json;
using namespace quorix_lib;

namespace {

// A real comes back as itself, or as null when it is not finite (a text such as 1e400 parses to infinity).
bool same_real(const json& written, double value) {
    if (!std::isfinite(value)) return written.is_null();
    return written.is_number() && written.get<double>() == value;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    json value = json::parse(std::string(reinterpret_cast<const char*>(data), size), nullptr, false);
    if (value.is_discarded()) return 0;

    auto list = records::read_list_labels_args(value);
    if (!list.ok()) FUZZ_CHECK(!list.error().empty());
    auto update = records::read_update_label_args(value);
    if (!update.ok()) FUZZ_CHECK(!update.error().empty());

    auto save = records::read_save_label_args(value);
    if (!save.ok()) {
        FUZZ_CHECK(!save.error().empty());
        return 0;
    }
    const SaveLabelArgs& a = save.value();
    StoredLabel stored{7,
                       a.name,
                       a.description,
                       a.key,
                       a.width,
                       a.height,
                       a.shape_type,
                       a.margin,
                       a.content,
                       a.thumbnail,
                       "2025-01-01T00:00:00+00:00",
                       "2025-01-01T00:00:00+00:00"};
    json back = json::parse(to_json_text(records::to_json(stored)), nullptr, false);
    FUZZ_CHECK(back.is_object() && back.size() == 12);
    FUZZ_CHECK(same_real(back["width"], a.width) && same_real(back["height"], a.height) &&
               same_real(back["margin"], a.margin));
    // Texts come back unchanged unless they held invalid UTF-8, which the writer replaces.
    bool valid = true;
    try {
        (void)json(a.name).dump();
    } catch (const json::type_error&) {
        valid = false;
    }
    if (valid) FUZZ_CHECK(back["name"] == a.name);
    return 0;
}
