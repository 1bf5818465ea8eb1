#pragma once
// The room directory in process: the same rules as the Redis store, timed by the caller's clock, for
// unit tests of everything that places members. Several nodes of one test share one instance.
#include "server/directory/RoomDirectory.h"

#include <map>
#include <set>

namespace zt::net {

class MemoryDirectory final : public RoomDirectory {
  public:
    Result<bool> publish(const NodePublish& update, double nowMs) override;
    Result<std::optional<Placement>> claimRandom(const std::string& appKey, const std::string& ticket,
                                                 double claimTtlMs, double nowMs,
                                                 Carrier carrier = Carrier::datagram) override;
    Result<NamedClaim> claimNamed(const std::string& appKey, const std::string& room,
                                  const std::string& ticket, double claimTtlMs, double nowMs,
                                  Carrier carrier = Carrier::datagram) override;
    Result<bool> claimHeld(const std::string& appKey, const std::string& room, const std::string& ticket,
                           double nowMs) override;
    Result<std::optional<Placement>> claimRandomOrHold(const std::string& appKey, const std::string& newName,
                                                       uint32_t maxMembers, const std::string& ticket,
                                                       double claimTtlMs, double nowMs,
                                                       Carrier carrier = Carrier::datagram) override;
    Result<NamedClaim> holdNamed(const std::string& appKey, const std::string& room, const std::string& node,
                                 uint32_t maxMembers, const std::string& ticket, double claimTtlMs,
                                 double nowMs, Carrier carrier, bool orJoin) override;
    Result<std::optional<NodeAddress>> leastLoaded(double nowMs,
                                                   Carrier carrier = Carrier::datagram) override;
    Result<bool> claimCode(const std::string& code, const std::string& appKey, double claimTtlMs,
                           double nowMs) override;
    Result<NamedClaim> claimByCode(const std::string& appKey, const std::string& code,
                                   const std::string& ticket, double claimTtlMs, double nowMs,
                                   Carrier carrier = Carrier::datagram) override;
    Result<DirectoryCounts> counts(double nowMs) override;
    Result<bool> withdraw(const std::string& node, double nowMs) override;

    /// Makes every call fail as an unreachable store would, until switched back.
    void unreachable(bool down) { _down = down; }

  private:
    using RoomKey = std::pair<std::string, std::string>;  ///< (app key, name)
    struct Node {
        std::string address;
        std::string webSocketAddress;
        uint32_t load = 0;
        uint32_t chosen = 0;  ///< creations sent here since the last publish
        double expiresAt = 0;
        std::set<RoomKey> rooms;
    };
    struct Room {
        DirectoryRoom record;
        std::string node;
        uint64_t order = 0;  ///< first publication; a random join takes the lowest
        double expiresAt = 0;
        std::map<std::string, double> claims;  ///< ticket -> expiry
    };

    void expire(double nowMs);
    /// The oldest open, visible room with space that `carrier` reaches, with a place claimed; or none.
    std::optional<Placement> claimOldest(const std::string& appKey, const std::string& ticket,
                                         double claimTtlMs, double nowMs, Carrier carrier);
    /// A place claimed in the listed room `room`, or the refusal.
    NamedClaim claimIn(const std::string& appKey, const std::string& room, const std::string& ticket,
                       double claimTtlMs, double nowMs, Carrier carrier);
    /// The alive node with the fewest members (creations just sent there counted) that reaches `carrier`.
    std::map<std::string, Node>::iterator leastLoadedNode(Carrier carrier);
    /// Lists a new room on `node` for a member who makes it there, its place claimed under `ticket`.
    Placement hold(const std::string& appKey, const std::string& room, const std::string& node,
                   uint32_t maxMembers, const std::string& ticket, double claimTtlMs, double nowMs);
    void dropRoom(const RoomKey& key);
    /// Space left after members and live claims; 0 when the room takes nobody.
    static uint32_t space(const Room& room);
    Result<bool> downError() const;
    /// Whether a member on `carrier` can reach the node.
    static bool reaches(const Node& node, Carrier carrier);

    std::map<std::string, Node> _nodes;
    std::map<RoomKey, Room> _rooms;
    struct Code {
        RoomKey room;          ///< a claim's name is empty until a room is published with the code
        double expiresAt = 0;  ///< the claim's until the room is published with it, then the room's
    };
    std::map<std::string, Code> _codes;
    uint64_t _nextOrder = 1;
    bool _down = false;
};

}  // namespace zt::net
