#include "ServerConfig.h"

#include "platform/net/HostPort.h"

#include <fmt/format.h>
#include <algorithm>
#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <sstream>

namespace zt::server {

namespace {

using nlohmann::json;

/// Reads the keys of one JSON object, each at most once, and says what was wrong in the file's terms.
class ObjectReader {
  public:
    ObjectReader(const json& object, std::string source, std::string prefix)
        : _object(object), _source(std::move(source)), _prefix(std::move(prefix)) {}

    const std::string& error() const { return _error; }

    template <typename T>
    void integer(const char* key, T& out, int64_t min, int64_t max) {
        const json* v = take(key);
        if (!v || !_error.empty()) return;
        // JSON keeps numbers past int64 as unsigned, and past uint64 as floating point: each is
        // compared, and named in a message, as the kind it was read as.
        if (v->is_number_unsigned()) {
            const auto n = v->get<uint64_t>();
            if (n > static_cast<uint64_t>(max) || static_cast<int64_t>(n) < min)
                return outOfRange(key, n, min, max);
            out = static_cast<T>(n);
        } else if (v->is_number_integer()) {
            const auto n = v->get<int64_t>();
            if (n < min || n > max) return outOfRange(key, n, min, max);
            out = static_cast<T>(n);
        } else if (v->is_number_float() && std::isfinite(v->get<double>()) &&
                   std::trunc(v->get<double>()) == v->get<double>() && std::abs(v->get<double>()) > 9.2e18) {
            return outOfRange(key, v->get<double>(), min, max);
        } else {
            return fail(key, "must be a whole number");
        }
    }

    void text(const char* key, std::string& out) {
        const json* v = take(key);
        if (!v || !_error.empty()) return;
        if (!v->is_string()) return fail(key, "must be a string");
        out = v->get<std::string>();
    }

    void flag(const char* key, bool& out) {
        const json* v = take(key);
        if (!v || !_error.empty()) return;
        if (!v->is_boolean()) return fail(key, "must be true or false");
        out = v->get<bool>();
    }

    void texts(const char* key, std::vector<std::string>& out) {
        const json* v = take(key);
        if (!v || !_error.empty()) return;
        if (!v->is_array()) return fail(key, "must be an array of strings");
        std::vector<std::string> read;
        for (const json& item : *v) {
            if (!item.is_string()) return fail(key, "must be an array of strings");
            read.push_back(item.get<std::string>());
        }
        out = std::move(read);
    }

    const json* object(const char* key) {
        const json* v = take(key);
        if (!v || !_error.empty()) return nullptr;
        if (!v->is_object()) {
            fail(key, "must be an object");
            return nullptr;
        }
        return v;
    }

    template <typename N>
    void outOfRange(std::string_view key, N n, int64_t min, int64_t max) {
        fail(key, fmt::format("= {} is out of range {} to {}", n, min, max));
    }

    void fail(std::string_view key, std::string_view message) {
        if (_error.empty()) _error = fmt::format("server config {}: {}{} {}", _source, _prefix, key, message);
    }
    void failWith(std::string message) {
        if (_error.empty()) _error = std::move(message);
    }

    /// Call last: every key left over is a mistake.
    void noOthers() {
        for (const auto& [key, value] : _object.items()) {
            if (std::find(_seen.begin(), _seen.end(), key) == _seen.end())
                return fail(key, "is not a setting of the server");
        }
    }

  private:
    const json* take(const char* key) {
        _seen.emplace_back(key);
        auto it = _object.find(key);
        return it == _object.end() ? nullptr : &*it;
    }

    const json& _object;
    std::string _source;
    std::string _prefix;
    std::vector<std::string> _seen;
    std::string _error;
};

/// The parser's own account ("parse error at line 3, column 9: syntax error while parsing ..."), without
/// the library's exception name in front.
std::string syntaxError(const json::exception& e) {
    std::string_view what = e.what();
    if (what.starts_with("[json.exception.")) {
        const auto end = what.find("] ");
        if (end != std::string_view::npos) what.remove_prefix(end + 2);
    }
    return std::string(what);
}

}  // namespace

Result<ServerConfig> parseServerConfig(const std::string& text, const std::string& source,
                                       ServerConfig base) {
    json root;
    try {
        root = json::parse(text);
    } catch (const json::exception& e) {  // a syntax error, or a number too large for a double
        return Result<ServerConfig>::failure(
            fmt::format("server config {}: not valid JSON, {}", source, syntaxError(e)));
    }
    if (!root.is_object())
        return Result<ServerConfig>::failure(fmt::format("server config {}: not a JSON object", source));
    ServerConfig c = std::move(base);
    ObjectReader top(root, source, "");
    top.text("bind", c.bind);
    top.integer("port", c.port, 0, 65535);
    top.integer("webSocketPort", c.webSocketPort, -1, 65535);
    top.integer("maxConnections", c.maxConnections, 1, 4000);
    top.integer("maxMembersPerRoom", c.maxMembersPerRoom, 1, 255);
    top.texts("gameVersions", c.gameVersions);
    top.integer("timeoutMs", c.timeoutMs, 1000, 120000);
    top.integer("maxMessageBytes", c.maxMessageBytes, 1024, 4 * 1024 * 1024);
    top.integer("connectionsPerAddress", c.connectionsPerAddress, 1, 4000);
    if (const json* limits = top.object("limits")) {
        ObjectReader inner(*limits, source, "limits.");
        net::RoomQuotas& q = c.quotas;
        inner.integer("messagesPerSecond", q.messagesPerSecond, 1, 100000);
        inner.integer("messageBurst", q.messageBurst, 1, 100000);
        inner.integer("bytesPerSecond", q.bytesPerSecond, 1024, 64 * 1024 * 1024);
        inner.integer("byteBurst", q.byteBurst, 1024, 256 * 1024 * 1024);
        inner.integer("cachedEventsPerMember", q.cachedEventsPerMember, 0, 100000);
        inner.integer("cachedEventsPerRoom", q.cachedEventsPerRoom, 0, 1000000);
        inner.integer("roomPropertiesBytes", q.maxRoomPropertiesBytes, 64, 1024 * 1024);
        inner.integer("memberPropertiesBytes", q.maxMemberPropertiesBytes, 64, 1024 * 1024);
        inner.integer("nicknameLength", q.maxNicknameLength, 1, 256);
        inner.integer("handshakeTimeoutMs", q.handshakeTimeoutMs, 100, 120000);
        inner.integer("idleTimeoutMs", q.idleTimeoutMs, 1000, 600000);
        inner.integer("kickAfterMs", q.kickAfterMs, 0, 600000);
        inner.noOthers();
        top.failWith(inner.error());
    }
    if (const json* ws = top.object("webSocket")) {
        ObjectReader inner(*ws, source, "webSocket.");
        ServerConfig::WebSocket& w = c.webSocket;
        inner.integer("backedUpBytes", w.backedUpBytes, 1024, 1024 * 1024);
        inner.integer("maxBacklogBytes", w.maxBacklogBytes, 16 * 1024, 64 * 1024 * 1024);
        inner.integer("maxBacklogMs", w.maxBacklogMs, 1000, 600000);
        inner.flag("dropSuperseded", w.dropSuperseded);
        inner.noOthers();
        top.failWith(inner.error());
    }
    if (const json* log = top.object("log")) {
        ObjectReader inner(*log, source, "log.");
        inner.text("level", c.logLevel);
        if (inner.error().empty() && c.logLevel != "info" && c.logLevel != "warning")
            inner.fail("level", "must be \"info\" or \"warning\"");
        inner.text("file", c.logFile);
        inner.integer("statsIntervalSeconds", c.statsIntervalSeconds, 0, 3600);
        inner.noOthers();
        top.failWith(inner.error());
    }
    if (const json* dir = top.object("directory")) {
        ObjectReader inner(*dir, source, "directory.");
        ServerConfig::Directory& d = c.directory;
        inner.text("redis", d.redis);
        if (inner.error().empty() && !d.redis.empty() && !net::parseHostPort(d.redis))
            inner.fail("redis", "must be HOST:PORT");
        inner.text("advertise", d.advertise);
        if (inner.error().empty() && !d.advertise.empty() && !net::parseHostPort(d.advertise))
            inner.fail("advertise", "must be HOST:PORT");
        inner.text("advertiseWebSocket", d.advertiseWebSocket);
        if (inner.error().empty() && !d.advertiseWebSocket.empty() &&
            !net::parseHostPort(d.advertiseWebSocket))
            inner.fail("advertiseWebSocket", "must be HOST:PORT");
        inner.text("node", d.node);
        inner.text("keyPrefix", d.keyPrefix);
        inner.integer("heartbeatMs", d.heartbeatMs, 100, 60000);
        inner.integer("expiryMs", d.expiryMs, 300, 600000);
        if (inner.error().empty() && d.expiryMs <= d.heartbeatMs)
            inner.fail("expiryMs", "must be more than directory.heartbeatMs");
        inner.noOthers();
        top.failWith(inner.error());
    }
    top.noOthers();
    if (!top.error().empty()) return Result<ServerConfig>::failure(top.error());
    return c;
}

Result<ServerConfig> readServerConfig(const std::filesystem::path& file, ServerConfig base) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return Result<ServerConfig>::failure(fmt::format("server config {}: cannot be read", file.string()));
    std::ostringstream text;
    text << in.rdbuf();
    return parseServerConfig(text.str(), file.string(), std::move(base));
}

}  // namespace zt::server
