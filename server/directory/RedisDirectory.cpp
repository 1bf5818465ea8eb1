/*
 * Runs the room directory's operations as Lua scripts held by Redis, over one blocking hiredis
 * connection that is opened on first use. An operation turns its arguments into strings and hands
 * them to run(), which connects if needed, calls the script by its SHA and copies the answer into
 * a Reply. The operation then reads that Reply by shape: nil for nothing found, text for a
 * refusal, an array or integer for a result. Connecting also loads the scripts, so _sha is filled
 * before a script is called. _context and _retryAt are shared by all operations without a lock, so
 * calls must not overlap.
 */
#include "server/directory/RedisDirectory.h"

#include "platform/core/Log.h"
#include "server/directory/DirectoryScripts.h"

#include <hiredis/hiredis.h>

#include <chrono>
#include <cmath>
#include <variant>

namespace zt::net {

/// What the scripts answer: nil, an integer, text (a bulk or status reply), or an array of these.
struct RedisDirectory::Reply {
    // Reply is still incomplete at this point; std::vector accepts that since C++17, which is what
    // lets an array reply hold further replies.
    std::variant<std::monostate, long long, std::string, std::vector<Reply>> value;

    bool isNil() const { return std::holds_alternative<std::monostate>(value); }
    const std::string* text() const { return std::get_if<std::string>(&value); }
    const std::vector<Reply>* array() const { return std::get_if<std::vector<Reply>>(&value); }
    std::optional<long long> integer() const {
        if (auto* i = std::get_if<long long>(&value)) return *i;
        return std::nullopt;
    }
};

namespace {

using Reply = RedisDirectory::Reply;

// The steady clock keeps the reconnection wait correct when the wall clock is set forward or back.
double steadyMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Splits milliseconds into seconds and microseconds: 1500 becomes 1 s and 500000 us. The floor of
// 1 ms matters because a zero timeval, as a socket time-out, means waiting without limit.
timeval toTimeval(double ms) {
    const auto us = static_cast<long long>(std::max(1.0, ms) * 1000.0);
    return timeval{static_cast<time_t>(us / 1000000), static_cast<suseconds_t>(us % 1000000)};
}

// Copies the whole hiredis tree, recursing into arrays, so the caller can free the redisReply
// straight after. Types without a case of their own become nil, including an error nested inside
// an array; run() deals with an error at the top level before it gets here.
Reply parse(const redisReply* r) {
    switch (r->type) {
        case REDIS_REPLY_INTEGER:
            return Reply{r->integer};
        case REDIS_REPLY_STRING:
        case REDIS_REPLY_STATUS:
            // Copying by length keeps text that contains zero bytes whole.
            return Reply{std::string(r->str, r->len)};
        case REDIS_REPLY_ARRAY: {
            std::vector<Reply> items;
            items.reserve(r->elements);
            for (std::size_t i = 0; i < r->elements; ++i)
                items.push_back(parse(r->element[i]));
            return Reply{std::move(items)};
        }
        default:
            return Reply{};
    }
}

// Formats a duration as whole milliseconds, rounded up and at least 1, so a tiny lifetime does not
// turn into 0: 0.2 gives "1" and 1500.2 gives "1501". The value must be finite and fit a long
// long.
std::string ms(double value) {
    return std::to_string(static_cast<long long>(std::ceil(std::max(1.0, value))));
}

const char* carrierArg(Carrier carrier) {
    return carrier == Carrier::webSocket ? "ws" : "udp";
}

/// {name, node, address, WebSocket address[, held (0/1)]}
std::optional<Placement> placementOf(const Reply& reply) {
    // Both lengths are accepted because the held flag is optional. Any other shape gives an empty
    // optional, which callers report through unexpected().
    const auto* items = reply.array();
    if (!items || (items->size() != 4 && items->size() != 5)) return std::nullopt;
    const std::string* name = (*items)[0].text();
    const std::string* node = (*items)[1].text();
    const std::string* address = (*items)[2].text();
    const std::string* ws = (*items)[3].text();
    if (!name || !node || !address || !ws) return std::nullopt;
    // A missing flag, or one that is not an integer, reads as not held.
    const bool held = items->size() == 5 && (*items)[4].integer().value_or(0) == 1;
    return Placement{*name, *node, *address, *ws, held};
}

// Redis did answer here, only in another shape than the caller reads, so the connection stays up.
template <typename T>
Result<T> unexpected(const char* what) {
    return Result<T>::failure(std::string("room directory: unexpected answer to ") + what);
}

}  // namespace

RedisDirectory::RedisDirectory(RedisDirectoryConfig config) : _config(std::move(config)) {}

RedisDirectory::~RedisDirectory() {
    disconnect();
}

// Does nothing without a context, so it may be called repeatedly. _retryAt is left alone: with a
// retryMs of 1000 and a connection attempt at 5000, a loss at 5400 makes calls fail until 6000,
// while a loss at 20000 lets the next call reconnect at once.
void RedisDirectory::disconnect() {
    if (_context) redisFree(_context);
    _context = nullptr;
}

// Returns true with a live context and every script loaded, or false with `error` filled in and no
// context kept.
bool RedisDirectory::ensureConnected(std::string& error) {
    if (_context) return true;
    const double now = steadyMs();
    if (now < _retryAt) {
        error = "Redis at " + _config.host + ":" + std::to_string(_config.port) + " unreachable";
        return false;
    }
    // Set before the attempt, so a failed one starts the wait too. Otherwise each call during an
    // outage could block for the whole connect time-out.
    _retryAt = now + _config.retryMs;
    const timeval connectTimeout = toTimeval(_config.connectTimeoutMs);
    redisContext* c = redisConnectWithTimeout(_config.host.c_str(), _config.port, connectTimeout);
    // hiredis reports a failed connection through a context whose err is set, and that context
    // still has to be freed; a null one means it could not be allocated.
    if (!c || c->err) {
        error = "cannot reach Redis at " + _config.host + ":" + std::to_string(_config.port) + ": " +
                (c ? c->errstr : "out of memory");
        if (c) redisFree(c);
        return false;
    }
    // Set before the scripts are loaded, so that the loading below is bounded by it as well.
    redisSetTimeout(c, toTimeval(_config.commandTimeoutMs));
    // Stored already now because disconnect() frees the context through this member if a script
    // fails to load.
    _context = c;
    // Scripts are cached by Redis until it restarts; loading them on every connection covers that.
    static constexpr std::array<const std::string_view*, scriptCount> bodies = {
        &scripts::publish,     &scripts::claimRandom, &scripts::claimNamed, &scripts::claimHeld,
        &scripts::leastLoaded, &scripts::counts,      &scripts::withdraw,   &scripts::claimRandomOrHold,
        &scripts::holdNamed,   &scripts::claimCode,   &scripts::claimByCode};
    // The index into `bodies` is also the Script value, so both lists must keep the same order:
    // entry 3 is scripts::claimHeld and claimHeldScript is 3. An enumerator added without a body
    // would leave a null pointer to be dereferenced here.
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        // The SHA that Redis returns covers the prelude and the body together, as they are loaded
        // as one script.
        const std::string source = std::string(scripts::prelude) + std::string(*bodies[i]);
        auto* reply =
            static_cast<redisReply*>(redisCommand(_context, "SCRIPT LOAD %b", source.data(), source.size()));
        // A null reply is a connection failure, described in the context; an error reply carries
        // Redis's own text. Either way the connection is dropped, so no call runs with only some
        // of the scripts loaded.
        if (!reply || reply->type != REDIS_REPLY_STRING) {
            error = "Redis refused the directory's scripts: " +
                    std::string(reply && reply->str ? reply->str
                                                    : (_context->err ? _context->errstr : "no reply"));
            if (reply) freeReplyObject(reply);
            disconnect();
            return false;
        }
        _sha[i].assign(reply->str, reply->len);
        freeReplyObject(reply);
    }
    log::info("room directory: connected to Redis at {}:{}", _config.host, _config.port);
    return true;
}

// Sends one script call and returns its parsed answer. The prefix goes in front, so a script sees
// it as ARGV[1] and the caller's first argument as ARGV[2]. The "0" declares no KEYS. A second
// attempt is made only when Redis does not know the script.
Result<RedisDirectory::Reply> RedisDirectory::run(Script script, std::vector<std::string> args) {
    std::string error;
    args.insert(args.begin(), _config.prefix);
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!ensureConnected(error)) return Result<Reply>::failure(error);
        // The pointers refer to `args` and _sha, which must not change until the command is sent.
        // They are built anew for each attempt because a reconnection assigns _sha again. The
        // lengths 7 and 1 are those of "EVALSHA" and "0"; explicit lengths let arguments hold
        // spaces or zero bytes.
        std::vector<const char*> argv{"EVALSHA", _sha[script].c_str(), "0"};
        std::vector<std::size_t> lengths{7, _sha[script].size(), 1};
        for (const std::string& a : args) {
            argv.push_back(a.data());
            lengths.push_back(a.size());
        }
        auto* reply = static_cast<redisReply*>(
            redisCommandArgv(_context, static_cast<int>(argv.size()), argv.data(), lengths.data()));
        // hiredis cannot reuse a context after such an error, a time-out included. The text is
        // copied before disconnect() frees it. The call is not repeated, since Redis may have run
        // the script before the answer was lost.
        if (!reply) {
            error = std::string("Redis connection lost: ") + _context->errstr;
            disconnect();
            return Result<Reply>::failure(error);
        }
        if (reply->type == REDIS_REPLY_ERROR) {
            error.assign(reply->str, reply->len);
            freeReplyObject(reply);
            // NOSCRIPT means nothing was run, so sending the call again cannot apply it twice. A
            // second NOSCRIPT is returned as a failure.
            if (error.starts_with("NOSCRIPT") && attempt == 0) {
                disconnect();  // Redis restarted under this connection: load the scripts again
                // Without this, ensureConnected() could refuse the second attempt because the last
                // connection was made less than retryMs ago.
                _retryAt = 0;
                continue;
            }
            // An error reply is still a complete answer, so the connection is kept for the next
            // call.
            return Result<Reply>::failure("Redis: " + error);
        }
        Reply parsed = parse(reply);
        freeReplyObject(reply);
        return parsed;
    }
    return Result<Reply>::failure("Redis: " + error);
}

// Flattens the update into one argument list: nine fixed fields, then the rooms, removals and
// releases. The three counts among the fixed fields tell where each group ends. Two rooms, one
// removal and one release make 9 + 14 + 2 + 3 = 28 arguments, before run() adds the prefix. Order
// and group sizes must match what the script reads.
Result<bool> RedisDirectory::publish(const NodePublish& u, double /*nowMs*/) {
    std::vector<std::string> args{u.node,
                                  u.address,
                                  ms(u.ttlMs),
                                  std::to_string(u.load),
                                  u.full ? "1" : "0",
                                  std::to_string(u.rooms.size()),
                                  std::to_string(u.removed.size()),
                                  std::to_string(u.released.size()),
                                  u.webSocketAddress};
    for (const DirectoryRoom& r : u.rooms) {
        // Seven strings for each room. The loop variable is a copy because elements of an
        // initializer list are const and could not be moved from.
        for (std::string s : {r.appKey, r.name, std::to_string(r.members), std::to_string(r.maxMembers),
                              std::string(r.open ? "1" : "0"), std::string(r.visible ? "1" : "0"), r.code})
            args.push_back(std::move(s));
    }
    for (const DirectoryRoom& r : u.removed) {
        args.push_back(r.appKey);
        args.push_back(r.name);
    }
    for (const SeatRelease& s : u.released) {
        args.push_back(s.appKey);
        args.push_back(s.room);
        args.push_back(s.ticket);
    }
    auto reply = run(publishScript, std::move(args));
    if (!reply) return Result<bool>::failure(reply.error());
    // The script's answer is not examined: any reply that is not an error counts as published.
    return true;
}

Result<std::optional<Placement>> RedisDirectory::claimRandom(const std::string& appKey,
                                                             const std::string& ticket, double claimTtlMs,
                                                             double /*nowMs*/, Carrier carrier) {
    using R = Result<std::optional<Placement>>;
    auto reply = run(claimRandomScript, {appKey, ticket, ms(claimTtlMs), carrierArg(carrier)});
    if (!reply) return R::failure(reply.error());
    // Finding no room is a successful result holding an empty optional, which callers can tell
    // from a failure to ask Redis.
    if (reply->isNil()) return std::optional<Placement>{};
    auto placement = placementOf(reply.value());
    if (!placement) return unexpected<std::optional<Placement>>("a random claim");
    return std::optional<Placement>{std::move(placement)};
}

Result<NamedClaim> RedisDirectory::claimNamed(const std::string& appKey, const std::string& room,
                                              const std::string& ticket, double claimTtlMs, double /*nowMs*/,
                                              Carrier carrier) {
    auto reply = run(claimNamedScript, {appKey, room, ticket, ms(claimTtlMs), carrierArg(carrier)});
    if (!reply) return Result<NamedClaim>::failure(reply.error());
    // Text is the script's refusal and an array is a placement. A refusal is returned as a success
    // with its reason, so a failed Result means that Redis gave no usable answer.
    if (const std::string* refusal = reply->text()) return NamedClaim{std::nullopt, *refusal};
    auto placement = placementOf(reply.value());
    if (!placement) return unexpected<NamedClaim>("a claim by name");
    return NamedClaim{std::move(placement), {}};
}

Result<std::optional<Placement>> RedisDirectory::claimRandomOrHold(
    const std::string& appKey, const std::string& newName, uint32_t maxMembers, const std::string& ticket,
    double claimTtlMs, double /*nowMs*/, Carrier carrier) {
    using R = Result<std::optional<Placement>>;
    // Here maxMembers comes before the ticket, and the order must stay as the script reads it.
    // When the script sends a fifth item of 1, the placement comes back with `held` set.
    auto reply = run(claimRandomOrHoldScript, {appKey, newName, std::to_string(maxMembers), ticket,
                                               ms(claimTtlMs), carrierArg(carrier)});
    if (!reply) return R::failure(reply.error());
    if (reply->isNil()) return std::optional<Placement>{};
    auto placement = placementOf(reply.value());
    if (!placement) return unexpected<std::optional<Placement>>("a join-or-create");
    return std::optional<Placement>{std::move(placement)};
}

Result<NamedClaim> RedisDirectory::holdNamed(const std::string& appKey, const std::string& room,
                                             const std::string& node, uint32_t maxMembers,
                                             const std::string& ticket, double claimTtlMs, double /*nowMs*/,
                                             Carrier carrier, bool orJoin) {
    // With orJoin the script gets "1" as its last argument. A refusal comes back as text, as in
    // claimNamed().
    auto reply = run(holdNamedScript, {appKey, room, node, std::to_string(maxMembers), ticket, ms(claimTtlMs),
                                       carrierArg(carrier), orJoin ? "1" : "0"});
    if (!reply) return Result<NamedClaim>::failure(reply.error());
    if (const std::string* refusal = reply->text()) return NamedClaim{std::nullopt, *refusal};
    auto placement = placementOf(reply.value());
    if (!placement) return unexpected<NamedClaim>("a hold of a name");
    return NamedClaim{std::move(placement), {}};
}

Result<bool> RedisDirectory::claimHeld(const std::string& appKey, const std::string& room,
                                       const std::string& ticket, double /*nowMs*/) {
    auto reply = run(claimHeldScript, {appKey, room, ticket});
    if (!reply) return Result<bool>::failure(reply.error());
    // Any answer other than the integer 1, nil included, reads as no longer held; only a failed
    // call is an error.
    return reply->integer().value_or(0) == 1;
}

Result<std::optional<NodeAddress>> RedisDirectory::leastLoaded(double /*nowMs*/, Carrier carrier) {
    using R = Result<std::optional<NodeAddress>>;
    auto reply = run(leastLoadedScript, {carrierArg(carrier)});
    if (!reply) return R::failure(reply.error());
    if (reply->isNil()) return std::optional<NodeAddress>{};
    const auto* items = reply->array();
    // All three items must be text before they are dereferenced below.
    if (!items || items->size() != 3 || !(*items)[0].text() || !(*items)[1].text() || !(*items)[2].text())
        return unexpected<std::optional<NodeAddress>>("the least-loaded choice");
    return std::optional<NodeAddress>{
        NodeAddress{*(*items)[0].text(), *(*items)[1].text(), *(*items)[2].text()}};
}

Result<bool> RedisDirectory::claimCode(const std::string& code, const std::string& appKey, double claimTtlMs,
                                       double /*nowMs*/) {
    // The code goes before the app key here, while claimByCode() sends the app key first.
    auto reply = run(claimCodeScript, {code, appKey, ms(claimTtlMs)});
    if (!reply) return Result<bool>::failure(reply.error());
    return reply->integer().value_or(0) == 1;
}

Result<NamedClaim> RedisDirectory::claimByCode(const std::string& appKey, const std::string& code,
                                               const std::string& ticket, double claimTtlMs, double /*nowMs*/,
                                               Carrier carrier) {
    auto reply = run(claimByCodeScript, {appKey, code, ticket, ms(claimTtlMs), carrierArg(carrier)});
    if (!reply) return Result<NamedClaim>::failure(reply.error());
    if (const std::string* refusal = reply->text()) return NamedClaim{std::nullopt, *refusal};
    auto placement = placementOf(reply.value());
    if (!placement) return unexpected<NamedClaim>("a claim by code");
    return NamedClaim{std::move(placement), {}};
}

Result<DirectoryCounts> RedisDirectory::counts(double /*nowMs*/) {
    // The script gets the prefix as its only argument.
    auto reply = run(countsScript, {});
    if (!reply) return Result<DirectoryCounts>::failure(reply.error());
    const auto* items = reply->array();
    if (!items || items->size() != 2 || !(*items)[0].integer() || !(*items)[1].integer())
        return unexpected<DirectoryCounts>("the counts");
    return DirectoryCounts{static_cast<uint32_t>(*(*items)[0].integer()),
                           static_cast<uint32_t>(*(*items)[1].integer())};
}

Result<bool> RedisDirectory::withdraw(const std::string& node, double /*nowMs*/) {
    // As in publish(), a reply without an error is enough for success, whatever it contains.
    auto reply = run(withdrawScript, {node});
    if (!reply) return Result<bool>::failure(reply.error());
    return true;
}

}  // namespace zt::net
