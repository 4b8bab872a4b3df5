#pragma once

// The spooler's printer queues: listed, described and classified by asking `lpstat` afresh on every call.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/records.h"
#include "common/result.h"

namespace quorix_lib::printers {

// Both queries, the default printer ("lpstat -d") and the destination list ("lpstat -e"), in the spooler's
// order. The error says why discovery failed: the tool could not start, the list query failed ("lpstat
// failed: " + its standard error), the list is not UTF-8, or the list is empty because the scheduler cannot
// be reached (which "lpstat -e" does not tell apart from a scheduler without queues).
Result<std::vector<PrinterRecord>> discover_printers();

// "receipt", "label", "office" from keywords in the name, or none.
std::optional<std::string> classify_printer(std::string_view name);

// The names among `names` that pass the filter for `printer_type` ("usb", "label", "thermal"/"receipt", in
// any letter case); any other type passes every name.
std::vector<std::string> filter_names(const std::vector<std::string>& names, std::string_view printer_type);

// The commands. A failed discovery writes "Failed to get printers on Linux: <why>" as one line to standard
// error and answers that text as the error, so the print dialog can tell "no printers" from "could not ask";
// a spooler that runs and has no queue answers an empty list.
Result<std::vector<std::string>> list_printers();
Result<std::vector<PrinterRecord>> get_printer_details_command();
Result<std::vector<std::string>> filter_printers(const std::string& printer_type);

} // namespace quorix_lib::printers
