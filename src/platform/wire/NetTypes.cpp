/*
 * Turns the network enums into text and supplies a millisecond clock. Each toString returns a view
 * of a string literal, so the result stays valid for the whole program. A value outside its enum,
 * such as one cast from a number, yields "?" instead of failing.
 */
#include "platform/wire/NetTypes.h"

#include <chrono>

namespace zt::net {

std::string_view toString(Receivers receivers) {
    // With no default label, a compiler that warns about switches can report an enumerator added
    // without a name.
    switch (receivers) {
        case Receivers::others:
            return "others";
        case Receivers::all:
            return "all";
        case Receivers::masterClient:
            return "masterClient";
    }
    return "?";
}

std::string_view toString(EventCaching caching) {
    switch (caching) {
        case EventCaching::doNotCache:
            return "doNotCache";
        case EventCaching::addToRoomCache:
            return "addToRoomCache";
        case EventCaching::removeFromRoomCache:
            return "removeFromRoomCache";
    }
    return "?";
}

std::string_view toString(RpcTarget target) {
    switch (target) {
        case RpcTarget::owner:
            return "owner";
        case RpcTarget::others:
            return "others";
    }
    return "?";
}

std::string_view toString(DisconnectCause cause) {
    // Having no cause is a value with its own name, so "none" stays distinct from the "?" of an
    // unknown number.
    switch (cause) {
        case DisconnectCause::none:
            return "none";
        case DisconnectCause::clientDisconnect:
            return "clientDisconnect";
        case DisconnectCause::connectFailed:
            return "connectFailed";
        case DisconnectCause::noTransport:
            return "noTransport";
        case DisconnectCause::timeout:
            return "timeout";
        case DisconnectCause::kickedByMaster:
            return "kickedByMaster";
        case DisconnectCause::protocolMismatch:
            return "protocolMismatch";
        case DisconnectCause::serverShutdown:
            return "serverShutdown";
        case DisconnectCause::transportError:
            return "transportError";
        case DisconnectCause::serverFull:
            return "serverFull";
        case DisconnectCause::versionMismatch:
            return "versionMismatch";
        case DisconnectCause::overLimit:
            return "overLimit";
        case DisconnectCause::idleTimeout:
            return "idleTimeout";
        case DisconnectCause::removedByHost:
            return "removedByHost";
    }
    return "?";
}

TimeSource steadyTimeSource() {
    // The function captures nothing, so it can be copied and called at any time.
    return [] {
        using namespace std::chrono;
        // A steady clock never runs backwards when the system time is changed, but its starting
        // point is arbitrary, so only differences between readings have meaning. The double keeps
        // fractions: 1,500,000 nanoseconds read as 1.5.
        return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
    };
}

}  // namespace zt::net
