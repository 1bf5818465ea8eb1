/*
 * Lists the settings as a sequence of calls rather than as stored data, because the members differ
 * in type and no plain array could hold references to them. A caller hands forEachServerSetting a
 * generic visitor and one or more configs; each call passes a description together with the
 * matching member of every config. The visitor picks its handling from the member's type and then
 * uses the range, choices or address flag of the description. The order of the calls is the order
 * of the file, so a new key belongs inside its section's block.
 */
#pragma once
// Every setting of the room server, once: its key in the config file, the ServerConfig member it
// fills (whose initialiser is its default), its range, unit and meaning, and the command-line option
// that may set it too. The config reader, the command line, `--settings`, the sample file
// server/zintar-server.json and the tests all walk this table, so a setting added here is read,
// checked, listed and documented everywhere at once.
#include "ServerConfig.h"

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace zt::server {

/// How one setting is written and checked. What kind of value it takes follows from its member's type:
/// a whole number (checked against `min`..`max`), a string, true or false, or an array of strings.
struct ServerSetting {
    /// In the file: a top-level key ("port"), or a section, a dot and a key ("limits.byteBurst").
    std::string_view key;
    std::string_view help;
    /// Of a number: "ms", "bytes", "seconds", "connections", ...; empty for a plain count or a text.
    std::string_view unit = {};
    // Both bounds are 64-bit so that one type covers the -1 of webSocketPort and the byte limits
    // of unsigned members. They stay 0 and mean nothing for a text, a bool or an array.
    int64_t min = 0;
    int64_t max = 0;
    /// Of a text: the values it may take; empty: any.
    std::span<const std::string_view> choices = {};
    /// Of a text: empty, or HOST:PORT.
    bool hostPort = false;
    /// The command-line option that sets it over the file ("--port"); empty: the file only.
    std::string_view option = {};

    /// "limits" of "limits.byteBurst"; empty for a top-level key.
    std::string_view section() const {
        // The split is at the first dot: in "limits.byteBurst" it is at index 6, so this returns
        // the first six characters and name() starts at index 7. Both return views into the key's
        // own characters and copy nothing.
        const auto dot = key.find('.');
        return dot == std::string_view::npos ? std::string_view() : key.substr(0, dot);
    }
    /// "byteBurst" of "limits.byteBurst".
    std::string_view name() const {
        const auto dot = key.find('.');
        return dot == std::string_view::npos ? key : key.substr(dot + 1);
    }
};

// Kept at namespace scope because the log.level setting holds only a span onto it. The log sink
// compares the level with "info" alone, so a further word added here would behave there like
// "warning".
inline constexpr std::array<std::string_view, 2> kLogLevels{"info", "warning"};

/// Calls `visit(setting, member...)` for every setting in file order, with the setting's member in
/// each of `configs` (one config to read or write it, two to compare or copy). The sections follow the
/// top-level keys, each whole.
template <typename Visit, typename... Config>
void forEachServerSetting(Visit&& visit, Config&... c) {
    using S = ServerSetting;
    // The pack expands to one argument per config: with configs a and b this is visit(setting,
    // a.bind, b.bind). A const config yields const members, so the same table serves for reading
    // and writing. The setting is a temporary that ends with the call; a visitor may keep its key
    // and help, which view literals, but not a reference to the setting itself.
    visit(S{.key = "bind",
            .help = "IPv4 address to listen on; \"0.0.0.0\": every interface",
            .option = "--bind"},
          c.bind...);
    // The range is exactly what the uint16_t member can hold, so a number that passes it is stored
    // without being cut.
    visit(S{.key = "port",
            .help = "UDP port to listen on; 0 picks a free one (reported on the \"listening\" line)",
            .min = 0,
            .max = 65535,
            .option = "--port"},
          c.port...);
    // The member is a signed 32-bit number because of -1; in a uint16_t, as for port, that would
    // become 65535, a valid port.
    visit(S{.key = "webSocketPort",
            .help = "TCP port for WebSocket connections (browsers), on the same address; 0 picks a free "
                    "one (reported on the \"websocket\" line), -1 switches WebSocket off",
            .min = -1,
            .max = 65535,
            .option = "--ws-port"},
          c.webSocketPort...);
    // The network library has 4095 peer slots a host; the margin lets one connection too many be
    // refused with a message rather than silence. More than one host holds need udpHosts.
    visit(S{.key = "maxConnections",
            .help = "Connections at once, over every UDP host and WebSocket; one more is refused as \"server "
                    "full\". A UDP host walks all its slots every time it is serviced: a server meant for "
                    "fewer should say so, and more than 4,079 need udpHosts",
            .unit = "connections",
            .min = 1,
            .max = 52000},
          c.maxConnections...);
    visit(S{.key = "maxMembersPerRoom",
            .help = "Members in one room at most, whatever its creator asks for",
            .unit = "members",
            .min = 1,
            .max = 255},
          c.maxMembersPerRoom...);
    // An array of strings, so neither range nor choices apply. The default is the empty list,
    // which shuts out no version.
    visit(S{.key = "gameVersions",
            .help = "Game versions served; empty: every version (members of different versions still "
                    "never meet). A client of another version is refused with cause versionMismatch"},
          c.gameVersions...);
    visit(S{.key = "timeoutMs",
            .help = "Silence after which a connection is lost",
            .unit = "ms",
            .min = 1000,
            .max = 120000},
          c.timeoutMs...);
    // The room quotas take their message size from here, which is why the limits section has no
    // key for it.
    visit(S{.key = "maxMessageBytes",
            .help = "Largest message accepted; larger ones are dropped before they are put together",
            .unit = "bytes",
            .min = 1024,
            .max = 4 * 1024 * 1024},
          c.maxMessageBytes...);
    // Its ceiling equals that of maxConnections, so it can be raised until it no longer binds.
    // With the defaults one address can hold 64 of the 4000 places.
    visit(S{.key = "connectionsPerAddress",
            .help = "Connections at once from one address; generous, since phones behind a carrier's "
                    "shared address all come from one",
            .unit = "connections",
            .min = 1,
            .max = 52000},
          c.connectionsPerAddress...);
    // The value trades datagrams for delay: at the default of 50 records go out 20 times a second,
    // and one may wait up to 50 ms. The ceiling keeps that wait to 100 ms.
    visit(S{.key = "streamTickMs",
            .help = "Fighters' movement records are passed on together every this many milliseconds, so "
                    "that a member gets one datagram a tick instead of one per record; 0 passes each on at "
                    "once. Events and calls always go at once",
            .unit = "ms",
            .min = 0,
            .max = 100,
            .option = "--stream-tick-ms"},
          c.streamTickMs...);
    // Each host gets a quarter more room than an even share. At both ceilings, 52000 connections
    // over 16 hosts are 3250 each, and 4063 with the quarter, which still fits the 4079 usable
    // slots. The two ranges cannot express this dependence: 52000 connections with one host passes
    // both.
    visit(S{.key = "udpHosts",
            .help = "UDP hosts sharing the port, all in the server's one loop; the kernel gives each "
                    "member to one of them by its address. One host takes 4,079 connections, several about "
                    "3,260 each (room for an uneven share): more than 4,079 connections need several",
            .min = 1,
            .max = 16},
          c.udpHosts...);

    // From here the members belong to the quotas struct, whose own initialisers are the defaults.
    // Key and member names need not agree, as with limits.roomPropertiesBytes and
    // maxRoomPropertiesBytes; the key is what config files depend on, so a member can be renamed
    // without touching them.
    visit(S{.key = "limits.messagesPerSecond",
            .help = "Requests per second one connection may keep up; over it a request is dropped",
            .unit = "messages/s",
            .min = 1,
            .max = 100000},
          c.quotas.messagesPerSecond...);
    visit(S{.key = "limits.messageBurst",
            .help = "Requests one connection may send at once above its rate",
            .unit = "messages",
            .min = 1,
            .max = 100000},
          c.quotas.messageBurst...);
    visit(S{.key = "limits.bytesPerSecond",
            .help = "Request bytes per second one connection may keep up",
            .unit = "bytes/s",
            .min = 1024,
            .max = 64 * 1024 * 1024},
          c.quotas.bytesPerSecond...);
    // The ceiling matches that of limits.cachedBytesPerRoom, since a room's cache may be no larger
    // than this burst. Lowering one ceiling alone would leave part of the other's range unusable.
    visit(S{.key = "limits.byteBurst",
            .help = "Request bytes one connection may send at once above its rate",
            .unit = "bytes",
            .min = 1024,
            .max = 256 * 1024 * 1024},
          c.quotas.byteBurst...);
    visit(S{.key = "limits.cachedEventsPerMember",
            .help = "Events one member may keep in its room's cache",
            .unit = "events",
            .min = 0,
            .max = 100000},
          c.quotas.cachedEventsPerMember...);
    // Applies beside the limit per member, and whichever is reached first holds. At the ceilings,
    // ten members with 100000 events each fill a room.
    visit(S{.key = "limits.cachedEventsPerRoom",
            .help = "Events all members of one room may keep in its cache together",
            .unit = "events",
            .min = 0,
            .max = 1000000},
          c.quotas.cachedEventsPerRoom...);
    visit(S{.key = "limits.cachedBytesPerMember",
            .help = "Bytes of events one member may keep in its room's cache, each counted as the message "
                    "a joiner is sent",
            .unit = "bytes",
            .min = 0,
            .max = 64 * 1024 * 1024},
          c.quotas.cachedBytesPerMember...);
    // A joiner pays for the whole cache from its byte allowance: 1048576 cached bytes at 262144
    // bytes per second use up four seconds of it. The bound by limits.byteBurst joins two
    // settings, so min and max cannot state it.
    visit(S{.key = "limits.cachedBytesPerRoom",
            .help = "Bytes of events all members of one room may keep in its cache together. Every joiner "
                    "is sent the whole cache, and those bytes count against its own byte rate "
                    "(limits.bytesPerSecond), so a member that keeps joining is held to its rate; at most "
                    "limits.byteBurst",
            .unit = "bytes",
            .min = 0,
            .max = 256 * 1024 * 1024},
          c.quotas.cachedBytesPerRoom...);
    visit(S{.key = "limits.roomPropertiesBytes",
            .help = "Encoded size of one room's properties",
            .unit = "bytes",
            .min = 64,
            .max = 1024 * 1024},
          c.quotas.maxRoomPropertiesBytes...);
    visit(S{.key = "limits.memberPropertiesBytes",
            .help = "Encoded size of one member's properties",
            .unit = "bytes",
            .min = 64,
            .max = 1024 * 1024},
          c.quotas.maxMemberPropertiesBytes...);
    // Control characters do not count: a name of 20 characters, three of them control characters,
    // has a length of 17.
    visit(S{.key = "limits.nicknameLength",
            .help = "Longest nickname, after control characters are taken out",
            .unit = "characters",
            .min = 1,
            .max = 256},
          c.quotas.maxNicknameLength...);
    // The rounding matters for short values: 1500 ms gives a WebSocket upgrade 2 seconds, and the
    // minimum of 100 ms gives it 1 second.
    visit(S{.key = "limits.handshakeTimeoutMs",
            .help = "Time from a connection to its hello (and to a WebSocket upgrade, rounded up to "
                    "seconds)",
            .unit = "ms",
            .min = 100,
            .max = 120000},
          c.quotas.handshakeTimeoutMs...);
    // Has to stay above the two-second ping, or a member that sends nothing else is ended between
    // two pings. At 10000 about five pings fall within the time.
    visit(S{.key = "limits.idleTimeoutMs",
            .help = "Silence after which a member's connection is ended (clients ping every two seconds)",
            .unit = "ms",
            .min = 1000,
            .max = 600000},
          c.quotas.idleTimeoutMs...);
    // A pause of a second ends a run of refusals. At 3000, a member refused every 500 ms is
    // disconnected after about three seconds, while one refused every 1500 ms starts afresh each
    // time.
    visit(S{.key = "limits.kickAfterMs",
            .help = "A member refused over a quota again and again, without a pause of a second, for this "
                    "long is disconnected (overLimit); 0: at the first refusal",
            .unit = "ms",
            .min = 0,
            .max = 600000},
          c.quotas.kickAfterMs...);
    visit(S{.key = "limits.privateRoomsPerMinute",
            .help = "Private rooms (played with friends, by code) one connection may make in a minute",
            .unit = "rooms/min",
            .min = 1,
            .max = 600},
          c.quotas.privateRoomsPerMinute...);
    // Counted by address, unlike private rooms, which are counted by connection, so opening
    // another connection does not start a new count.
    visit(S{.key = "limits.wrongCodesPerMinute",
            .help = "Joins by a room code that no room holds, per minute from one address; over it, joins "
                    "by code from that address are turned away until it has waited",
            .unit = "codes/min",
            .min = 1,
            .max = 6000},
          c.quotas.wrongCodesPerMinute...);
    // Bounds the guesses of one connection: at 1000 ms it gets at most 60 answers a minute. An
    // address with 64 connections could still reach 3840, which is where
    // limits.wrongCodesPerMinute takes over.
    visit(S{.key = "limits.wrongCodeDelayMs",
            .help = "How long the answer to a wrong room code waits; a connection guesses one code at a time",
            .unit = "ms",
            .min = 0,
            .max = 60000},
          c.quotas.wrongCodeDelayMs...);

    // The first of two thresholds. With the defaults, messages start to wait in the server once
    // 8192 bytes are unacknowledged, and the connection is closed when more than 524288 bytes are
    // waiting there.
    visit(S{.key = "webSocket.backedUpBytes",
            .help = "Bytes sent to a connection and not yet acknowledged above which its messages wait in "
                    "the server, where stream records that a newer one supersedes are dropped",
            .unit = "bytes",
            .min = 1024,
            .max = 1024 * 1024},
          c.webSocket.backedUpBytes...);
    visit(S{.key = "webSocket.maxBacklogBytes",
            .help = "Bytes waiting in the server for one connection above which it is closed (overLimit). "
                    "A UDP connection is held to it too, counting what it has not acknowledged",
            .unit = "bytes",
            .min = 16 * 1024,
            .max = 64 * 1024 * 1024},
          c.webSocket.maxBacklogBytes...);
    // Works apart from the byte limit, to catch a connection that stalls with little queued: by
    // default a single small message that has waited longer than 10 seconds is enough to close it.
    visit(S{.key = "webSocket.maxBacklogMs",
            .help = "Age of the oldest waiting message above which the connection is closed (overLimit); "
                    "of a UDP connection, the oldest it has not acknowledged",
            .unit = "ms",
            .min = 1000,
            .max = 600000},
          c.webSocket.maxBacklogMs...);
    // When off, outdated records stay queued, so a slow connection reaches
    // webSocket.maxBacklogBytes sooner.
    visit(S{.key = "webSocket.dropSuperseded",
            .help = "Whether superseded stream records are dropped while a connection is backed up (off "
                    "only to measure what that buys)"},
          c.webSocket.dropSuperseded...);

    // The log keys form a section in the file, but their members sit directly in ServerConfig, not
    // in a nested struct.
    visit(S{.key = "log.level", .help = "Lowest level written", .choices = kLogLevels}, c.logLevel...);
    visit(S{.key = "log.file", .help = "Log file, appended to; empty: standard error"}, c.logFile...);
    visit(S{.key = "log.statsIntervalSeconds",
            .help = "Time between two stats lines; 0: none",
            .unit = "seconds",
            .min = 0,
            .max = 3600},
          c.statsIntervalSeconds...);

    visit(S{.key = "directory.redis",
            .help = "HOST:PORT of the Redis room directory: this server joins the pool of nodes that "
                    "share it; empty: none, the server runs alone",
            .hostPort = true,
            .option = "--redis"},
          c.directory.redis...);
    visit(S{.key = "directory.advertise",
            .help = "HOST:PORT where clients reach this node, given to members sent here by other nodes; "
                    "empty: the bind address and the UDP port (127.0.0.1 when bound to every interface, "
                    "which serves one machine only)",
            .hostPort = true,
            .option = "--advertise"},
          c.directory.advertise...);
    // Separate from directory.advertise because a member sent to another node is given the address
    // for the carrier it already uses.
    visit(S{.key = "directory.advertiseWebSocket",
            .help = "HOST:PORT where browsers reach this node's WebSocket listener, given to WebSocket "
                    "members sent here by other nodes; empty: the bind address and the WebSocket port, "
                    "as for advertise. Not listed when WebSocket is off",
            .hostPort = true,
            .option = "--advertise-ws"},
          c.directory.advertiseWebSocket...);
    // The fallback is only as unique as the address: nodes on different machines, bound to every
    // interface on the same port with nothing advertised, would share one name.
    visit(S{.key = "directory.node",
            .help = "This node's name, unique in the pool; empty: the advertised address"},
          c.directory.node...);
    // Nodes of one pool need the same prefix; a node with another prefix looks under other keys
    // and does not see them.
    visit(S{.key = "directory.keyPrefix",
            .help = "Put before every Redis key, so that pools can share a Redis"},
          c.directory.keyPrefix...);
    visit(S{.key = "directory.heartbeatMs",
            .help = "Time between two heartbeats",
            .unit = "ms",
            .min = 100,
            .max = 60000},
          c.directory.heartbeatMs...);
    // The default of 3000 against a heartbeat of 1000 lets a node miss two beats in a row and stay
    // listed. The ranges alone would allow 300 beside a heartbeat of 60000, so the two must be
    // compared with each other.
    visit(S{.key = "directory.expiryMs",
            .help = "Time a node that stopped heart-beating stays listed with its rooms; more than "
                    "directory.heartbeatMs",
            .unit = "ms",
            .min = 300,
            .max = 600000},
          c.directory.expiryMs...);
}

}  // namespace zt::server
