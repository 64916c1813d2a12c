/*
 * Works out what a window paints again when its element tree changes. changedInk walks the old and
 * new trees side by side. Where both nodes have the same type, the new one drawsAs the old, and
 * the placed children match by identity and order, it descends pair by pair. Anywhere else it adds
 * the ink of both subtrees, mapped out through every ancestor's inkOfChildren, as covered pixels.
 * inkBounds stores its result in the element, so later walks reuse it. pathTo gives the ancestor
 * chain such a walk needs.
 */
#include "ui/Repaint.h"

#include "ui/NodeImpl.h"
#include "ui/TreeQuery.h"

#include <typeinfo>

namespace ui {

bool samePaintEnvironment(const Environment& a, const Environment& b) {
    if (&a == &b)
        return true;
    return a.scheme == b.scheme && a.tint == b.tint && a.foreground == b.foreground &&
           a.font == b.font && a.typeSize == b.typeSize && a.enabled == b.enabled &&
           a.keyboardUsed == b.keyboardUsed && a.focusEffect == b.focusEffect &&
           a.buttonStyle == b.buttonStyle && a.controlSize == b.controlSize &&
           a.multilineAlignment == b.multilineAlignment && a.symbols == b.symbols &&
           a.host == b.host;
}

QRectF inkBounds(const Element& element) {
    if (element.ink)
        return *element.ink;
    // Own ink, joined with the children's ink as this node moves it; unplaced children add
    // nothing, and with none placed `children` stays null and is skipped.
    QRectF bounds = element.node->ownInk(element);
    QRectF children;
    for (const Element& child : element.children)
        if (child.placed)
            children |= inkBounds(child);
    if (!children.isNull())
        bounds |= element.node->inkOfChildren(element, children);
    // Stored so that the next call returns at once from the check above.
    element.ink = bounds;
    return bounds;
}

QRectF scaledAbout(const QRectF& rect, QPointF centre, double factor) {
    // Both corners move away from the centre: (1,1)-(3,3) scaled by 2 about (0,0) gives
    // (2,2)-(6,6).
    return QRectF(centre + (rect.topLeft() - centre) * factor,
                  centre + (rect.bottomRight() - centre) * factor);
}

QRegion covering(const QRectF& rect) {
    // Rounds outwards to whole units: (0.5,0.5) sized 1×1 becomes (0,0) sized 2×2.
    return QRegion(rect.toAlignedRect());
}

namespace {

QRectF throughAncestors(QRectF rect, const std::vector<const Element*>& ancestors) {
    // Innermost ancestor first, so each maps the rectangle one level further out.
    for (auto it = ancestors.rbegin(); it != ancestors.rend(); ++it)
        rect = (*it)->node->inkOfChildren(**it, rect);
    return rect;
}

// The next child a node paints, in order, from `at` on; none past the last.
const Element* nextPlaced(const Element& element, std::size_t& at) {
    while (at < element.children.size() && !element.children[at].placed)
        ++at;
    // Post-increment, so the next call starts after the child returned.
    return at < element.children.size() ? &element.children[at++] : nullptr;
}

// Whether both, of one identity, paint children of the same identities in the same order.
// Walked in place: two gathered lists per element compared were an allocation each on every
// frame. Only what each child adds to the parents' identity is compared.
bool samePlacedChildren(const Element& before, const Element& after) {
    const qsizetype known = before.identity.size();
    std::size_t was = 0;
    std::size_t is = 0;
    for (;;) {
        const Element* old = nextPlaced(before, was);
        const Element* now = nextPlaced(after, is);
        // The lists match only if both run out together.
        if (!old || !now)
            return !old && !now;
        if (QStringView(old->identity).sliced(known) != QStringView(now->identity).sliced(known))
            return false;
    }
}

// Where either draws, with everything under it.
void markBoth(const Element& before, const Element& after,
              const std::vector<const Element*>& ancestors, QRegion& region) {
    region |= covering(throughAncestors(inkBounds(before), ancestors));
    region |= covering(throughAncestors(inkBounds(after), ancestors));
}

void collect(const Element& before, const Element& after, std::vector<const Element*>& ancestors,
             QRegion& region) {
    // Past this check both have as many placed children, so the old side's nextPlaced below never
    // runs out.
    if (typeid(*before.node) != typeid(*after.node) || !after.node->drawsAs(after, before) ||
        !samePlacedChildren(before, after))
        return markBoth(before, after, ancestors, region);
    // Children's ink is mapped through this node's inkOfChildren.
    ancestors.push_back(&after);
    std::size_t was = 0;
    std::size_t is = 0;
    while (const Element* now = nextPlaced(after, is))
        collect(*nextPlaced(before, was), *now, ancestors, region);
    ancestors.pop_back();
}

} // namespace

QRegion changedInk(const Element& before, const Element& after,
                   const std::vector<const Element*>& ancestors) {
    QRegion region;
    // A copy, since collect pushes and pops on it.
    std::vector<const Element*> path = ancestors;
    if (before.identity == after.identity)
        collect(before, after, path, region);
    else
        markBoth(before, after, ancestors, region);
    return region;
}

std::vector<const Element*> pathTo(const Element& root, const QString& identity) {
    if (!root.placed || !isWithin(identity, root.identity))
        return {};
    std::vector<const Element*> path{&root};
    // Descends one identity segment at a time until the lengths match; a missing step gives an
    // empty path.
    while (path.back()->identity.size() != identity.size()) {
        const Element* at = path.back();
        const Element* next = nullptr;
        for (const Element& child : at->children)
            if (child.placed && leadsTo(child, at->identity.size(), identity)) {
                next = &child;
                break;
            }
        if (!next)
            return {};
        path.push_back(next);
    }
    return path;
}

} // namespace ui
