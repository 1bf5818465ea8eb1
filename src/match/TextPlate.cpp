/*
 * Each frame, fits the plate to the horizontal span of the non-empty texts under its parent line.
 * onFrame() works out where each text's glyphs start and end, joins these spans into one and adds
 * the padding.
 */
#include "match/TextPlate.h"

#include <algorithm>
#include <limits>

#include "platform/core/GameObject.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace zt {

namespace {

/// Where in its box a text's lines sit: 0 at the left, 0.5 centred, 1 at the right.
float horizontalPlace(ui::TextAnchor anchor) {
    switch (anchor) {
        case ui::TextAnchor::upperLeft:
        case ui::TextAnchor::middleLeft:
        case ui::TextAnchor::lowerLeft:
            return 0.0f;
        case ui::TextAnchor::upperRight:
        case ui::TextAnchor::middleRight:
        case ui::TextAnchor::lowerRight:
            return 1.0f;
        default:
            return 0.5f;
    }
}

}  // namespace

void TextPlate::onFrame() {
    GameObject* line = gameObject()->parent();
    auto* plate = getComponent<ui::RectTransform>();
    auto* lineRect = line ? line->getComponent<ui::RectTransform>() : nullptr;
    if (!plate || !lineRect) return;
    const float width = lineRect->rect().width;
    float left = std::numeric_limits<float>::max(), right = std::numeric_limits<float>::lowest();
    for (ui::Text* text : line->getComponentsInChildren<ui::Text>()) {
        if (text->text().empty()) continue;
        auto* box = text->rectTransform();
        const float boxLeft = box->anchorMin().x * width + box->offsetMin().x;
        const float boxRight = box->anchorMax().x * width + box->offsetMax().x;
        // Text wider than its box counts only as wide as the box. For a box from 100 to 300 and 80
        // units of glyphs, right alignment gives 220 to 300 and centring 160 to 240.
        const float glyphs = std::min(text->preferredWidth(), boxRight - boxLeft);
        const float start = boxLeft + (boxRight - boxLeft - glyphs) * horizontalPlace(text->alignment());
        left = std::min(left, start);
        right = std::max(right, start + glyphs);
    }
    // The starting extremes are still crossed, so the plate collapses to zero width at the line's
    // right edge.
    if (left > right) {  // nothing written yet
        left = right = width;
    } else {
        left -= padding;
        right += padding;
    }
    // Anchored to the line's left edge at full height, so left and right serve directly as
    // offsets.
    plate->anchors({0, 0}, {0, 1});
    plate->pivot({0, 0.5f});
    plate->offsetMin({left, 0});
    plate->offsetMax({right, 0});
}

}  // namespace zt
