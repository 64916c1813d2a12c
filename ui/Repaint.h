#pragma once

// What a window paints again when its tree changes: only where the drawing changed.

#include "ui/Element.h"

#include <QRegion>
#include <vector>

namespace ui {

// Whether everything painting reads from two environments is the same: the scheme, the tint,
// the colours and font in force, the control's look and state.
bool samePaintEnvironment(const Environment& a, const Environment& b);

// What an element and everything under it may paint over: every frame grown by the ink margin,
// where the nodes in between put what their children draw (a scaled content reaches further).
// Kept in the element once placed.
QRectF inkBounds(const Element& element);

// `rect` grown as content scaled by `factor` about `centre` covers it.
QRectF scaledAbout(const QRectF& rect, QPointF centre, double factor);

// The device pixels a rectangle touches.
QRegion covering(const QRectF& rect);

// Where painting `after` differs from painting `before`, the same element in two layouts of a
// window: the ink, in both, of every element whose node draws differently (NodeImpl::drawsAs)
// or whose children came, went or changed order, with everything under it. `ancestors` are the
// elements around `after`, outermost first, whose nodes may move what it draws.
QRegion changedInk(const Element& before, const Element& after,
                   const std::vector<const Element*>& ancestors = {});

// The placed elements from the root down to the one standing for `identity`, that one last;
// empty when there is none.
std::vector<const Element*> pathTo(const Element& root, const QString& identity);

} // namespace ui
