#pragma once
// Plain types shared by the room core, the wire messages and the client.
#include "platform/wire/Value.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zt::net {

/// Who receives a custom event.
enum class Receivers : uint8_t {
    others = 0,        ///< every member but the sender
    all = 1,           ///< every member, the sender included (its own handler runs as for any event)
    masterClient = 2,  ///< the master client only (the sender itself when it is the master)
};

/// What a custom event does to the room's event cache.
enum class EventCaching : uint8_t {
    doNotCache = 0,
    addToRoomCache = 1,  ///< stored and replayed, in order, to every member that joins later
    /// Delivers nothing; removes the cached events that match the code (0 matches any code) and the
    /// content filter (nil matches any content; a table matches events whose content is a table holding
    /// every entry of the filter; any other value matches equal contents).
    removeFromRoomCache = 2,
};

/// Who receives a remote call made through a networked view.
enum class RpcTarget : uint8_t {
    owner = 0,   ///< the member that owns the view (the caller itself when it owns it)
    others = 1,  ///< every member but the caller; only the view's owner may call this way
};

/// Why a connection ended.
enum class DisconnectCause : uint8_t {
    none = 0,
    clientDisconnect,  ///< this client asked for it
    connectFailed,     ///< the server could not be reached
    noTransport,       ///< the client has no online transport (offline build or test)
    timeout,           ///< the connection was lost
    kickedByMaster,    ///< the room's master client disconnected this member
    protocolMismatch,  ///< the server speaks another protocol version
    serverShutdown,
    transportError,
    serverFull,       ///< the server takes no more connections
    versionMismatch,  ///< the server does not serve this game version
    overLimit,        ///< the service ended a member that kept sending over its quotas
    idleTimeout,      ///< the service heard nothing from this client for too long, or no hello in time
    removedByHost,    ///< the host of a private room removed this member
};
inline constexpr uint8_t kDisconnectCauseCount = 14;

std::string_view toString(Receivers receivers);
std::string_view toString(EventCaching caching);
std::string_view toString(RpcTarget target);
std::string_view toString(DisconnectCause cause);

/// View ids: each member allocates ids in its own block, actor number × kViewIdsPerActor + n with n from
/// 1 to kViewIdsPerActor − 1, so the owner of any view id is id / kViewIdsPerActor.
inline constexpr int32_t kViewIdsPerActor = 1000;
inline constexpr int32_t ownerOfViewId(int32_t viewId) {
    return viewId > 0 ? viewId / kViewIdsPerActor : 0;
}
inline constexpr bool isValidViewId(int32_t viewId) {
    return viewId > 0 && viewId % kViewIdsPerActor != 0;
}

/// Highest actor number a room hands out; keeps every view id inside 32 bits.
inline constexpr int32_t kMaxActorNumber = INT32_MAX / kViewIdsPerActor - 1;

/// How the transport should carry a message.
enum class Delivery : uint8_t { reliable, unreliableSequenced };

/// Milliseconds on a monotonic clock. Injected so tests control time.
using TimeSource = std::function<double()>;
/// The process's steady clock, in milliseconds since an arbitrary start.
TimeSource steadyTimeSource();

}  // namespace zt::net
