#pragma once
// Fitting one-line texts into the width they have: names and ad texts come from outside and may be longer
// than the box laid out for them.
namespace zt::ui {

class Text;

/// Draws `text` smaller, down to `smallestSize`, until it is no wider than `room` units. Widths grow about
/// linearly with the size; the glyphs' rounding makes a few passes worth it. Returns whether it fits.
bool shrinkToWidth(Text& text, float room, float smallestSize);

/// Shrinks like shrinkToWidth, then shortens a text that still does not fit and ends it with an ellipsis.
void fitToWidthWithEllipsis(Text& text, float room, float smallestSize);

}  // namespace zt::ui
