#pragma once
// The diagnostics log. Game code writes its diagnostic lines here; tests can capture them.
#include <fmt/format.h>

#include <functional>
#include <string>
#include <string_view>

namespace zt::log {

enum class Level { info, warning, error };

/// Receives every line after it is written to stderr. Set by tests to capture output; nullptr restores
/// the default (stderr only).
using Sink = std::function<void(Level, std::string_view)>;
void setSink(Sink sink);
/// When false, lines go only to the sink (quiet test runs). Default true.
void setEcho(bool echo);

void write(Level level, std::string_view line);

template <typename... Args>
void info(fmt::format_string<Args...> format, Args&&... args) {
    write(Level::info, fmt::format(format, std::forward<Args>(args)...));
}
template <typename... Args>
void warn(fmt::format_string<Args...> format, Args&&... args) {
    write(Level::warning, fmt::format(format, std::forward<Args>(args)...));
}
template <typename... Args>
void error(fmt::format_string<Args...> format, Args&&... args) {
    write(Level::error, fmt::format(format, std::forward<Args>(args)...));
}

}  // namespace zt::log
