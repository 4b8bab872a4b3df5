#pragma once

// The records that cross the command bridge for the label-store and printer commands.
// Field order is the declaration order the readers and writers rely on.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/result.h"

namespace quorix_lib {

struct SaveLabelArgs {
    std::string name;
    std::string description;
    std::string key;
    double width = 0;
    double height = 0;
    std::string shape_type;
    double margin = 0;
    std::string content;
    std::string thumbnail;
};

struct UpdateLabelArgs {
    std::int64_t id = 0;
    std::string name;
    std::string description;
    double width = 0;
    double height = 0;
    std::string shape_type;
    double margin = 0;
    std::string content;
    std::string thumbnail;
};

struct ListLabelsArgs {
    std::optional<std::string> keyword;
    std::int64_t offset = 0;
    std::int64_t limit = 0;
};

// One row of a library page.
struct LabelListRow {
    std::int64_t id = 0;
    std::string name;
    std::string description;
    std::string key;
    double width = 0;
    double height = 0;
    std::string thumbnail;
    std::string created_at;
};

struct LabelListPage {
    std::vector<LabelListRow> rows;
    std::int64_t total = 0;
};

// The answer of get_label.
struct LabelDetailRow {
    std::string name;
    std::string description;
    std::string key;
    double width = 0;
    double height = 0;
    std::string content;
};

struct StoredLabel {
    std::int64_t id = 0;
    std::string name;
    std::string description;
    std::string key;
    double width = 0;
    double height = 0;
    std::string shape_type;
    double margin = 0;
    std::string content;
    std::string thumbnail;
    std::string created_at;
    std::string updated_at;
};

struct PrinterRecord {
    std::string name;
    std::string driver_name;
    std::string port_name;
    std::optional<std::string> printer_type;
    bool is_default = false;
    std::optional<std::string> status;
    std::optional<bool> shared;
    std::optional<bool> local;
    std::optional<bool> network;
};

namespace records {

// Readers take the JSON value found under the argument key and answer the record, or the reader's own
// failure text (the argument reader puts the "invalid args" prefix in front of it).
Result<SaveLabelArgs> read_save_label_args(const nlohmann::json& value);
Result<UpdateLabelArgs> read_update_label_args(const nlohmann::json& value);
Result<ListLabelsArgs> read_list_labels_args(const nlohmann::json& value);

// Writers give the answer forms, members and elements in their fixed order.
nlohmann::ordered_json to_json(const LabelListRow& row);
nlohmann::ordered_json to_json(const LabelListPage& page);
nlohmann::ordered_json to_json(const LabelDetailRow& row);
nlohmann::ordered_json to_json(const StoredLabel& label);
nlohmann::ordered_json to_json(const PrinterRecord& printer);
nlohmann::ordered_json to_json(const std::vector<PrinterRecord>& printers);

} // namespace records
} // namespace quorix_lib
