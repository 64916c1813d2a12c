#pragma once

// Where an element's drawing may land: what painting within a clip (ClipCulling) leaves out is
// what lies wholly outside it, and what a window's frame paints again is where its moving parts
// may land.

#include "ui/Element.h"

#include <optional>

namespace ui {

// What an element and everything under it may paint over: every frame grown by the ink margin,
// where the nodes in between put what their children draw (a scaled content reaches further).
// Kept in the element once placed.
QRectF inkBounds(const Element& element);

// Where the element standing for `identity` in the tree at `root` may paint: its ink, taken
// further by what the elements around it do to their content (a scale); none when the tree
// holds no such element.
std::optional<QRectF> inkInTree(const Element& root, const QString& identity);

// `rect` grown as content scaled by `factor` about `centre` covers it.
QRectF scaledAbout(const QRectF& rect, QPointF centre, double factor);

} // namespace ui
