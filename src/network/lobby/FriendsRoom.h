#pragma once
// Playing with friends: a private room that random joins never fill, reached by a short code or a link
// that its maker shares. The maker's lobby shows the code, the link and who is in the room, live; the
// maker (the room's master) starts the match when everyone is there, and may remove a member. Friends
// join by the code (typed in any case, spaces and dashes ignored), by `zintar --room CODE`, or by the
// page's zintar.html?room=CODE, and wait in the room's lobby until the match starts; once it runs they
// go straight in. The match itself is the usual one: bots fill the teams, friends play on the maker's
// team while it has room.
#include <deque>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/net/NetListener.h"

namespace zt {

class FriendsRoom : public Component, public net::NetListener {
  public:
    static inline Handle<FriendsRoom> instance;
    /// The lines about arrivals and departures the room's lobby keeps.
    static constexpr std::size_t kLines = 4;

    /// Where the game's page is served (…/zintar.html), for the link a maker shares; empty: no link.
    std::string pageAddress;
    /// A code to join as soon as the service is ready (zintar --room CODE, ?room=CODE); used once.
    std::string codeAtStart;

    /// Makes a private room (connecting first when needed).
    void playWithFriends();
    /// Joins the private room of `typed` (connecting first when needed).
    void joinByCode(const std::string& typed);
    /// The master starts the match: the room names its map, and every member in it goes there.
    void start();
    /// The master removes a member.
    void remove(int32_t actor);
    /// Leaves the private room for the main menu.
    void leave();

    /// In a private room whose match has not started on this member.
    bool inPrivateLobby() const;
    /// The room's code, or empty outside a private room.
    std::string code() const;
    /// The link that brings a friend into the room: the page's address with ?room=CODE.
    std::string link() const;
    /// Arrivals and departures, the newest last.
    const std::deque<std::string>& lines() const { return _lines; }
    /// Why the last attempt failed ("No room has that code"), for the menu; empty when none did.
    const std::string& failure() const { return _failure; }
    /// What is going on now ("Making a room...", "Joining ABC234..."), for the menu.
    const std::string& progress() const { return _progress; }
    /// Bumped at every change a screen shows, so that it rebuilds only then.
    uint64_t revision() const { return _revision; }

    /// The service's reason as a player reads it: "No room has that code".
    static std::string readable(const std::string& reason);

    void onConnectedToMaster() override;
    void onDisconnected(net::DisconnectCause cause) override;
    void onJoinedRoom() override;
    void onLeftRoom() override;
    void onMemberEntered(const net::NetMember& member) override;
    void onMemberLeft(const net::NetMember& member) override;
    void onMasterClientSwitched(const net::NetMember& newMaster) override;
    void onMemberPropertiesChanged(const net::NetMember& member, const net::ValueTable& changes) override;
    void onCreatePrivateRoomFailed(const std::string& reason) override;
    void onJoinByCodeFailed(const std::string& reason) override;

  protected:
    void onCreate() override;
    void onEnable() override;
    void onDisable() override;

  private:
    enum class Wish { none, create, join };
    /// Does what the player asked, now that the service is ready; or connects first.
    void act();
    void line(std::string text);
    void changed() { ++_revision; }

    Wish _wish = Wish::none;
    std::string _wishedCode;
    std::deque<std::string> _lines;
    std::string _failure;
    std::string _progress;
    uint64_t _revision = 1;
};

}  // namespace zt
