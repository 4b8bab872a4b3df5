/*
 * Converts between bridge JSON and the plain record structs. For input, each function creates an
 * empty record, registers field readers that write straight into its members, and runs them
 * through a StructReader, so the first thing to go wrong comes back as an error text. For output,
 * the to_json overloads build either positional arrays or objects with named members. Both
 * directions depend on order, so moving a field changes what callers must send or will receive.
 */
#include "common/records.h"

#include "common/args.h"

namespace quorix_lib::records {

using nlohmann::json;
using nlohmann::ordered_json;

namespace {

// Field readers that store the converted value, or answer the conversion's failure text.
args::StructReader::FieldReader text(std::string& out) {
    // The lambda keeps a reference to the member, so the record must outlive the reader and must
    // not be moved or copied elsewhere before the read.
    return [&out](const json& v) -> Result<void> {
        auto r = args::as_string(v);
        if (!r.ok()) return Err(r.error());
        out = std::move(r).value();
        return {};
    };
}

args::StructReader::FieldReader real(double& out) {
    return [&out](const json& v) -> Result<void> {
        auto r = args::as_f64(v);
        if (!r.ok()) return Err(r.error());
        out = r.value();
        return {};
    };
}

args::StructReader::FieldReader integer(std::int64_t& out) {
    return [&out](const json& v) -> Result<void> {
        auto r = args::as_i64(v);
        if (!r.ok()) return Err(r.error());
        out = r.value();
        return {};
    };
}

args::StructReader::FieldReader optional_text(std::optional<std::string>& out) {
    return [&out](const json& v) -> Result<void> {
        // An explicit null clears the value and succeeds, where as_string would be handed a null
        // to convert.
        if (v.is_null()) {
            out.reset();
            return {};
        }
        auto r = args::as_string(v);
        if (!r.ok()) return Err(r.error());
        out = std::move(r).value();
        return {};
    };
}

ordered_json optional_value(const std::optional<std::string>& v) {
    return v ? ordered_json(*v) : ordered_json(nullptr);
}
// Keeps three states apart: true, false and null for unknown.
ordered_json optional_value(const std::optional<bool>& v) { return v ? ordered_json(*v) : ordered_json(nullptr); }

// The design's own fields, shared by saving and updating; only saving carries the key.
template <class T> void design_fields(args::StructReader& reader, T& r, std::string* key) {
    // The order of these calls is the order of the fields. For saving, key stands third, between
    // description and width; for updating, width follows description directly.
    reader.field("name", true, text(r.name)).field("description", true, text(r.description));
    if (key) reader.field("key", true, text(*key));
    reader.field("width", true, real(r.width))
        .field("height", true, real(r.height))
        .field("shape_type", true, text(r.shape_type))
        .field("margin", true, real(r.margin))
        .field("content", true, text(r.content))
        .field("thumbnail", true, text(r.thumbnail));
}

// The record must be the one the field readers were bound to, since the reader itself returns no
// values. On failure a partly filled record is dropped and only the text goes back; on success the
// record is copied into the result.
template <class T> Result<T> read_into(const args::StructReader& reader, const json& value, T& record) {
    auto read = reader.read(value);
    if (!read.ok()) return Err(read.error());
    return record;
}

} // namespace

Result<SaveLabelArgs> read_save_label_args(const json& value) {
    SaveLabelArgs r;
    args::StructReader reader("SaveLabelArgs");
    design_fields(reader, r, &r.key);
    return read_into(reader, value, r);
}

Result<UpdateLabelArgs> read_update_label_args(const json& value) {
    UpdateLabelArgs r;
    args::StructReader reader("UpdateLabelArgs");
    // Registered before the shared fields, so id is the first field of an update.
    reader.field("id", true, integer(r.id));
    design_fields(reader, r, nullptr);
    return read_into(reader, value, r);
}

Result<ListLabelsArgs> read_list_labels_args(const json& value) {
    ListLabelsArgs r;
    args::StructReader reader("ListLabelsArgs");
    // The only field here that may be missing; keyword then keeps its initial unset state, the
    // same result as a null.
    reader.field("keyword", false, optional_text(r.keyword))
        .field("offset", true, integer(r.offset))
        .field("limit", true, integer(r.limit));
    return read_into(reader, value, r);
}

ordered_json to_json(const LabelListRow& row) {
    // Elements have no names, so their position is the contract: id is at 0, width at 4,
    // created_at at 7.
    return ordered_json::array(
        {row.id, row.name, row.description, row.key, row.width, row.height, row.thumbnail, row.created_at});
}

ordered_json to_json(const LabelListPage& page) {
    // Starting from an explicit array makes an empty page come out as [[],0], not with null in
    // place of the rows.
    ordered_json rows = ordered_json::array();
    for (const auto& row : page.rows) rows.push_back(to_json(row));
    return ordered_json::array({rows, page.total});
}

ordered_json to_json(const LabelDetailRow& row) {
    // Unlike a list row, this carries no id, so name is at 0 and width at 3.
    return ordered_json::array({row.name, row.description, row.key, row.width, row.height, row.content});
}

ordered_json to_json(const StoredLabel& label) {
    // ordered_json keeps members in the order they are assigned below.
    ordered_json o = ordered_json::object();
    o["id"] = label.id;
    o["name"] = label.name;
    o["description"] = label.description;
    o["key"] = label.key;
    o["width"] = label.width;
    o["height"] = label.height;
    o["shape_type"] = label.shape_type;
    o["margin"] = label.margin;
    o["content"] = label.content;
    o["thumbnail"] = label.thumbnail;
    o["created_at"] = label.created_at;
    o["updated_at"] = label.updated_at;
    return o;
}

ordered_json to_json(const PrinterRecord& printer) {
    ordered_json o = ordered_json::object();
    o["name"] = printer.name;
    o["driver_name"] = printer.driver_name;
    o["port_name"] = printer.port_name;
    // Unset optionals are written as null, so the member is present in either case.
    o["printer_type"] = optional_value(printer.printer_type);
    o["is_default"] = printer.is_default;
    o["status"] = optional_value(printer.status);
    o["shared"] = optional_value(printer.shared);
    o["local"] = optional_value(printer.local);
    o["network"] = optional_value(printer.network);
    return o;
}

ordered_json to_json(const std::vector<PrinterRecord>& printers) {
    // With no printers the answer is an empty array, not null.
    ordered_json list = ordered_json::array();
    for (const auto& p : printers) list.push_back(to_json(p));
    return list;
}

} // namespace quorix_lib::records
