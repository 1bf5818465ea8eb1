/*
 * Tracks views by non-owning pointer: a list in registration order, and an index from each nonzero
 * id to the one view that receives its traffic. Several views may carry the same id; the latest to
 * take it is indexed, and fallBack() hands the id on when that view gives it up. Membership is
 * read from the view's own client pointer, so that pointer and the list must change together.
 * Stream records and calls are routed through find().
 */
#include "platform/net/ViewRegistry.h"

#include "platform/core/Log.h"
#include "platform/net/NetClient.h"

#include <algorithm>

namespace zt::net {

ViewRegistry::~ViewRegistry() {
    for (NetView* view : _views)
        view->registeredWith(nullptr, NetClientKey{});
}

void ViewRegistry::add(NetView& view) {
    if (holds(view)) return;
    // Told while view.client() still names the old client, because remove() ignores a view its
    // registry does not hold.
    if (NetClient* other = view.client()) other->unregisterView(view);
    view.registeredWith(&_client, NetClientKey{});
    _views.push_back(&view);
    // Id 0 means no id and is never indexed; passing it as the old id skips the fallback.
    if (view.viewId() != 0) reindex(view, 0);
}

void ViewRegistry::remove(NetView& view) {
    if (!holds(view)) return;
    std::erase(_views, &view);
    view.registeredWith(nullptr, NetClientKey{});
    fallBack(view.viewId(), &view);
}

void ViewRegistry::fallBack(int32_t id, const NetView* leaving) {
    auto it = _byId.find(id);
    // When the index names another view, `leaving` had already lost the id and nothing changes.
    if (it == _byId.end() || it->second != leaving) return;
    _byId.erase(it);
    // Walks newest first: if A, B and C registered in that order with id 5 and C leaves, B gets
    // it.
    for (auto older = _views.rbegin(); older != _views.rend(); ++older) {
        if (*older != leaving && (*older)->viewId() == id) {
            _byId[id] = *older;
            return;
        }
    }
}

void ViewRegistry::reindex(NetView& view, int32_t oldId) {
    if (oldId != 0) fallBack(oldId, &view);
    const int32_t id = view.viewId();
    if (id == 0) return;
    NetView*& slot = _byId[id];
    if (slot && slot != &view)
        log::warn("net: view id {} is already taken; the newer view takes it over", id);
    slot = &view;
}

bool ViewRegistry::allocate(NetView& view, int32_t actor) {
    const int32_t base = actor * kViewIdsPerActor;
    // Ids are handed out in turn, so a freed id is not reused at once (late records for the old view
    // would reach the new one).
    for (int32_t tries = 1; tries < kViewIdsPerActor; ++tries) {
        const int32_t id = base + _nextViewNumber;
        // Cycles through 1 to kViewIdsPerActor - 1, never 0. If the block were 1000 ids, 998 would
        // lead to 999 and 999 back to 1, so the loop's 999 tries meet each number once.
        _nextViewNumber = _nextViewNumber % (kViewIdsPerActor - 1) + 1;
        if (!_byId.contains(id)) {
            add(view);
            view.viewId(id);
            return true;
        }
    }
    log::warn("net: every view id of actor {} is in use", actor);
    return false;
}

NetView* ViewRegistry::find(int32_t viewId) const {
    auto it = _byId.find(viewId);
    return it == _byId.end() ? nullptr : it->second;
}

void ViewRegistry::readRecords(const ViewRecordsMessage& m) const {
    const NetStreamInfo info{m.sender, m.serverTimeMs};
    for (const ViewRecord& record : m.records) {
        // Looked up afresh for each record, so a view reading its stream may change the registry
        // without upsetting this loop. A view that is ours is never overwritten from the stream.
        NetView* view = find(record.viewId);
        // Records for views not created here yet are normal (a joiner still in the lobby): dropped.
        if (!view || view->ownerActor() != m.sender || view->isMine()) continue;
        NetStreamReader reader(record.values);
        view->readStream(reader, info);
    }
}

void ViewRegistry::invoke(int32_t viewId, const std::string& method, const ValueArray& args,
                          int32_t sender) const {
    NetView* view = find(viewId);
    if (!view) {
        // The name comes with the call, so only its first 64 characters are logged.
        log::info("net: call \"{}\" for view {}, which does not exist here; dropped", method.substr(0, 64),
                  viewId);
        return;
    }
    // The warning uses only the arguments, so it does not depend on the view outliving its
    // handler.
    if (!view->invokeRpc(method, args, NetRpcInfo{sender, viewId})) {
        log::warn("net: call \"{}\" on view {}: no handler takes {}", method.substr(0, 64), viewId,
                  toString(Value(args)));
    }
}

void ViewRegistry::ownerLeft(int32_t actor) {
    // A snapshot with lifetime tokens: a handler may destroy or register views.
    std::vector<std::pair<NetView*, std::weak_ptr<const int>>> leaving;
    for (NetView* view : _views)
        if (view->endsWithOwner() && isValidViewId(view->viewId()) && view->ownerActor() == actor)
            leaving.emplace_back(view, view->lifetime());
    for (auto& [view, alive] : leaving) {
        // The token is tested first because the pointer may dangle; the owner is tested again
        // because an earlier handler may have changed it.
        if (alive.expired() || !holds(*view) || view->ownerActor() != actor) continue;
        view->ownerHasLeft();
    }
}

}  // namespace zt::net
