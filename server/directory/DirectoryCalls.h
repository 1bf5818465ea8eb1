#pragma once
// Where a node's directory calls run. On a thread of their own (the server), a store that hangs, a
// Redis stopped or a path that lost its packets, holds up that thread alone: the node's loop hands
// calls over and picks up their outcomes on later turns, and never waits for one. Inline (unit tests
// on the in-process twin), each call runs at once on the caller's thread, so a test decides in a
// fixed order.
//
// The queue is bounded: a node that hands over more than `maxQueued` calls while the store hangs is
// told so at once, and decides without the directory.
#include "server/directory/RoomDirectory.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace zt::net {

/// One piece of work for the store, run on the calls' thread and read by the node once done.
class DirectoryCall {
  public:
    using Body = std::function<void(RoomDirectory&)>;
    explicit DirectoryCall(Body body) : _body(std::move(body)) {}

  private:
    friend class DirectoryCalls;
    Body _body;
    bool _done = false;  ///< guarded by the calls' mutex
};

class DirectoryCalls {
  public:
    /// `directory` is not owned; with `ownThread`, only that thread touches it from now on.
    DirectoryCalls(RoomDirectory& directory, bool ownThread, std::size_t maxQueued = 64);
    /// Drops the calls not started and waits for the one running (bounded by the store's time-outs).
    ~DirectoryCalls();
    DirectoryCalls(const DirectoryCalls&) = delete;
    DirectoryCalls& operator=(const DirectoryCalls&) = delete;

    /// Hands `call` over (inline: runs it now). False when the queue is full.
    bool submit(std::shared_ptr<DirectoryCall> call);
    /// Whether `call` is done.
    bool done(const DirectoryCall& call) const;
    /// Waits up to `ms` for `call` (for a clean stop, never from a loop turn); whether it is done.
    bool wait(const DirectoryCall& call, double ms) const;
    /// Whether calls run on a thread of their own.
    bool threaded() const { return _thread.joinable(); }

  private:
    void run();

    RoomDirectory& _directory;
    const std::size_t _maxQueued;
    mutable std::mutex _mutex;
    mutable std::condition_variable _changed;
    std::deque<std::shared_ptr<DirectoryCall>> _queue;
    bool _stopping = false;
    std::thread _thread;
};

}  // namespace zt::net
