/*
 * Lists the print queues by running lpstat twice, once for the default queue and once for the
 * names, and builds a record for each name with a type guessed from keywords in it. Discovery
 * feeds the three commands: one returns the records, the other two reduce them to names first.
 * Nothing but constant keyword tables is kept between calls. Classification and filtering use
 * separate tables, so a name can be classified as one type and still pass another type's filter.
 */
#include "print/printers.h"

#include <array>
#include <cstdio>

#include "common/utf8.h"
#include "print/printing_tools.h"
#include "print/process.h"
#include "print/text.h"

namespace quorix_lib::printers {

namespace {

// Keywords must be written in folded form, because only the printer name is folded before the
// search. The views point at string literals, so they stay valid for the whole run.
struct Group {
    const char* type;
    std::vector<std::string_view> keywords;
};

// The order of the groups decides ties, since the first one with a match wins.
const std::array<Group, 3>& classification_groups() {
    static const std::array<Group, 3> groups{{
        {"receipt",
         {"thermal", "receipt", "pos", "esc/pos", "ticket", "tm-", "tm ", "epson", "bixolon", "star", "citizen",
          "zebra", "argox", "80mm", "58mm", "thermal printer"}},
        {"label", {"label", "dymo", "brother", "barcode", "ql-", "pt-", "label printer", "labelwriter"}},
        {"office",
         {"laserjet", "deskjet", "officejet", "pixma", "imageclass", "laser", "inkjet", "multifunction", "mfp"}},
    }};
    return groups;
}

// Matches substrings, not whole words: "pos" is also found in "deposit". A short keyword added to
// a table can therefore catch unrelated names.
bool contains_any(std::string_view folded, const std::vector<std::string_view>& keywords) {
    for (auto k : keywords)
        if (folded.find(k) != std::string_view::npos) return true;
    return false;
}

// The default printer: the text after the first ": " up to the next one (or the end), trimmed.
std::optional<std::string> parse_default(std::string_view out) {
    // "system default destination: Office" gives "Office"; an answer without ": " names no
    // default.
    auto at = out.find(": ");
    if (at == std::string_view::npos) return std::nullopt;
    auto rest = out.substr(at + 2);
    rest = rest.substr(0, rest.find(": "));
    return std::string(utf8::trim(rest));
}

// Lines end at "\n", with one "\r" before it belonging to the line end; a last line without "\n" counts.
std::vector<std::string_view> split_lines(std::string_view s) {
    // The views point into the caller's text, which must outlive them.
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    // A final "\n" leaves start equal to the size, so it adds no empty line: "a\r\nb\n" gives "a"
    // and "b".
    while (start < s.size()) {
        auto nl = s.find('\n', start);
        if (nl == std::string_view::npos) {
            lines.push_back(s.substr(start));
            break;
        }
        std::size_t end = nl;
        // Without the start check, an empty line would look at a character before its own
        // beginning.
        if (end > start && s[end - 1] == '\r') --end;
        lines.push_back(s.substr(start, end - start));
        start = nl + 1;
    }
    return lines;
}

Err discovery_failed(const std::string& why) {
    std::string line = "Failed to get printers on Linux: " + why;
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
    return Err(line);
}

Result<std::vector<std::string>> names_or_failure() {
    auto records = discover_printers();
    if (!records.ok()) return discovery_failed(records.error());
    std::vector<std::string> names;
    names.reserve(records.value().size());
    for (auto& r : records.value()) names.push_back(std::move(r.name));
    return names;
}

} // namespace

// "Zebra ZD420" becomes "receipt", because that group holds "zebra" and is searched first;
// "Brother QL-820" has no receipt keyword and becomes "label".
std::optional<std::string> classify_printer(std::string_view name) {
    const std::string folded = text::fold_for_keywords(name);
    for (const auto& group : classification_groups())
        if (contains_any(folded, group.keywords)) return std::string(group.type);
    return std::nullopt;
}

Result<std::vector<PrinterRecord>> discover_printers() {
    auto d = process::run("lpstat", {"-d"});
    if (!d.ok()) return Err(d.error());
    // Whatever "-d" answered or how it ended only decides whether some record is the default.
    const auto default_name = parse_default(utf8::lossy(d.value().out));

    auto e = process::run("lpstat", {"-e"});
    if (!e.ok()) return Err(e.error());
    if (!e.value().succeeded()) return Err("lpstat failed: " + utf8::lossy(e.value().err));
    const std::string& list = e.value().out;
    // The default's text may be converted lossily, but the list may not: a name with replaced
    // characters would no longer identify its queue.
    if (auto valid = utf8::check(list); !valid.ok()) return Err(valid.error());

    std::vector<PrinterRecord> records;
    for (auto line : split_lines(list)) {
        // Trimming only tests for blank lines; the record keeps the line as lpstat printed it.
        if (utf8::trim(line).empty()) continue;
        PrinterRecord r;
        r.name = std::string(line);
        // The list query yields names alone, so the fields not derived from the name or the
        // default are fixed values.
        r.driver_name = "Unknown";
        r.port_name = "Unknown";
        r.printer_type = classify_printer(line);
        r.is_default = default_name.has_value() && line == *default_name;
        r.status = "Idle";
        r.shared = false;
        r.local = true;
        r.network = false;
        records.push_back(std::move(r));
    }
    // "lpstat -e" answers an empty list and success both when the scheduler has no queue and when it cannot be
    // reached at all. Only the second is a failure the user should see, so an empty list is checked once more.
    if (records.empty() && !printing_tools::scheduler_running()) return Err("the CUPS scheduler is not running");
    return records;
}

std::vector<std::string> filter_names(const std::vector<std::string>& names, std::string_view printer_type) {
    static const std::vector<std::string_view> usb{"usb"};
    static const std::vector<std::string_view> label{"label", "dymo", "zebra",       "brother",
                                                     "ql-",   "pt-",  "labelwriter", "barcode"};
    static const std::vector<std::string_view> thermal{"thermal", "receipt", "pos",  "esc/pos", "ticket", "tm-", "tm ",
                                                       "epson",   "bixolon", "star", "citizen", "80mm",   "58mm"};
    const std::string type = text::fold_for_keywords(printer_type);
    const std::vector<std::string_view>* keywords = nullptr;
    if (type == "usb")
        keywords = &usb;
    else if (type == "label")
        keywords = &label;
    else if (type == "thermal" || type == "receipt")
        keywords = &thermal;
    // An unrecognised type, "office" included, leaves the pointer null and returns the list
    // unchanged.
    if (!keywords) return names;

    std::vector<std::string> kept;
    for (const auto& n : names)
        if (contains_any(text::fold_for_keywords(n), *keywords)) kept.push_back(n);
    return kept;
}

Result<std::vector<std::string>> list_printers() { return names_or_failure(); }

Result<std::vector<PrinterRecord>> get_printer_details_command() {
    auto records = discover_printers();
    if (!records.ok()) return discovery_failed(records.error());
    return records;
}

// Filters by the queue names alone; the printer_type stored in the records plays no part.
Result<std::vector<std::string>> filter_printers(const std::string& printer_type) {
    auto names = names_or_failure();
    if (!names.ok()) return names;
    return filter_names(names.value(), printer_type);
}

} // namespace quorix_lib::printers
