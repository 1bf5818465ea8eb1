#pragma once
// A networked view: one object that exists on every member of a room under the same view id. Its owner
// (the member whose actor number the id carries) writes observed-stream records that every other member
// reads, and anyone can make named remote calls on it. The view knows nothing of scene objects; a
// component owns it, adds itself as an observer and registers its remote-call handlers.
#include "platform/net/NetClientKey.h"
#include "platform/wire/NetTypes.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace zt::net {

class NetClient;

/// What the owner writes into one observed-stream record, value by value.
class NetStreamWriter {
  public:
    void write(Value value) { _values.push_back(std::move(value)); }
    const ValueArray& values() const { return _values; }
    ValueArray take() { return std::move(_values); }

  private:
    ValueArray _values;
};

/// Reads one received record in the order it was written. A read of the wrong type or past the end
/// fails, and every later read fails too, so a reader can read all its values and check once.
class NetStreamReader {
  public:
    explicit NetStreamReader(const ValueArray& values) : _values(values) {}

    /// The next value if it has type T (bool, uint8_t, int32_t, float, double, std::string, Vec3,
    /// ValueArray, ValueTable).
    template <typename T>
    std::optional<T> read() {
        if (_failed || _next >= _values.size()) {
            _failed = true;
            return std::nullopt;
        }
        const T* value = _values[_next].as<T>();
        if (!value) {
            _failed = true;
            return std::nullopt;
        }
        ++_next;
        return *value;
    }
    /// Reads into `out`; false (and `out` untouched) on a mismatch.
    template <typename T>
    bool read(T& out) {
        std::optional<T> v = read<T>();
        if (v) out = std::move(*v);
        return v.has_value();
    }
    std::size_t remaining() const { return _failed ? 0 : _values.size() - _next; }
    bool failed() const { return _failed; }

  private:
    const ValueArray& _values;
    std::size_t _next = 0;
    bool _failed = false;
};

struct NetStreamInfo {
    int32_t senderActor = 0;
    double serverTimeMs = 0;  ///< when the service passed the record on (shared clock)
};

/// Takes part in a view's observed stream. Observers write and read in the order they were added.
class NetObserver {
  public:
    virtual ~NetObserver() = default;
    /// On the owner, once per serialisation.
    virtual void writeStream(NetStreamWriter& writer) = 0;
    /// On every other member, for each record received.
    virtual void readStream(NetStreamReader& reader, const NetStreamInfo& info) = 0;
};

struct NetRpcInfo {
    int32_t senderActor = 0;
    int32_t viewId = 0;
};

/// Handles a remote call; returns false when the arguments are not what it takes, so another handler
/// of the same name may take them.
using RpcHandler = std::function<bool(const ValueArray& args, const NetRpcInfo& info)>;

class NetView {
  public:
    NetView();
    ~NetView();
    NetView(const NetView&) = delete;
    NetView& operator=(const NetView&) = delete;

    /// 0 until an id is allocated (NetClient::allocateViewId) or set from a received announcement.
    int32_t viewId() const { return _viewId; }
    void viewId(int32_t id);
    /// The actor number of the member that owns the view (0 when it has no id).
    int32_t ownerActor() const { return ownerOfViewId(_viewId); }
    /// Whether the local member owns it. A view without an id is local only and counts as owned.
    bool isMine() const;
    /// The client it is registered with, or nullptr.
    NetClient* client() const { return _client; }

    void addObserver(NetObserver& observer);
    void removeObserver(NetObserver& observer);

    /// Registers a handler for remote calls named `method`. Several handlers may share a name (an
    /// overload set): the first whose parameters match the arguments runs.
    void addRpcHandler(std::string method, RpcHandler handler);
    /// A handler with typed parameters, e.g. onRpc<int32_t, int32_t>("getDamage", [](int32_t damage,
    /// int32_t id) {...}); `handler` may take a trailing `const NetRpcInfo&`. It runs only for calls
    /// whose arguments have exactly these types.
    template <typename... Args, typename F>
    void onRpc(std::string method, F handler);
    void removeRpcHandlers(std::string_view method);

    /// Runs on this member when the member that owns the view has left the room, right after the
    /// listeners have heard of the departure (onMemberLeft), so they could still see whose it was.
    /// Whoever made the view ends it here (the game destroys the view's scene object).
    void onOwnerLeft(std::function<void()> handler) { _ownerLeft = std::move(handler); }

    /// Calls `method` on the owner's copy of this view or on every other member's (others: only the
    /// owner may). Returns false when the call cannot be sent (no client, not in a room, no id).
    bool rpc(std::string_view method, RpcTarget target, ValueArray args = {});

    // ---- The client's side ----

    /// Whether any observer takes part in the stream (a view without one sends no records).
    bool observed() const { return !_observers.empty(); }
    /// Has every observer write its part of one record, in the order they were added.
    void writeStream(NetStreamWriter& writer);
    /// Has every observer read its part of a received record.
    void readStream(NetStreamReader& reader, const NetStreamInfo& info);
    /// Runs the first matching handler; false when none took the call.
    bool invokeRpc(const std::string& method, const ValueArray& args, const NetRpcInfo& info);
    /// Whether an owner-left handler is set, and running it (see onOwnerLeft).
    bool endsWithOwner() const { return static_cast<bool>(_ownerLeft); }
    void ownerHasLeft();
    /// Expires when the view is destroyed, so that a caller can tell whether a callback it ran took the
    /// view with it.
    std::weak_ptr<const int> lifetime() const { return _alive; }
    /// Kept by the client's view registry; nobody else holds the key.
    void registeredWith(NetClient* client, NetClientKey) { _client = client; }

  private:
    template <typename... Args, typename F, std::size_t... I>
    static bool invokeTyped(F& f, const ValueArray& args, const NetRpcInfo& info, std::index_sequence<I...>);

    int32_t _viewId = 0;
    NetClient* _client = nullptr;
    std::vector<NetObserver*> _observers;
    std::vector<std::pair<std::string, RpcHandler>> _rpcHandlers;
    std::function<void()> _ownerLeft;
    /// Lets the client notice that a callback destroyed this view while it was being served.
    std::shared_ptr<int> _alive = std::make_shared<int>(0);
};

template <typename... Args, typename F, std::size_t... I>
bool NetView::invokeTyped(F& f, const ValueArray& args, [[maybe_unused]] const NetRpcInfo& info,
                          std::index_sequence<I...>) {
    if (args.size() != sizeof...(Args)) return false;
    [[maybe_unused]] auto held = [&]<typename T>(const Value& v) -> const T* {
        if constexpr (std::is_same_v<T, Value>) {
            return &v;
        } else {
            return v.as<T>();
        }
    };
    [[maybe_unused]] std::tuple<const Args*...> values{held.template operator()<Args>(args[I])...};
    if (!(std::get<I>(values) && ...)) return false;
    if constexpr (std::is_invocable_v<F&, const Args&..., const NetRpcInfo&>) {
        f(*std::get<I>(values)..., info);
    } else {
        f(*std::get<I>(values)...);
    }
    return true;
}

template <typename... Args, typename F>
void NetView::onRpc(std::string method, F handler) {
    addRpcHandler(std::move(method),
                  [f = std::move(handler)](const ValueArray& args, const NetRpcInfo& info) mutable {
                      return invokeTyped<Args...>(f, args, info, std::index_sequence_for<Args...>{});
                  });
}

}  // namespace zt::net
