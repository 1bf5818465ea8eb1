/*
 * Sends a line to stderr while echo is on, then to the sink if one is set.
 */
#include "platform/core/Log.h"

#include <cstdio>

namespace zt::log {
namespace {
Sink& sink() {
    static Sink s;
    return s;
}
bool& echo() {
    static bool e = true;
    return e;
}
}  // namespace

void setSink(Sink s) { sink() = std::move(s); }
void setEcho(bool e) { echo() = e; }

void write(Level level, std::string_view line) {
    if (echo()) {
        const char* tag = level == Level::info ? "" : level == Level::warning ? "warning: " : "error: ";
        // A string_view need not end in a zero byte, so its length is passed as the precision.
        std::fprintf(stderr, "%s%.*s\n", tag, static_cast<int>(line.size()), line.data());
    }
    if (sink()) sink()(level, line);
}

}  // namespace zt::log
