/*
 * Hit-testing and lookups over a laid-out Element tree. The point queries all recurse the same
 * way: an unplaced element, or one whose node refuses `admitsHit`, hides its whole subtree. A
 * `claimed` flag passes down once any ancestor's node hits the point itself, so descendants may
 * then count by their frame alone. The identity queries rely on each child's identity extending
 * its parent's by a "/"-separated part. `findIdentity` checks the root prefix once, then descends
 * by comparing only the part each child adds.
 */
#include "ui/TreeQuery.h"

#include "ui/NodeImpl.h"

namespace ui {

// The element counts when its own node hits, or else when the first child in tree order that
// contains the point is found.
bool containsPoint(const Element& element, QPointF point) {
    if (!element.placed || !element.node->admitsHit(element, point))
        return false;
    if (element.node->isHitItself(element, point))
        return true;
    for (const Element& child : element.children)
        if (containsPoint(child, point))
            return true;
    return false;
}

namespace {

// Children drawn later lie on top, so they are asked first. A hit shape or bezel that takes the
// point claims it for the elements it wraps, as far as their frames reach.
const Element* deepest(const Element& element, QPointF point,
                       const std::function<bool(const Element&)>& accept, bool claimed) {
    if (!element.placed || !element.node->admitsHit(element, point))
        return nullptr;
    // `claims` is passed down to the children, while this element's own test below uses the
    // `claimed` it received, since its own hit is already covered by `containsPoint`.
    const bool claims = claimed || element.node->isHitItself(element, point);
    // The search order follows drawing order: the child on top is asked first, which is the last
    // one unless the node draws its first child on top.
    if (element.node->drawsFirstChildOnTop()) {
        for (const Element& child : element.children)
            if (const Element* found = deepest(child, point, accept, claims))
                return found;
    } else {
        for (auto child = element.children.rbegin(); child != element.children.rend(); ++child)
            if (const Element* found = deepest(*child, point, accept, claims))
                return found;
    }
    // This is reached only after every child has failed, so the deepest accepting element wins
    // over its ancestors.
    if (accept(element) &&
        ((claimed && element.frame.contains(point)) || containsPoint(element, point)))
        return &element;
    return nullptr;
}

// Unlike `deepest`, this never stops early. It adds the element before its children, which gives
// the outermost-first order, and walks children in tree order whatever the drawing order.
void collect(const Element& element, QPointF point,
             const std::function<bool(const Element&)>& accept, bool claimed,
             std::vector<const Element*>& found) {
    if (!element.placed || !element.node->admitsHit(element, point))
        return;
    const bool claims = claimed || element.node->isHitItself(element, point);
    if (accept(element) &&
        ((claimed && element.frame.contains(point)) || containsPoint(element, point)))
        found.push_back(&element);
    for (const Element& child : element.children)
        collect(child, point, accept, claims, found);
}

} // namespace

const Element* hitTarget(const Element& root, QPointF point,
                         const std::function<bool(const Element&)>& accept) {
    return deepest(root, point, accept, false);
}

std::vector<const Element*> hitAll(const Element& root, QPointF point,
                                   const std::function<bool(const Element&)>& accept) {
    std::vector<const Element*> found;
    collect(root, point, accept, false, found);
    return found;
}

// An unplaced element is skipped together with all its descendants.
void visit(const Element& root, const std::function<void(const Element&)>& visitor) {
    if (!root.placed)
        return;
    visitor(root);
    for (const Element& child : root.children)
        visit(child, visitor);
}

// Depth-first and parent before children; an unplaced element and its subtree are never examined.
const Element* firstInside(const Element& element,
                           const std::function<bool(const Element&)>& accept) {
    if (!element.placed)
        return nullptr;
    if (accept(element))
        return &element;
    for (const Element& child : element.children)
        if (const Element* found = firstInside(child, accept))
            return found;
    return nullptr;
}

// Example with ancestor "a/b": "a/b" and "a/b/c" are within it, but "a/bc" is not, because index 3
// holds 'c' rather than '/'.
bool isWithin(const QString& identity, const QString& ancestor) {
    return identity.size() >= ancestor.size() &&
           QStringView(identity).first(ancestor.size()) == ancestor &&
           (identity.size() == ancestor.size() || identity[ancestor.size()] == u'/');
}

// Example: parent "a" (parentLength 1), child "a/bc", identity "a/bc/d". Length 4 > 1, 6 ≥ 4,
// identity[4] is '/', identity[3] and child[3] are both 'c', and both slices from index 1 are
// "/bc", so the result is true.
bool leadsTo(const Element& child, qsizetype parentLength, const QString& identity) {
    // The cheap checks first: most siblings differ in their segment's length or last letter.
    const qsizetype length = child.identity.size();
    return length > parentLength && identity.size() >= length &&
           (identity.size() == length || identity[length] == u'/') &&
           identity[length - 1] == child.identity[length - 1] &&
           QStringView(identity).sliced(parentLength, length - parentLength) ==
               QStringView(child.identity).sliced(parentLength);
}

namespace {

// Precondition: `identity` lies within this element's identity. That is why equal sizes alone mean
// the identities are equal.
const Element* findWithin(const Element& element, const QString& identity) {
    if (!element.placed)
        return nullptr;
    if (element.identity.size() == identity.size())
        return &element;
    for (const Element& child : element.children)
        if (leadsTo(child, element.identity.size(), identity))
            if (const Element* found = findWithin(child, identity))
                return found;
    return nullptr;
}

} // namespace

const Element* findIdentity(const Element& root, const QString& identity) {
    // The full prefix comparison happens only here, once, for the root.
    return isWithin(identity, root.identity) ? findWithin(root, identity) : nullptr;
}

} // namespace ui
