#pragma once

// A plug-in serves the commands "plugin:<name>|<command>" after the access list has admitted them.

#include <functional>
#include <string>
#include <vector>

#include "framework/message.h"

namespace quorix_lib::framework {

class AppCore;

class Plugin {
  public:
    virtual ~Plugin() = default;
    virtual std::string name() const = 0;
    virtual void setup(AppCore&) {}
    // Answers the message and returns true, or returns false (message untouched) when it has no such command.
    virtual bool handle(const std::string& command, CommandMessage& message) = 0;
};

// A plug-in whose commands are one table of {name, handler}.
class TablePlugin : public Plugin {
  public:
    using Handler = std::function<void(CommandMessage&)>;
    struct Entry {
        std::string command;
        Handler handler;
    };

    TablePlugin(std::string name, std::vector<Entry> entries) : name_(std::move(name)), entries_(std::move(entries)) {}

    std::string name() const override { return name_; }
    bool handle(const std::string& command, CommandMessage& message) override {
        for (auto& entry : entries_) {
            if (entry.command == command) {
                entry.handler(message);
                return true;
            }
        }
        return false;
    }

  private:
    std::string name_;
    std::vector<Entry> entries_;
};

} // namespace quorix_lib::framework
