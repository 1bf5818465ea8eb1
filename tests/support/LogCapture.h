#pragma once
// Captures diagnostic lines for the lifetime of the object (and keeps test output quiet): every line in
// `lines`, debug lines among them, the warnings and errors also in `warnings`.
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Log.h"

namespace zt::test {

class LogCapture {
  public:
    LogCapture() : _debugBefore(log::debugEnabled()) {
        log::setEcho(false);
        log::debugEnabled(true);
        log::setSink([this](log::Level level, std::string_view line) {
            lines.emplace_back(line);
            if (level == log::Level::warning || level == log::Level::error) warnings.emplace_back(line);
        });
    }
    ~LogCapture() {
        log::setSink(nullptr);
        log::setEcho(true);
        log::debugEnabled(_debugBefore);
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    /// Whether any line holds `fragment`.
    bool contains(std::string_view fragment) const { return anyHolds(lines, fragment); }
    /// Whether any warning or error holds `fragment`.
    bool warned(std::string_view fragment) const { return anyHolds(warnings, fragment); }

    std::vector<std::string> lines;
    std::vector<std::string> warnings;

  private:
    bool _debugBefore;
    static bool anyHolds(const std::vector<std::string>& from, std::string_view fragment) {
        for (const std::string& l : from)
            if (l.find(fragment) != std::string::npos) return true;
        return false;
    }
};

}  // namespace zt::test
