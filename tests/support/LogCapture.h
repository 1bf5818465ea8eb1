#pragma once
// Captures diagnostic lines for the lifetime of the object (and keeps test output quiet).
#include <string>
#include <vector>

#include "platform/core/Log.h"

namespace zt::test {

class LogCapture {
public:
    LogCapture() {
        log::setEcho(false);
        log::setSink([this](log::Level level, std::string_view line) {
            lines.emplace_back(line);
            if (level != log::Level::info) warnings.emplace_back(line);
        });
    }
    ~LogCapture() {
        log::setSink(nullptr);
        log::setEcho(true);
    }
    bool contains(std::string_view fragment) const {
        for (const auto& l : lines)
            if (l.find(fragment) != std::string::npos) return true;
        return false;
    }
    std::vector<std::string> lines;
    std::vector<std::string> warnings;
};

}  // namespace zt::test
