#include "ServerConfig.h"

#include "ServerSettings.h"
#include "platform/core/JsonFields.h"
#include "platform/wire/HostPort.h"

#include <fmt/format.h>
#include <algorithm>
#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <sstream>
#include <type_traits>

namespace zt::server {

namespace {

using nlohmann::json;

template <typename T>
constexpr bool isWholeNumber = std::is_arithmetic_v<T> && !std::is_same_v<T, bool>;

/// `"info" or "warning"`.
std::string choiceList(std::span<const std::string_view> choices) {
    std::string list;
    for (std::size_t i = 0; i < choices.size(); ++i)
        list += fmt::format("{}\"{}\"", i == 0 ? "" : i + 1 == choices.size() ? " or " : ", ", choices[i]);
    return list;
}

/// What is wrong with `v` as a whole number of `setting` ("= 70000 is out of range 0 to 65535"), or ""
/// after storing it in `out`.
template <typename T>
std::string readWholeNumber(const ServerSetting& setting, const json& v, T& out) {
    const auto outOfRange = [&](auto n) {
        return fmt::format("= {} is out of range {} to {}", n, setting.min, setting.max);
    };
    // JSON keeps numbers past int64 as unsigned, and past uint64 as floating point: each is
    // compared, and named in a message, as the kind it was read as.
    if (v.is_number_unsigned()) {
        const auto n = v.get<uint64_t>();
        if (n > static_cast<uint64_t>(setting.max) || static_cast<int64_t>(n) < setting.min)
            return outOfRange(n);
        out = static_cast<T>(n);
    } else if (v.is_number_integer()) {
        const auto n = v.get<int64_t>();
        if (n < setting.min || n > setting.max) return outOfRange(n);
        out = static_cast<T>(n);
    } else if (v.is_number_float() && std::isfinite(v.get<double>()) &&
               std::trunc(v.get<double>()) == v.get<double>() && std::abs(v.get<double>()) > 9.2e18) {
        return outOfRange(v.get<double>());
    } else {
        return "must be a whole number";
    }
    return {};
}

/// Stores `v` in `out` when it is a value of `setting`; else keeps the problem in `fields` ("must be a
/// string", "= 70000 is out of range 0 to 65535").
template <typename T>
void readValue(const ServerSetting& setting, const json& v, T& out, JsonFields& fields) {
    const std::string_view key = setting.key;
    if constexpr (std::is_same_v<T, bool>) {
        if (const std::optional<bool> read = fields.flag(v, key)) out = *read;
    } else if constexpr (isWholeNumber<T>) {
        const std::string problem = readWholeNumber(setting, v, out);
        if (!problem.empty()) fields.fail(key, problem);
    } else if constexpr (std::is_same_v<T, std::string>) {
        std::optional<std::string> text = fields.text(v, key);
        if (!text) return;
        if (!setting.choices.empty() &&
            std::find(setting.choices.begin(), setting.choices.end(), *text) == setting.choices.end())
            return (void)fields.fail(key, "must be " + choiceList(setting.choices));
        if (setting.hostPort && !text->empty())
            if (const auto address = net::parseHostPort(*text); !address)
                return (void)fields.fail(key, "must be HOST:PORT (" + address.error() + ")");
        out = std::move(*text);
    } else {
        static_assert(std::is_same_v<T, std::vector<std::string>>,
                      "a kind of setting the file has no form for");
        if (std::optional<std::vector<std::string>> texts = fields.texts(v, key)) out = std::move(*texts);
    }
}

/// Walks the table over one JSON object: each setting read from its section, every key the table does
/// not know named, the first mistake kept.
class FileReader {
  public:
    FileReader(const json& root, const std::string& source)
        : _root(root), _fields([source](std::string_view key, std::string_view problem) {
              return fmt::format("server config {}: {} {}", source, key, problem);
          }) {}

    template <typename T>
    void operator()(const ServerSetting& setting, T& member) {
        const std::string_view section = setting.section();
        if (section != _section) leaveSection();
        _section = section;
        _names.push_back(setting.name());
        if (!_fields.ok()) return;
        const json* object = sectionObject();
        if (!object) return;
        if (const json* v = _fields.find(*object, _section, setting.name()))
            readValue(setting, *v, member, _fields);
    }

    /// Call after the walk: the mistake, or "".
    std::string finish() {
        leaveSection();
        unknownKeys(_root, "", _topNames);
        return _fields.error();
    }

  private:
    /// The JSON object of the current section; null when the file has none (or it is not an object,
    /// which fails the read).
    const json* sectionObject() {
        if (_section.empty()) return &_root;
        const auto it = _root.find(_section);
        if (it == _root.end()) return nullptr;
        return _fields.isObject(*it, _section) ? &*it : nullptr;
    }

    void leaveSection() {
        if (_section.empty()) {
            _topNames.insert(_topNames.end(), _names.begin(), _names.end());
        } else {
            _topNames.push_back(_section);
            const auto it = _root.find(_section);
            if (it != _root.end() && it->is_object()) unknownKeys(*it, fmt::format("{}.", _section), _names);
        }
        _names.clear();
    }

    void unknownKeys(const json& object, const std::string& prefix,
                     const std::vector<std::string_view>& known) {
        for (const auto& [key, value] : object.items()) {
            if (std::find(known.begin(), known.end(), key) == known.end())
                return (void)_fields.fail(prefix + key, "is not a setting of the server");
        }
    }

    const json& _root;
    JsonFields _fields;
    std::string_view _section;
    std::vector<std::string_view> _names;     ///< of the section being walked
    std::vector<std::string_view> _topNames;  ///< top-level keys and section names walked so far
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

template <typename T>
nlohmann::ordered_json toJson(const T& member) {
    if constexpr (isWholeNumber<T>)
        return static_cast<int64_t>(member);  // the quotas hold rates as doubles; the file has whole numbers
    else
        return member;
}

}  // namespace

uint32_t udpHostSlots(uint32_t maxConnections, uint32_t udpHosts) {
    if (udpHosts <= 1) return maxConnections;
    const uint32_t share = (maxConnections + udpHosts - 1) / udpHosts;
    return share + (share + 3) / 4;
}

std::string crossCheckServerConfig(const ServerConfig& config) {
    // ENet's 4,095 peer slots a host, less the ones kept to tell a connection over the limit so.
    constexpr uint32_t kSlotsPerHost = 4079;
    if (udpHostSlots(config.maxConnections, config.udpHosts) > kSlotsPerHost)
        return fmt::format(
            "maxConnections {} needs more UDP hosts than udpHosts {} (each takes about {} "
            "with room to spare, one alone {})",
            config.maxConnections, config.udpHosts, kSlotsPerHost * 4 / 5, kSlotsPerHost);
    if (config.directory.expiryMs <= config.directory.heartbeatMs)
        return "directory.expiryMs must be more than directory.heartbeatMs";
    // A joiner pays for the replay of the cache from its byte burst: a cache larger than the burst
    // would leave every honest joiner of a full room refused until it had paid, and then kicked.
    if (static_cast<double>(config.quotas.cachedBytesPerRoom) > config.quotas.byteBurst)
        return "limits.cachedBytesPerRoom must be at most limits.byteBurst (every joiner is sent the whole "
               "cache and pays for it from its burst)";
    return {};
}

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
    FileReader reader(root, source);
    forEachServerSetting(reader, c);
    if (std::string error = reader.finish(); !error.empty()) return Result<ServerConfig>::failure(error);
    if (std::string error = crossCheckServerConfig(c); !error.empty())
        return Result<ServerConfig>::failure(fmt::format("server config {}: {}", source, error));
    return c;
}

Result<ServerConfig> readServerConfig(const std::filesystem::path& file, ServerConfig base) {
    // Opened in binary mode so that the text reaches the parser byte for byte.
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return Result<ServerConfig>::failure(fmt::format("server config {}: cannot be read", file.string()));
    std::ostringstream text;
    text << in.rdbuf();
    return parseServerConfig(text.str(), file.string(), std::move(base));
}

std::string formatServerConfig(const ServerConfig& config) {
    nlohmann::ordered_json root = nlohmann::ordered_json::object();
    forEachServerSetting(
        [&](const ServerSetting& setting, const auto& member) {
            if (setting.section().empty())
                root[std::string(setting.name())] = toJson(member);
            else
                root[std::string(setting.section())][std::string(setting.name())] = toJson(member);
        },
        config);
    return root.dump(2) + "\n";
}

std::string describeServerSettings() {
    const ServerConfig defaults;
    std::string text;
    forEachServerSetting(
        [&](const ServerSetting& setting, const auto& member) {
            using T = std::decay_t<decltype(member)>;
            std::string range;
            if constexpr (isWholeNumber<T>) {
                range = fmt::format("{} to {}", setting.min, setting.max);
                if (!setting.unit.empty()) range += fmt::format(" {}", setting.unit);
            } else if constexpr (std::is_same_v<T, std::string>) {
                if (!setting.choices.empty()) range = choiceList(setting.choices);
                if (setting.hostPort) range = "HOST:PORT or empty";
            }
            text += fmt::format("{} = {}", setting.key, toJson(member).dump());
            if (!range.empty()) text += fmt::format("  ({})", range);
            if (!setting.option.empty()) text += fmt::format("  also {}", setting.option);
            text += fmt::format("\n    {}\n", setting.help);
        },
        defaults);
    return text;
}

}  // namespace zt::server
