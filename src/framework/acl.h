#pragma once

// The access list for plug-in commands ("plugin:<namespace>|<command>"): which window, from which origin,
// may call which command. Data plus one pure check; the application's own commands never come here.

#include <map>
#include <string>
#include <vector>

#include "common/result.h"

namespace quorix_lib::framework {

struct GrantRecord {
    std::vector<std::string> window_patterns; // globs over the calling window's label
    std::vector<std::string> webview_patterns;
    bool local = true; // the page was served from the application's own origin
};

class AccessList {
  public:
    void grant(const std::string& command, GrantRecord record);
    void refuse(const std::string& command, GrantRecord record);

    // Admitted, or the refusal text "Command <name> not allowed by ACL".
    Result<void> check(const std::string& command, const std::string& window_label, const std::string& webview_label,
                       bool local_origin) const;

    std::vector<std::string> granted_commands() const;

  private:
    static bool matches(const GrantRecord& record, const std::string& window_label, const std::string& webview_label,
                        bool local_origin);
    std::map<std::string, std::vector<GrantRecord>> grants_;
    std::map<std::string, std::vector<GrantRecord>> refusals_;
};

// Shell-style globbing with * and ?.
bool glob_match(const std::string& pattern, const std::string& text);

} // namespace quorix_lib::framework
