/*
 * Runs the UI in two halves that share the canvas order and the layout. beginFrame lays out the
 * canvases, turns touches into press, drag, click and release calls on the objects under them, and
 * updates the selected control; drawOverlay lays out again, builds a mesh per root canvas and
 * hands it to the renderer. Hit tests walk the draw order backwards, so what is drawn on top is
 * hit first. A finger has an entry in _pointers from its start until it ends, is canceled or
 * disappears, and that entry remembers what was pressed and what may be dragged.
 */
#include "platform/ui/UiSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/input/InputSystem.h"
#include "platform/render/Camera.h"
#include "platform/render/Screen.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UiRenderer.h"

namespace zt::ui {

namespace {

UiSystem* gUi = nullptr;

// Holds a world-space ray, which intersectLocal takes into an object's space. The direction need
// not have length 1.
struct LocalRay {
    glm::vec3 origin;
    glm::vec3 direction;
};

/// The ray through a screen point for a canvas: straight into the screen for screen canvases, from the
/// main camera for world canvases. False when a world canvas has no camera to look through.
bool screenRay(const Canvas& canvas, glm::vec2 p, LocalRay& ray) {
    if (canvas.renderMode() == RenderMode::screenSpaceOverlay) {
        // Pixels serve as world coordinates on screen canvases. The start lies as far out as
        // screenProjection's near plane, so elements rotated out of the z = 0 plane are still
        // ahead of it.
        ray = {{p.x, p.y, -100000.0f}, {0, 0, 1}};
        return true;
    }
    Camera* cam = Camera::main();
    if (!cam) return false;
    const Ray r = cam->screenPointToRay(p);
    ray = {r.origin, r.direction};
    return true;
}

/// Where a world ray meets the z = 0 plane of an object's local space.
bool intersectLocal(const GameObject& object, const LocalRay& ray, glm::vec2& local,
                    float* distance = nullptr) {
    // The origin is transformed as a point (w = 1) and the direction as a vector (w = 0), so
    // translation does not bend it. It is not normalised, which keeps t the same along the world
    // ray and the local one.
    const glm::mat4 inv = object.worldToLocal();
    const glm::vec3 o = glm::vec3(inv * glm::vec4(ray.origin, 1));
    const glm::vec3 d = glm::vec3(inv * glm::vec4(ray.direction, 0));
    // A ray running along the plane has no single meeting point, and the division below would blow
    // up.
    if (std::abs(d.z) < 1e-9f) return false;
    // For an unrotated, unscaled screen element at z = 0, o.z = -100000 and d.z = 1 give t =
    // 100000. A negative t means the plane lies behind the ray's start.
    const float t = -o.z / d.z;
    if (t < 0) return false;
    local = glm::vec2(o + d * t);
    if (distance) *distance = t;
    return true;
}

// Enabled filters on the object and on its ancestors are all asked, and a single refusal rejects
// the point.
bool filtersAccept(const GameObject* object, glm::vec2 screenPoint) {
    for (const GameObject* o = object; o; o = o->parent())
        for (const auto& c : o->components())
            if (auto* f = dynamic_cast<const HitTestFilter*>(c.get()); f && c->enabled())
                if (!f->isRaycastLocationValid(screenPoint)) return false;
    return true;
}

// Depth first, a parent before its children and siblings in order. This is the draw order and,
// reversed, the hit order. An inactive object cuts off its subtree, while a disabled graphic drops
// out alone and its children are still visited.
void collectGraphics(GameObject& object, std::vector<Graphic*>& out) {
    if (!object.activeInHierarchy()) return;
    for (const auto& c : object.components())
        if (auto* g = dynamic_cast<Graphic*>(c.get()); g && g->enabled()) out.push_back(g);
    for (std::size_t i = 0; i < object.childCount(); ++i)
        collectGraphics(*object.child(i), out);
}

}  // namespace

UiSystem::UiSystem() {
    if (gUi) log::warn("a second UI service replaces the first");
    gUi = this;
    hooks::addOverlayPass(this);
}

UiSystem::~UiSystem() {
    hooks::removeOverlayPass(this);
    // A service that has already been replaced must not clear its successor's pointer.
    if (gUi == this) gUi = nullptr;
}

UiSystem* UiSystem::current() {
    return gUi;
}

// Adds just what the engine lacks, so a second call returns the same service. The input system is
// needed because beginFrame reads its touches.
UiSystem& installUi(Engine& engine) {
    if (!engine.subsystem<InputSystem>()) engine.addSubsystem<InputSystem>();
    if (UiSystem* existing = engine.subsystem<UiSystem>()) return *existing;
    return engine.addSubsystem<UiSystem>();
}

// --- layout -------------------------------------------------------------------------------------------

std::vector<Canvas*> UiSystem::canvasesInDrawOrder() const {
    // Nested canvases are left out; collectGraphics reaches their graphics through the root.
    std::vector<Canvas*> roots;
    for (Canvas* c : Canvas::all())
        if (c->isActiveAndEnabled() && c->isRootCanvas()) roots.push_back(c);
    std::stable_sort(roots.begin(), roots.end(), [](const Canvas* a, const Canvas* b) {
        const bool aw = a->renderMode() == RenderMode::worldSpace,
                   bw = b->renderMode() == RenderMode::worldSpace;
        // World canvases sort first and so lie under the screen ones: a world canvas with order 5
        // still comes before a screen canvas with order 0. Distance from the camera plays no part.
        if (aw != bw) return aw;
        if (a->sortingOrder() != b->sortingOrder()) return a->sortingOrder() < b->sortingOrder();
        return a->enableOrder() < b->enableOrder();
    });
    return roots;
}

void UiSystem::updateLayout() {
    for (Canvas* c : canvasesInDrawOrder()) {
        c->updateRootTransform();
        if (auto* rt = c->gameObject()->getComponent<RectTransform>()) LayoutRebuilder::layoutTree(*rt);
    }
}

// --- hit testing --------------------------------------------------------------------------------------

std::vector<UiHit> UiSystem::hitsAt(glm::vec2 p, bool firstOnly) const {
    std::vector<UiHit> hits;
    auto canvases = canvasesInDrawOrder();
    std::vector<Graphic*> graphics;
    // Topmost canvas first, and topmost graphic first within it, so with firstOnly the first
    // graphic to pass is the answer.
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        Canvas& canvas = **it;
        LocalRay ray;
        if (!screenRay(canvas, p, ray)) continue;
        graphics.clear();
        collectGraphics(*canvas.gameObject(), graphics);
        for (auto g = graphics.rbegin(); g != graphics.rend(); ++g) {
            Graphic* graphic = *g;
            // A graphic that fails this or a later test does not block the point; the search goes
            // on beneath it.
            if (!graphic->raycastTarget()) continue;
            GameObject* go = graphic->gameObject();
            glm::vec2 local;
            if (!intersectLocal(*go, ray, local)) continue;
            if (!graphic->rectTransform()->rect().contains(local)) continue;
            if (!CanvasGroup::effectiveBlocksRaycasts(go)) continue;
            if (!filtersAccept(go, p)) continue;
            hits.push_back({go, graphic, &canvas});
            if (firstOnly) return hits;
        }
    }
    return hits;
}

std::vector<UiHit> UiSystem::raycastAll(glm::vec2 p) const {
    return hitsAt(p, false);
}

std::optional<UiHit> UiSystem::raycast(glm::vec2 p) const {
    auto hits = hitsAt(p, true);
    if (hits.empty()) return std::nullopt;
    return hits.front();
}

bool UiSystem::screenPointToLocal(const RectTransform& element, glm::vec2 p, glm::vec2& local) {
    GameObject* go = element.gameObject();
    if (!go) return false;
    Canvas* canvas = Canvas::rootOf(go);
    // An element outside any canvas is treated as if it were on a screen canvas. The rectangle is
    // not tested, so the result may lie outside the element, and on failure local is left as it
    // was.
    LocalRay ray{{p.x, p.y, -100000.0f}, {0, 0, 1}};
    if (canvas && !screenRay(*canvas, p, ray)) return false;
    return intersectLocal(*go, ray, local);
}

// --- pointer dispatch ---------------------------------------------------------------------------------

GameObject* UiSystem::pressTarget(int pointerId) const {
    auto it = _pointers.find(pointerId);
    return it == _pointers.end() ? nullptr : it->second.data.pointerPress.get();
}

// Answers for the place where the pointer went down: the flag is set at the start and does not
// follow the finger. It also holds for a hit that a non-interactable group swallowed.
bool UiSystem::pointerOverUi(int pointerId) const {
    auto it = _pointers.find(pointerId);
    return it != _pointers.end() && it->second.over;
}

Selectable* UiSystem::selected() const {
    return _selected.get();
}

void UiSystem::select(Selectable* selectable) {
    Selectable* old = _selected.get();
    if (old == selectable) return;
    // Stored before the callbacks, so a handler asking for the selection sees the new one, and a
    // nested call with the same control returns at once.
    _selected = selectable;
    if (old) old->onDeselect();
    if (selectable) selectable->onSelect();
}

void UiSystem::beginFrame() {
    InputSystem* input = InputSystem::current();
    if (input) input->ensureFrame();
    // Comes before the touches because they are hit tested against these rectangles.
    updateLayout();
    if (input) {
        std::vector<int> seen;
        for (const Touch& t : input->touches()) {
            seen.push_back(t.fingerId);
            dispatch(t);
        }
        // Pointers whose finger vanished without an end (an injected list, a lost event): cancel them.
        std::vector<int> gone;
        for (auto& [id, state] : _pointers)
            if (std::find(seen.begin(), seen.end(), id) == seen.end()) gone.push_back(id);
        for (int id : gone) {
            // Taken out of the map before any handler runs, so handlers find the pointer already
            // gone while the node keeps its state alive until release returns.
            auto node = _pointers.extract(id);
            release(node.mapped(), true, nullptr);
        }
    }
    // Runs after the touches, so a control selected in this frame gets its first update now.
    if (Selectable* s = _selected.get()) s->onUpdateSelected();
}

// Ends a pointer in a fixed order: up, click, end of drag. A canceled pointer still gets its up
// and its end of drag, so handlers can undo what they began, but no click.
void UiSystem::release(PointerState& state, bool canceled, GameObject* releasedOver) {
    PointerEventData& e = state.data;
    GameObject* press = e.pointerPress.get();
    if (press) executeOn<PointerUpHandler>(press, [&](PointerUpHandler& h) { h.onPointerUp(e); });
    if (!canceled && press && e.eligibleForClick && releasedOver &&
        CanvasGroup::effectiveInteractable(releasedOver)) {
        // The click handler found from the object under the pointer must be the one that was
        // pressed; pressing one button and letting go over another clicks neither.
        if (findHandler<PointerClickHandler>(releasedOver) == press)
            executeOn<PointerClickHandler>(press, [&](PointerClickHandler& h) { h.onPointerClick(e); });
    }
    if (e.dragging)
        if (GameObject* drag = e.pointerDrag.get())
            executeOn<EndDragHandler>(drag, [&](EndDragHandler& h) { h.onEndDrag(e); });
}

// A start creates the pointer's state, moved and stationary touches update it, and the other
// phases finish it.
void UiSystem::dispatch(const Touch& t) {
    if (t.phase == TouchPhase::began) {
        // The finger id starts again without having ended, so the earlier press is closed as
        // canceled before a new one takes its place.
        if (auto old = _pointers.find(t.fingerId); old != _pointers.end()) {
            PointerState stale = std::move(old->second);
            _pointers.erase(old);
            release(stale, true, nullptr);
        }
        PointerState state;
        PointerEventData& e = state.data;
        e.pointerId = t.fingerId;
        e.position = e.pressPosition = t.position;
        e.fromMouse = t.fromMouse;
        const auto hit = raycast(t.position);
        GameObject* over = hit ? hit->object.get() : nullptr;
        state.over = over != nullptr;
        e.hit = over;
        Selectable* newSelection = nullptr;
        // A hit below a non-interactable group is swallowed: nothing under it hears the pointer.
        if (over && CanvasGroup::effectiveInteractable(over)) {
            GameObject* press = findHandler<PointerDownHandler>(over);
            // Looked up only on an object that takes pointer-down; one found through its click
            // handler below can be pressed but is not selected.
            if (press) newSelection = press->getComponent<Selectable>();
            if (!press) press = findHandler<PointerClickHandler>(over);
            e.pointerPress = press;
            e.eligibleForClick = press != nullptr;
            if (GameObject* drag = findHandler<DragHandler>(over)) {
                e.pointerDrag = drag;
                executeOn<InitializePotentialDragHandler>(
                    drag, [&](InitializePotentialDragHandler& h) { h.onInitializePotentialDrag(e); });
            }
            // Stored after the call above, so anything that handler changed in e is kept. The down
            // handler then gets the stored copy, and its changes last too.
            _pointers[t.fingerId] = state;
            if (press)
                executeOn<PointerDownHandler>(
                    press, [&](PointerDownHandler& h) { h.onPointerDown(_pointers[t.fingerId].data); });
        } else {
            _pointers[t.fingerId] = state;
        }
        // Pressing empty space, or something that cannot be selected, passes null and clears the
        // selection.
        select(newSelection);
        return;
    }

    // A finger whose start was not seen has no entry and is ignored.
    auto it = _pointers.find(t.fingerId);
    if (it == _pointers.end()) return;
    PointerEventData& e = it->second.data;
    e.position = t.position;
    e.delta = t.deltaPosition;

    if (t.phase == TouchPhase::moved || t.phase == TouchPhase::stationary) {
        GameObject* drag = e.pointerDrag.get();
        // The distance is measured from the press point, not from the last frame: with a threshold
        // of 10, a finger now 6 across and 8 up is exactly 10 away and starts the drag.
        if (drag && !e.dragging && t.phase == TouchPhase::moved &&
            (!e.useDragThreshold || glm::length(e.position - e.pressPosition) >= _dragThreshold)) {
            e.dragging = true;
            executeOn<BeginDragHandler>(drag, [&](BeginDragHandler& h) { h.onBeginDrag(e); });
            GameObject* press = e.pointerPress.get();
            if (press && press != drag) {
                // Dragging something else than what was pressed cancels the press.
                executeOn<PointerUpHandler>(press, [&](PointerUpHandler& h) { h.onPointerUp(e); });
                // With the press forgotten, release sends neither a second up nor a click. An
                // object that is both pressed and dragged skips this and keeps its press.
                e.pointerPress.reset();
                e.eligibleForClick = false;
            }
        }
        // The move that starts a drag also delivers its first onDrag. The target is fetched again
        // because a handler above may have destroyed it.
        if (e.dragging && t.phase == TouchPhase::moved)
            if (GameObject* d = e.pointerDrag.get())
                executeOn<DragHandler>(d, [&](DragHandler& h) { h.onDrag(e); });
        return;
    }

    // Ended or canceled.
    PointerState state = std::move(it->second);
    _pointers.erase(it);
    // Stays null for a canceled touch, which is not hit tested.
    GameObject* over = nullptr;
    if (t.phase == TouchPhase::ended)
        if (const auto hit = raycast(t.position)) over = hit->object.get();
    release(state, t.phase == TouchPhase::canceled, over);
}

// --- drawing ------------------------------------------------------------------------------------------

void UiSystem::buildMesh(Canvas& canvas, MeshBuilder& out, float viewportHeight, const glm::mat4& projection,
                         const glm::mat4& view) const {
    out.clear();
    GameObject* root = canvas.gameObject();
    float rasterScale = canvas.scaleFactor();
    if (canvas.renderMode() == RenderMode::worldSpace) {
        // Pixels per canvas unit at the canvas's distance, in half-octave steps so moving labels reuse
        // the same glyph sizes.
        const glm::vec3 eye = glm::vec3(glm::inverse(view)[3]);
        // The lower bound keeps the division below finite when the camera sits on the canvas.
        const float distance = std::max(0.1f, glm::length(root->drawnPosition() - eye));
        // The view is 2 * distance / projection[1][1] metres high at that distance. With 1080
        // pixels, a factor of 2 and 10 metres this gives 1080 * 2 / 20 = 108 pixels per metre.
        const float pixelsPerMetre = viewportHeight * projection[1][1] / (2.0f * distance);
        const float raw = std::max(1e-3f, pixelsPerMetre * root->lossyScale().y);
        // A raw value of 1.3 has log2 of about 0.38; doubled and rounded that is 1, halved 0.5,
        // and so the scale is about 1.41.
        rasterScale = std::clamp(std::exp2(std::round(std::log2(raw) * 2.0f) / 2.0f), 0.25f, 4.0f);
        if (viewportHeight <= 0) rasterScale = 1;
    }
    // A label over a fighter goes where the fighter is drawn, between physics steps.
    const bool drawn = canvas.renderMode() == RenderMode::worldSpace;
    std::vector<Graphic*> graphics;
    collectGraphics(*root, graphics);
    for (Graphic* g : graphics) {
        GraphicContext ctx;
        ctx.rasterScale = rasterScale;
        ctx.alpha = CanvasGroup::effectiveAlpha(g->gameObject());
        // Invisible graphics add no vertices, so a canvas faded out completely gives an empty
        // mesh, which drawOverlay skips.
        if (ctx.alpha <= 0.0f || g->color().a * g->tint().a <= 0.0f) continue;
        out.transform(drawn ? g->gameObject()->drawnToWorld() : g->gameObject()->localToWorld());
        g->populateMesh(out, ctx);
    }
}

// Call it while the GL context is current if the GPU objects are to be deleted; otherwise the
// renderer merely forgets them. The next drawOverlay makes a new renderer.
void UiSystem::releaseGraphics() {
    _renderer.reset();
}

void UiSystem::addInsetElement(Graphic& element) {
    _insetElements.emplace_back(&element);
}

// Collects the pixel rectangles (x, y, width, height) that world canvases must stay out of: camera
// views painted over the main picture, and registered elements.
std::vector<glm::vec4> UiSystem::insetViews() {
    std::vector<Camera*> cameras = Camera::allCameras();
    Camera* main = Camera::main();
    if (!main) return {};
    // The renderer's order: by depth, ties in creation order.
    std::stable_sort(cameras.begin(), cameras.end(),
                     [](Camera* a, Camera* b) { return a->depth() < b->depth(); });
    std::vector<glm::vec4> insets;
    bool afterMain = false;
    for (Camera* c : cameras) {
        if (c == main) {
            afterMain = true;
            continue;
        }
        // A view drawn before the main camera is not on top of its picture, so it needs no
        // protection.
        if (!afterMain || !c->isActiveAndEnabled()) continue;
        // Only a view that paints its own background hides the main picture; an overlay that clears
        // depth alone (the first-person arms) draws into it.
        if (c->clearFlags() != CameraClear::sky && c->clearFlags() != CameraClear::color) continue;
        const glm::vec4 r = c->rect();
        if (r.x <= 0 && r.y <= 0 && r.x + r.z >= 1 && r.y + r.w >= 1) continue;  // the whole screen
        insets.push_back(c->pixelRect());
    }
    if (UiSystem* ui = current()) {
        // Destroyed elements go first, so the loop below can use its pointers without a null test.
        std::erase_if(ui->_insetElements, [](const Handle<Graphic>& g) { return !g; });
        for (const Handle<Graphic>& handle : ui->_insetElements) {
            const Graphic* g = handle.get();
            if (!g->isActiveAndEnabled()) continue;
            glm::vec3 corners[4];
            g->rectTransform()->worldCorners(corners);
            // Corners 0 and 2 serve as a diagonal; min and max keep the size from turning negative
            // when the element is mirrored.
            const glm::vec2 low = glm::min(glm::vec2(corners[0]), glm::vec2(corners[2]));
            const glm::vec2 high = glm::max(glm::vec2(corners[0]), glm::vec2(corners[2]));
            insets.emplace_back(low.x, low.y, high.x - low.x, high.y - low.y);
        }
    }
    return insets;
}

void UiSystem::drawOverlay(const OverlayContext& context) {
    if (context.framebufferWidth <= 0 || context.framebufferHeight <= 0) return;
    // Must be settled before the layout below, so that canvases are laid out for the framebuffer
    // about to be drawn.
    if (Screen::width() != context.framebufferWidth || Screen::height() != context.framebufferHeight)
        Screen::size(context.framebufferWidth, context.framebufferHeight);
    updateLayout();
    for (Selectable* s : Selectable::all())
        s->refreshTint();
    // Made on first use, inside the overlay pass, where the GL context is current.
    if (!_renderer) _renderer = std::make_unique<UiRenderer>();
    if (!_renderer->begin(context)) return;
    MeshBuilder mesh;
    const glm::mat4 screenProjection =
        UiRenderer::screenProjection(context.framebufferWidth, context.framebufferHeight);
    const glm::vec3 eye = glm::vec3(glm::inverse(context.view)[3]);
    bool insetsCovered = false;
    for (Canvas* canvas : canvasesInDrawOrder()) {
        const bool world = canvas->renderMode() == RenderMode::worldSpace;
        if (world && !context.hasMainCamera) continue;
        buildMesh(*canvas, mesh, static_cast<float>(context.framebufferHeight), context.projection,
                  context.view);
        if (mesh.vertices.empty()) continue;
        if (world) {
            // The optional callback can hide a world canvas seen from this eye point; without one
            // they are all drawn.
            if (_worldCanvasSight && !_worldCanvasSight(*canvas, eye)) continue;
            // Done once, just before the first world canvas that is really drawn. Screen canvases
            // follow later and are drawn without a depth test, so the covered depth does not hide
            // them.
            if (!insetsCovered) {
                _renderer->coverDepth(insetViews(), screenProjection);
                insetsCovered = true;
            }
        }
        _renderer->draw(mesh, world ? context.projection * context.view : screenProjection, world);
    }
    _renderer->end();
}

}  // namespace zt::ui
