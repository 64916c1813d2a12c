/*
 * Builds the element tree for a node tree once, places it at the origin under the proposal, and
 * then answers frames by id, swaps one element for a fresh build of itself when its size and
 * baseline hold, and paints the tree. The node tree is kept in `tree_` for as long as the elements
 * built from it.
 */
#include "ui/Layout.h"

#include "ui/NodeImpl.h"
#include "ui/TreeQuery.h"

#include <algorithm>

namespace ui {

Layout::Layout(Node root, Environment environment, ProposedSize proposal) : tree_(std::move(root)) {
    // The root gets a shared copy of the environment, no stack axis and an empty identity.
    root_ = buildElement(tree_, std::make_shared<const Environment>(std::move(environment)),
                         std::nullopt, QString());
    root_.place(QPointF(0, 0), proposal);
}

QRectF Layout::frame(QStringView id) const {
    const Element* element = find(id);
    return element ? element->frame : QRectF();
}

namespace {

// Where `identity` lies within `element`.
Element* findPlaced(Element& element, const QString& identity) {
    // Unplaced elements never match; only children that lead to `identity` are descended, so equal
    // length means the element is reached.
    if (!element.placed)
        return nullptr;
    if (element.identity.size() == identity.size())
        return &element;
    for (Element& child : element.children)
        if (leadsTo(child, element.identity.size(), identity))
            if (Element* found = findPlaced(child, identity)) {
                // What the element draws changes: so may the ink of those around it.
                element.ink.reset();
                return found;
            }
    return nullptr;
}

} // namespace

std::optional<Element> Layout::rebuildInPlace(const QString& identity) {
    // Identities outside the root's are refused before searching. A found element's ancestors have
    // already lost their cached ink even if the rebuild is then refused; it is only recomputed.
    Element* old = isWithin(identity, root_.identity) ? findPlaced(root_, identity) : nullptr;
    if (!old)
        return std::nullopt;
    // The fresh element copies only what building needs, then is built and placed at the old
    // top-left under the old proposal.
    Element fresh;
    fresh.node = old->node;
    fresh.environment = old->environment;
    fresh.stackAxis = old->stackAxis;
    fresh.identity = old->identity;
    fresh.node->build(fresh);
    fresh.place(old->frame.topLeft(), old->proposal);
    // A changed frame or first baseline would move what lies around it, so the old element stays
    // and the caller must lay out anew.
    if (fresh.frame != old->frame || fresh.firstBaseline != old->firstBaseline)
        return std::nullopt;
    // Installs the fresh element in the tree and hands back the old one.
    return std::exchange(*old, std::move(fresh));
}

namespace {

// The state every paint of the tree begins in.
void beginPainting(QPainter& painter) {
    // Paired with the restore at the end of paint, so the hints do not outlast this paint on the
    // caller's painter.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
}

} // namespace

void Layout::paint(QPainter& painter) const {
    beginPainting(painter);
    // The culling lives only while the root and everything under it paint.
    const ClipCulling culling(painter);
    root_.node->paint(painter, root_);
    painter.restore();
}

} // namespace ui
