#pragma once

// The label library: one SQLite file "data.db" in the application's data folder, brought to the current
// schema by open_database() before a command, the first time this process uses the file and again whenever
// the file was deleted, replaced or changed by another program since. Each command then opens its own
// short-lived connection; nothing stays open between calls.
//
// Every operation takes the folder that holds the file: the command dispatcher passes paths::app_data_dir(),
// tests and the benchmark a folder of their own. The folder is created on first use.

#include <cstdint>
#include <filesystem>
#include <string>

#include "common/records.h"
#include "common/result.h"

namespace quorix_lib::database {

// The schema version this build writes.
inline constexpr int kCurrentSchemaVersion = 1;

// Creates the folder and the file when missing, migrates the schema, closes its connection again and answers
// the file's path. Failure texts start with the name of the step that failed ("open db failed: ", ...).
Result<std::filesystem::path> open_database(const std::filesystem::path& data_dir);
Result<std::filesystem::path> open_database();

Result<std::int64_t> save_label(const std::filesystem::path& data_dir, const SaveLabelArgs& args);
Result<LabelListPage> list_labels(const std::filesystem::path& data_dir, const ListLabelsArgs& args);
Result<LabelDetailRow> get_label(const std::filesystem::path& data_dir, std::int64_t id);
Result<void> update_label(const std::filesystem::path& data_dir, const UpdateLabelArgs& args);
Result<StoredLabel> get_label_by_key(const std::filesystem::path& data_dir, const std::string& key);
Result<void> delete_label(const std::filesystem::path& data_dir, std::int64_t id);

// The key rule of saving: exactly 10 bytes, each below 128.
bool is_valid_key(const std::string& key);

} // namespace quorix_lib::database
