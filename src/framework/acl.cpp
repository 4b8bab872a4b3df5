/*
 * Decides whether a command may be called from a given window and origin, using two maps from
 * command name to records. Grants and refusals add up per command, and check consults the refusals
 * first, so one matching refusal outweighs any number of grants. Command names are compared
 * exactly; globs apply to labels only.
 */
#include "framework/acl.h"

#include <algorithm>

namespace quorix_lib::framework {

bool glob_match(const std::string& pattern, const std::string& text) {
    std::size_t p = 0, t = 0, star = std::string::npos, mark = 0;
    while (t < text.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == text[t])) {
            ++p;
            ++t;
        } else if (p < pattern.size() && pattern[p] == '*') {
            // Let the star cover nothing at first and remember where it stood and where the text
            // was, in case that proves too short.
            star = p++;
            mark = t;
        } else if (star != std::string::npos) {
            // On a mismatch the latest star takes one more character and matching resumes behind
            // it. With "*bc" against "abbc", the star grows to "a", fails at the second b, grows
            // to "ab", and then "bc" fits.
            p = star + 1;
            t = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    // Pattern left over after the text ends means no match: "ab" does not match "a".
    return p == pattern.size();
}

void AccessList::grant(const std::string& command, GrantRecord record) {
    grants_[command].push_back(std::move(record));
}

void AccessList::refuse(const std::string& command, GrantRecord record) {
    refusals_[command].push_back(std::move(record));
}

bool AccessList::matches(const GrantRecord& record, const std::string& window_label, const std::string& webview_label,
                         bool local_origin) {
    if (record.local != local_origin) return false;
    // Without patterns any_of yields false, so a record with both lists empty matches no caller.
    bool window_ok = std::any_of(record.window_patterns.begin(), record.window_patterns.end(),
                                 [&](const std::string& p) { return glob_match(p, window_label); });
    bool webview_ok = std::any_of(record.webview_patterns.begin(), record.webview_patterns.end(),
                                  [&](const std::string& p) { return glob_match(p, webview_label); });
    return window_ok || webview_ok;
}

Result<void> AccessList::check(const std::string& command, const std::string& window_label,
                               const std::string& webview_label, bool local_origin) const {
    auto refused = [&] { return Err("Command " + command + " not allowed by ACL"); };
    if (auto it = refusals_.find(command); it != refusals_.end()) {
        for (const auto& r : it->second)
            if (matches(r, window_label, webview_label, local_origin)) return refused();
    }
    if (auto it = grants_.find(command); it != grants_.end()) {
        for (const auto& g : it->second)
            if (matches(g, window_label, webview_label, local_origin)) return {};
    }
    // A command without a matching grant is refused, including one that is in neither map.
    return refused();
}

std::vector<std::string> AccessList::granted_commands() const {
    std::vector<std::string> names;
    for (const auto& [name, _] : grants_) names.push_back(name);
    return names;
}

} // namespace quorix_lib::framework
