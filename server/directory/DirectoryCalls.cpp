/*
 * A single worker runs queued calls in the order submitted and marks each done under the queue's
 * mutex, where done() and wait() read it; without a worker, submit() runs the call before
 * returning.
 */
#include "server/directory/DirectoryCalls.h"

#include <chrono>

namespace zt::net {

DirectoryCalls::DirectoryCalls(RoomDirectory& directory, bool ownThread, std::size_t maxQueued)
    : _directory(directory), _maxQueued(maxQueued) {
    if (ownThread) _thread = std::thread([this] { run(); });
}

DirectoryCalls::~DirectoryCalls() {
    if (!_thread.joinable()) return;
    {
        std::scoped_lock lock(_mutex);
        _stopping = true;
        _queue.clear();
    }
    _changed.notify_all();
    _thread.join();
}

bool DirectoryCalls::submit(std::shared_ptr<DirectoryCall> call) {
    if (!threaded()) {
        call->_body(_directory);
        call->_done = true;
        return true;
    }
    {
        std::scoped_lock lock(_mutex);
        // The running call has already left the queue, so with a limit of 64, 65 can be unfinished
        // at once.
        if (_queue.size() >= _maxQueued) return false;
        _queue.push_back(std::move(call));
    }
    // Threads in wait() share this condition variable, so waking just one could miss the worker.
    _changed.notify_all();
    return true;
}

bool DirectoryCalls::done(const DirectoryCall& call) const {
    std::scoped_lock lock(_mutex);
    return call._done;
}

bool DirectoryCalls::wait(const DirectoryCall& call, double ms) const {
    std::unique_lock lock(_mutex);
    return _changed.wait_for(lock, std::chrono::duration<double, std::milli>(ms), [&] { return call._done; });
}

void DirectoryCalls::run() {
    std::unique_lock lock(_mutex);
    for (;;) {
        _changed.wait(lock, [&] { return _stopping || !_queue.empty(); });
        if (_stopping) return;
        std::shared_ptr<DirectoryCall> call = std::move(_queue.front());
        _queue.pop_front();
        lock.unlock();
        call->_body(_directory);  // the store's own time-outs bound how long this takes
        lock.lock();
        // Set under the lock after the body, so whoever sees the flag through done() also sees
        // what the body wrote.
        call->_done = true;
        _changed.notify_all();
    }
}

}  // namespace zt::net
