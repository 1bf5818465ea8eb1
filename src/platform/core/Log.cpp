/*
 * Sends diagnostic lines to stderr and to an optional sink. The formatting templates end in write,
 * which consults three process-wide settings: the sink, the echo switch and the debug switch. The
 * environment reaches the debug switch through applyLevelSetting.
 */
#include "platform/core/Log.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace zt::log {
namespace {
// A function-local static is built on first use, so logging from another file's static initialiser
// finds it ready.
Sink& sink() {
    static Sink s;
    return s;
}
bool& echo() {
    static bool e = true;
    return e;
}
bool& debugOn() {
    static bool d = false;
    return d;
}
}  // namespace

void setSink(Sink s) {
    sink() = std::move(s);
}
void setEcho(bool e) {
    echo() = e;
}

bool debugEnabled() {
    return debugOn();
}
void debugEnabled(bool enabled) {
    debugOn() = enabled;
}

void applyLevelSetting(const char* value) {
    if (!value || !*value || std::strcmp(value, "info") == 0) {
        debugEnabled(false);
    } else if (std::strcmp(value, "debug") == 0) {
        debugEnabled(true);
    } else {
        // Shown as typed, but only printable ASCII: the value comes from outside.
        std::string shown;
        for (const char* c = value; *c && shown.size() < 40; ++c)
            shown += (*c >= 0x20 && *c < 0x7f) ? *c : '?';
        warn("{}=\"{}\" is not a log level (\"debug\" or \"info\"); keeping {}", levelVariable, shown,
             debugEnabled() ? "debug" : "info");
    }
}

void readFromEnvironment() {
    applyLevelSetting(std::getenv(levelVariable));
}

void write(Level level, std::string_view line) {
    // Repeated here for callers that reach write without going through debug().
    if (level == Level::debug && !debugEnabled()) return;
    if (echo()) {
        const char* tag = level == Level::warning ? "warning: "
                          : level == Level::error ? "error: "
                          : level == Level::debug ? "debug: "
                                                  : "";
        // A string_view need not end in a null byte, so its length is passed as the precision.
        std::fprintf(stderr, "%s%.*s\n", tag, static_cast<int>(line.size()), line.data());
    }
    // Calling an empty std::function would throw.
    if (sink()) sink()(level, line);
}

}  // namespace zt::log
