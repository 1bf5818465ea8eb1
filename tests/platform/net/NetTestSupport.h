#pragma once
// Shared helpers of the networking tests: a listener that writes every notification down as a line.
// The log capture they use is the one of every test (support/LogCapture.h), included here.
#include "platform/net/NetClient.h"
#include "support/LogCapture.h"

#include <fmt/format.h>

#include <string>
#include <vector>

namespace zt::net::test {

/// Records notifications as short lines, in order: "joined", "entered 2 bob", "event 101 from 1: 5".
class Recorder : public NetListener {
  public:
    std::vector<std::string> lines;
    std::vector<NetEvent> events;

    /// The lines so far, cleared.
    std::vector<std::string> take() { return std::exchange(lines, {}); }
    std::vector<NetEvent> takeEvents() { return std::exchange(events, {}); }

    void onConnectedToMaster() override { lines.push_back("connected"); }
    void onDisconnected(DisconnectCause cause) override {
        lines.push_back(fmt::format("disconnected {}", toString(cause)));
    }
    void onJoinRandomFailed(const std::string& reason) override {
        lines.push_back("join random failed: " + reason);
    }
    void onCreateRoomFailed(const std::string& reason) override {
        lines.push_back("create failed: " + reason);
    }
    void onJoinRoomFailed(const std::string& reason) override { lines.push_back("join failed: " + reason); }
    void onJoinOrCreateFailed(const std::string& reason) override {
        lines.push_back("join or create failed: " + reason);
    }
    void onJoinedRoom() override { lines.push_back("joined"); }
    void onLeftRoom() override { lines.push_back("left"); }
    void onMemberEntered(const NetMember& m) override {
        lines.push_back(fmt::format("entered {} {}", m.actorNumber, m.nickname));
    }
    void onMemberLeft(const NetMember& m) override {
        lines.push_back(fmt::format("member left {}", m.actorNumber));
    }
    void onRoomPropertiesChanged(const ValueTable& changes) override {
        lines.push_back("room properties " + toString(Value(changes)));
    }
    void onSetRoomPropertiesFailed(const std::string& reason) override {
        lines.push_back("properties refused: " + reason);
    }
    void onMemberPropertiesChanged(const NetMember& m, const ValueTable& changes) override {
        lines.push_back(fmt::format("member {} {} {}", m.actorNumber, m.nickname, toString(Value(changes))));
    }
    void onMasterClientSwitched(const NetMember& m) override {
        lines.push_back(fmt::format("master {}", m.actorNumber));
    }
    void onEvent(const NetEvent& e) override {
        events.push_back(e);
        lines.push_back(fmt::format("event {} from {}: {}", e.code, e.senderActor, toString(e.content)));
    }
};

}  // namespace zt::net::test
