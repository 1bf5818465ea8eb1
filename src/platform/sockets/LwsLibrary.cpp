/*
 * Installs a process-wide log callback that passes the WebSocket library's errors and warnings to
 * the game's log.
 */
#include "platform/sockets/LwsLibrary.h"

#include "platform/core/Log.h"

#include <libwebsockets.h>

#include <mutex>
#include <string_view>

namespace zt::net::websocket {

namespace {

void emit(int level, const char* line) {
    std::string_view text(line ? line : "");
    // Trailing line ends are stripped because the library's lines bring their own.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.remove_suffix(1);
    if (level & LLL_ERR)
        log::error("websocket library: {}", text);
    else
        log::warn("websocket library: {}", text);
}

}  // namespace

void routeLibraryLog() {
    static std::once_flag once;
    std::call_once(once, [] { lws_set_log_level(LLL_ERR | LLL_WARN, emit); });
}

}  // namespace zt::net::websocket
