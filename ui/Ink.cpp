/*
 * Works out where painting may land: each element's ink is its node's own ink joined with its
 * placed children's, passed through the node's inkOfChildren and cached in the element. inkInTree
 * finds one element by identity and carries its ink up through every ancestor's inkOfChildren, so
 * a scale around it is counted.
 */
#include "ui/Ink.h"

#include "ui/NodeImpl.h"
#include "ui/TreeQuery.h"

#include <algorithm>
#include <vector>

namespace ui {

QRectF inkBounds(const Element& element) {
    // The cached result is answered as is; findPlaced in Layout.cpp clears it on each ancestor of
    // an element rebuilt in place, so the union is recomputed next time.
    if (element.ink)
        return *element.ink;
    QRectF bounds = element.node->ownInk(element);
    QRectF children;
    // The union starts null and skips unplaced children; with nothing placed under it, the element
    // keeps only its own ink.
    for (const Element& child : element.children)
        if (child.placed)
            children |= inkBounds(child);
    if (!children.isNull())
        bounds |= element.node->inkOfChildren(element, children);
    element.ink = bounds;
    return bounds;
}

std::optional<QRectF> inkInTree(const Element& root, const QString& identity) {
    if (!root.placed || !isWithin(identity, root.identity))
        return std::nullopt;
    std::vector<const Element*> path{&root};
    // Descends one level per step along the placed child that leads to `identity`, stopping when
    // the identity lengths match.
    while (path.back()->identity.size() != identity.size()) {
        const Element* at = path.back();
        const auto child =
            std::find_if(at->children.begin(), at->children.end(), [&](const Element& c) {
                return c.placed && leadsTo(c, at->identity.size(), identity);
            });
        if (child == at->children.end())
            return std::nullopt;
        path.push_back(&*child);
    }
    QRectF ink = inkBounds(*path.back());
    // Walks back up from the target's parent to the root, each ancestor mapping the ink as it does
    // its children's.
    for (auto it = path.rbegin() + 1; it != path.rend(); ++it)
        ink = (*it)->node->inkOfChildren(**it, ink);
    return ink;
}

QRectF scaledAbout(const QRectF& rect, QPointF centre, double factor) {
    // For example, (10,10)-(20,20) scaled by 2 about (0,0) gives (20,20)-(40,40).
    return QRectF(centre + (rect.topLeft() - centre) * factor,
                  centre + (rect.bottomRight() - centre) * factor);
}

} // namespace ui
