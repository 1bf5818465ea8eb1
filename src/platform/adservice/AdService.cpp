/*
 * Queues callbacks and load requests as they are made and works them off in beginFrame, so no
 * caller is answered from within its own call. beginFrame first completes a started
 * initialisation, then answers the loads that have fallen due. The backend is asked for its
 * creative at that point, not when the load is requested.
 */
#include "platform/adservice/AdService.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"

namespace zt::ads {

// A null backend is replaced by NullAdBackend, so _backend can be dereferenced without a check.
AdService::AdService(std::unique_ptr<AdBackend> backend)
    : _backend(backend ? std::move(backend) : std::make_unique<NullAdBackend>()) {}

AdService::~AdService() = default;

AdService* AdService::current() {
    return Engine::exists() ? Engine::current().subsystem<AdService>() : nullptr;
}

double AdService::now() {
    return Time::current().realtimeSinceStartup();
}

void AdService::initialize(std::function<void(const InitializationStatus&)> onComplete) {
    // Also when already running: the completion comes at the start of a frame, as the first one did.
    if (onComplete) _onInitialized.push_back(std::move(onComplete));
    _initializing = true;
}

void AdService::requestFill(std::weak_ptr<void> owner, AdFormat format, std::string placement,
                            AdRequest request, Answer done) {
    // The latency counts from the request, even before initialisation: asked for at 2.0 s with a
    // latency of 0.3 s, a load is due at 2.3 s.
    _pending.push_back(Pending{std::move(owner), format, std::move(placement), std::move(request),
                               std::move(done), now() + _backend->latencySeconds(format)});
}

void AdService::beginFrame() {
    if (_initializing) {
        _initializing = false;
        if (!_initialized) log::info("ads: service ready ({} advertisements)", _backend->name());
        _initialized = true;
        const InitializationStatus status{_backend->name(), true};
        auto callbacks = std::move(_onInitialized);
        // A moved-from vector has no guaranteed content. Callbacks that call initialize again add
        // to the emptied list and wait for the next beginFrame.
        _onInitialized.clear();
        for (auto& callback : callbacks)
            callback(status);
    }
    if (!_initialized || _pending.empty()) return;
    const double t = now();
    // Answers may start new loads: take the due ones out first.
    std::vector<Pending> due;
    for (auto it = _pending.begin(); it != _pending.end();) {
        if (it->due <= t) {
            due.push_back(std::move(*it));
            it = _pending.erase(it);
        } else {
            ++it;
        }
    }
    for (Pending& p : due) {
        // Holding the lock keeps the owner alive until done has returned.
        std::shared_ptr<void> owner = p.owner.lock();
        if (!owner) continue;  // the advertisement was released while it loaded
        const auto answer = _backend->fill(p.format, p.placement, p.request);
        p.done(answer);
    }
}

}  // namespace zt::ads
