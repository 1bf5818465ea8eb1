/*
 * Computes how much room elements ask for and positions children in a row or column inside their
 * group. The free preferredSize and LayoutGroup::preferredSize call each other, so a nested
 * group's request is built up from its descendants. setLayout turns those requests into sizes and
 * corners and writes them through RectTransform::place. LayoutRebuilder walks the tree from parent
 * to child, because a child's rectangle can depend on its parent's.
 */
#include "platform/ui/LayoutGroup.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/LayoutElement.h"
#include "platform/ui/Text.h"

namespace zt::ui {

void LayoutGroup::onCreate() {
    RectTransform::of(gameObject());
}

std::vector<RectTransform*> LayoutGroup::layoutChildren() const {
    std::vector<RectTransform*> out;
    GameObject* go = gameObject();
    if (!go) return out;
    for (std::size_t i = 0; i < go->childCount(); ++i) {
        GameObject* c = go->child(i);
        if (!c->activeInHierarchy()) continue;
        auto* rt = c->getComponent<RectTransform>();
        if (!rt) continue;
        if (auto* le = c->getComponent<LayoutElement>(); le && le->enabled() && le->ignoreLayout()) continue;
        out.push_back(rt);
    }
    return out;
}

float preferredSize(RectTransform& element, Axis axis) {
    const int a = static_cast<int>(axis);
    GameObject* go = element.gameObject();
    float minimum = 0;
    if (auto* le = go->getComponent<LayoutElement>(); le && le->enabled()) {
        const float pref = axis == Axis::horizontal ? le->preferredWidth() : le->preferredHeight();
        // An unset minimum is -1 and becomes 0 here. The minimum also bounds the fallbacks below;
        // a preferred 30 with a minimum of 50 gives 50.
        minimum = std::max(0.0f, axis == Axis::horizontal ? le->minWidth() : le->minHeight());
        if (pref >= 0) return std::max(pref, minimum);
    }
    if (auto* g = go->getComponent<LayoutGroup>(); g && g->enabled())
        return std::max(g->preferredSize(axis), minimum);
    if (auto* t = go->getComponent<Text>(); t && t->enabled())
        return std::max(axis == Axis::horizontal ? t->preferredWidth() : t->preferredHeight(), minimum);
    return std::max(element.rect().size()[a], minimum);
}

// Adds sizes along the main axis and takes the largest across it. For children of 20, 30 and 40
// with spacing 5 and padding of 4 on both sides, that is 90 + 10 + 8 = 108 along, and for the same
// sizes 40 + 8 = 48 across.
float LayoutGroup::preferredSize(Axis which) const {
    const int a = static_cast<int>(which);
    const bool main = which == axis();
    const auto children = layoutChildren();
    float total = 0;
    for (RectTransform* c : children) {
        const float s = _control[a] ? ui::preferredSize(*c, which) : c->rect().size()[a];
        total = main ? total + s : std::max(total, s);
    }
    // The size test matters for an empty group: size() is unsigned, so size() - 1 would wrap to a
    // huge value.
    if (main && children.size() > 1) total += _spacing * static_cast<float>(children.size() - 1);
    const float pad =
        which == Axis::horizontal ? _padding.left + _padding.right : _padding.top + _padding.bottom;
    return total + pad;
}

void LayoutGroup::setLayout() {
    RectTransform* self = RectTransform::of(gameObject());
    const Rect r = self->rect();
    const auto children = layoutChildren();
    // The gap count and the division below need at least one child.
    if (children.empty()) return;
    const int m = static_cast<int>(axis());
    const int c = 1 - m;

    // Content box in the group's local space.
    const float left = r.x + _padding.left, right = r.x + r.width - _padding.right;
    const float bottom = r.y + _padding.bottom, top = r.y + r.height - _padding.top;
    // Padding wider than the group leaves an empty box, not a negative size.
    const glm::vec2 contentMin{left, bottom},
        contentSize{std::max(0.0f, right - left), std::max(0.0f, top - bottom)};

    // Cross sizes first: a text's preferred height depends on the width it is given.
    if (_control[c])
        for (RectTransform* child : children) {
            const float cross =
                _expand[c] ? contentSize[c]
                           : std::min(ui::preferredSize(*child, static_cast<Axis>(c)), contentSize[c]);
            if (std::abs(child->rect().size()[c] - cross) > 1e-4f)
                child->setSizeWithCurrentAnchors(static_cast<Axis>(c), cross);
        }

    std::vector<glm::vec2> sizes(children.size());
    float total = 0;
    for (std::size_t i = 0; i < children.size(); ++i) {
        RectTransform& child = *children[i];
        const glm::vec2 current = child.rect().size();
        glm::vec2 s = current;
        if (_control[m]) s[m] = ui::preferredSize(child, static_cast<Axis>(m));
        if (_control[c]) {
            s[c] = _expand[c] ? contentSize[c]
                              : std::min(ui::preferredSize(child, static_cast<Axis>(c)), contentSize[c]);
        }
        sizes[i] = s;
        total += s[m];
    }
    total += _spacing * static_cast<float>(children.size() - 1);
    // Free space is shared equally; children that overflow are not shrunk. In a 300 box, sizes 50
    // and 100 with spacing 10 total 160, so both gain 70 and become 120 and 170.
    if (_control[m] && _expand[m] && total < contentSize[m]) {
        const float extra = (contentSize[m] - total) / static_cast<float>(children.size());
        for (auto& s : sizes)
            s[m] += extra;
        total = contentSize[m];
    }

    // Along the main axis children run left to right, or top to bottom.
    const float leftover = contentSize[m] - total;
    // In a column the cursor runs down from the top, so the vertical fraction, which counts up
    // from the bottom, is flipped.
    const float mainFraction =
        m == 0 ? horizontalFraction(_childAlignment) : 1.0f - verticalFraction(_childAlignment);
    const float crossFraction =
        c == 0 ? horizontalFraction(_childAlignment) : verticalFraction(_childAlignment);
    float cursor = leftover * mainFraction;
    // Children are pinned to the group's upper-left corner.
    const glm::vec2 anchor{0, 1};
    // With both anchors at (0, 1) this is the point the anchored position is measured from, and
    // sizeDelta equals the full size.
    const glm::vec2 anchorRef{r.x, r.y + r.height};
    for (std::size_t i = 0; i < children.size(); ++i) {
        RectTransform& child = *children[i];
        const glm::vec2 s = sizes[i];
        glm::vec2 minCorner;
        if (m == 0)
            minCorner.x = contentMin.x + cursor;
        else
            minCorner.y = top - cursor - s.y;
        minCorner[c] = contentMin[c] + (contentSize[c] - s[c]) * crossFraction;
        const glm::vec2 pivotPos = minCorner + child.pivot() * s;
        child.place(anchor, anchor, pivotPos - anchorRef, s);
        cursor += s[m] + _spacing;
    }
}

// Width is fitted before height, since a text's preferred height depends on its width.
void ContentSizeFitter::apply() {
    RectTransform* rt = RectTransform::of(gameObject());
    for (int a = 0; a < 2; ++a)
        if (_fit[a])
            rt->setSizeWithCurrentAnchors(static_cast<Axis>(a), preferredSize(*rt, static_cast<Axis>(a)));
}

void LayoutRebuilder::layoutTree(RectTransform& root) {
    GameObject* go = root.gameObject();
    if (!go || !go->activeInHierarchy()) return;
    root.applyLayout();
    auto* fitter = go->getComponent<ContentSizeFitter>();
    auto* group = go->getComponent<LayoutGroup>();
    if (group && !group->enabled()) group = nullptr;
    if (fitter && fitter->enabled()) {
        // Children first get their widths (so texts know where they wrap), then the fitted size follows.
        if (group) group->setLayout();
        fitter->apply();
    }
    // Runs after the fitter because a fitted size changes the content box the children are placed
    // in.
    if (group) group->setLayout();
    // A child without a RectTransform ends the walk for its whole branch.
    for (std::size_t i = 0; i < go->childCount(); ++i)
        if (auto* child = go->child(i)->getComponent<RectTransform>()) layoutTree(*child);
}

void LayoutRebuilder::forceRebuildLayoutImmediate(RectTransform* root) {
    if (!root) return;
    // This updates the ancestors' positions only; their groups are not run.
    root->refreshChain();
    layoutTree(*root);
}

}  // namespace zt::ui
