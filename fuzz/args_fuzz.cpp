// The argument reader over any call a page can make: a JSON text as arguments (anything that does not
// parse arrives as raw bytes), every kind of argument read under a few keys, and records read by the
// struct reader. Every refusal is the "invalid args" text naming the key and the command.

#include <cstdint>
#include <string>
#include <string_view>

#include "common/args.h"
#include "fuzz_check.h"

using nlohmann::json;
using quorix_lib::args::Payload;
using quorix_lib::args::Reader;
using quorix_lib::args::StructReader;

namespace {

template <class R> void expect_refusal_form(const R& result, std::string_view key) {
    if (result.ok()) return;
    const std::string prefix = "invalid args `" + std::string(key) + "` for command `fuzzed`: ";
    FUZZ_CHECK(result.error().rfind(prefix, 0) == 0);
}

// A field reader that stores the converted value.
template <class T> StructReader::FieldReader into(T& out, quorix_lib::Result<T> (*convert)(const json&)) {
    return [&out, convert](const json& v) -> quorix_lib::Result<void> {
        auto r = convert(v);
        if (!r.ok()) return quorix_lib::Err(r.error());
        out = r.value();
        return {};
    };
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    json parsed = json::parse(text, nullptr, false);
    Payload payload = parsed.is_discarded() ? Payload{quorix_lib::args::Bytes(data, data + size)} : Payload{parsed};
    Reader reader("fuzzed", payload);

    for (std::string_view key : {"url", "id", "printerName", "payload", "args", ""}) {
        expect_refusal_form(reader.string(key), key);
        expect_refusal_form(reader.number(key), key);
        expect_refusal_form(reader.integer(key), key);
        expect_refusal_form(reader.optional_i32(key), key);
        expect_refusal_form(reader.optional_bool(key), key);
    }

    if (!parsed.is_discarded()) {
        (void)quorix_lib::args::describe(parsed);
        // A record of every field kind, read from the whole value as an object or an array.
        std::string name;
        double width = 0;
        std::int64_t id = 0;
        bool flag = false;
        StructReader record("Fuzzed");
        record.field("name", true, into(name, quorix_lib::args::as_string))
            .field("width", true, into(width, quorix_lib::args::as_f64))
            .field("id", true, into(id, quorix_lib::args::as_i64))
            .field("flag", false, into(flag, quorix_lib::args::as_bool));
        auto read = record.read(parsed);
        if (read.ok()) FUZZ_CHECK(parsed.is_object() || (parsed.is_array() && parsed.size() == 4));
        auto nested = reader.record<bool>("args", [&](const json& v) -> quorix_lib::Result<bool> {
            auto r = record.read(v);
            if (!r.ok()) return quorix_lib::Err(r.error());
            return true;
        });
        expect_refusal_form(nested, "args");
    }
    return 0;
}
