#pragma once
// The diagnostics log. Game code writes its diagnostic lines here; tests can capture them.
//
// Debug lines (what a developer reads when something goes wrong, not what a player needs) are off by
// default: they are neither printed nor handed to the sink. ZINTAR_LOG=debug in the environment turns
// them on for a run (readFromEnvironment), as does debugEnabled(true).
#include <fmt/format.h>

#include <functional>
#include <string>
#include <string_view>

namespace zt::log {

enum class Level { debug, info, warning, error };

/// Receives every line after it is written to stderr. Set by tests to capture output; nullptr restores
/// the default (stderr only).
using Sink = std::function<void(Level, std::string_view)>;
void setSink(Sink sink);
/// When false, lines go only to the sink (quiet test runs). Default true.
void setEcho(bool echo);

/// Whether debug lines are written. Default false.
bool debugEnabled();
void debugEnabled(bool enabled);
/// The name of the variable that sets the level ("debug" turns debug lines on; "info", empty or unset
/// leaves them off).
inline constexpr const char* levelVariable = "ZINTAR_LOG";
/// Applies ZINTAR_LOG from the environment. A value it does not know is reported as a warning and
/// changes nothing.
void readFromEnvironment();
/// The same for a given value (null: unset).
void applyLevelSetting(const char* value);

void write(Level level, std::string_view line);

template <typename... Args>
void debug(fmt::format_string<Args...> format, Args&&... args) {
    if (!debugEnabled()) return;  // the line is not even formatted
    write(Level::debug, fmt::format(format, std::forward<Args>(args)...));
}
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
