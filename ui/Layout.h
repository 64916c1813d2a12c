#pragma once

#include "ui/Element.h"
#include "ui/Node.h"
#include "ui/NodeImpl.h"

#include <QPainter>

namespace ui {

// One layout pass: a pure function of the tree, the environment and the proposal. The result
// keeps the tree alive and answers frames by identity.
class Layout {
public:
    Layout(Node root, Environment environment, ProposedSize proposal);

    QSizeF size() const { return root_.frame.size(); }
    const Element& root() const { return root_; }
    // The element carrying the explicit id, or none.
    const Element* find(QStringView id) const { return root_.find(id); }
    // The frame of the element carrying the explicit id; an empty rectangle when there is none.
    QRectF frame(QStringView id) const;

    void paint(QPainter& painter) const;
    // Builds the element standing for `identity` again from its node and places it where it
    // was: for a part whose content changes without moving anything around it. Answers the
    // element it replaced; none, with nothing changed, when there is no such element or its new
    // size or baseline differ.
    std::optional<Element> rebuildInPlace(const QString& identity);

private:
    Node tree_;
    Element root_;
};

} // namespace ui
