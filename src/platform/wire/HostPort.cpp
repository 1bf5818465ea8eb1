/*
 * Splits an address into host and port and joins them again. Parsing separates the two parts
 * first, then checks the host, and reads the port or takes the default last, so the first failed
 * check decides the error. The host is checked by length and character set only; nothing is
 * resolved.
 */
#include "platform/wire/HostPort.h"

#include <cctype>
#include <charconv>

namespace zt::net {

namespace {

/// What a DNS name or an address may hold; a colon only inside brackets.
bool validHostCharacter(char c, bool bracketed) {
    // The cast matters: isalnum is undefined for negative values, which a plain char above 127 can
    // be.
    return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_' ||
           (bracketed && c == ':');
}

Result<uint16_t> parsePort(std::string_view text) {
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character it cannot use, so "80x" parses as 80 and is refused
    // because end falls short of the text.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < 1 ||
        value > 65535)
        return Result<uint16_t>::failure("the port must be a number from 1 to 65535, not \"" +
                                         std::string(text) + "\"");
    return static_cast<uint16_t>(value);
}

}  // namespace

Result<HostPort> parseHostPort(std::string_view text, std::optional<uint16_t> defaultPort) {
    using R = Result<HostPort>;
    std::string_view host = text;
    std::optional<std::string_view> portText;
    const bool bracketed = text.starts_with('[');
    if (bracketed) {
        const std::size_t close = text.find(']');
        if (close == std::string_view::npos) return R::failure("the [ of an IPv6 address is not closed");
        // In "[::1]:27015" the bracket closes at index 4, so three characters from index 1 give
        // "::1" and the rest is ":27015".
        host = text.substr(1, close - 1);
        const std::string_view rest = text.substr(close + 1);
        if (!rest.empty()) {
            if (rest.front() != ':') return R::failure("only :PORT may follow the ]");
            portText = rest.substr(1);
        }
    } else if (const std::size_t colon = text.find(':'); colon != std::string_view::npos) {
        if (text.find(':', colon + 1) != std::string_view::npos)
            return R::failure("an IPv6 address goes in brackets, as in [::1]:27015");
        host = text.substr(0, colon);
        // "host:" gives an empty port text rather than none, so it fails in parsePort even when
        // there is a default.
        portText = text.substr(colon + 1);
    }
    if (host.empty()) return R::failure("the host is missing");
    if (host.size() > 253) return R::failure("the host is longer than 253 characters");
    for (char c : host)
        if (!validHostCharacter(c, bracketed))
            return R::failure("the host holds the character '" + std::string(1, c) + "'");
    if (!portText && !defaultPort) return R::failure("the port is missing");
    uint16_t port = defaultPort.value_or(0);
    if (portText) {
        const Result<uint16_t> read = parsePort(*portText);
        if (!read) return R::failure(read.error());
        port = read.value();
    }
    return HostPort{std::string(host), port};
}

std::string formatHostPort(const std::string& host, uint16_t port) {
    // Only an IPv6 host holds a colon. It must arrive without brackets, as HostPort stores it, or
    // they would be doubled.
    const bool v6 = host.find(':') != std::string::npos;
    return (v6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

}  // namespace zt::net
