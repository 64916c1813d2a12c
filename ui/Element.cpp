#include "ui/Element.h"

#include "ui/Ink.h"
#include "ui/Node.h"
#include "ui/NodeImpl.h"
#include "ui/TreeQuery.h"

#include <QStringBuilder>
#include <algorithm>

namespace ui {

namespace {
// Stacks ask a child for its minimum, maximum and share; a few entries cover a pass.
constexpr std::size_t cacheSize = 6;
} // namespace

Dimensions Element::measure(const ProposedSize& proposal) const {
    for (const CacheEntry& entry : cache_)
        if (entry.proposal == proposal)
            return entry.dimensions;
    Dimensions dimensions = node->measure(*this, proposal);
    // Room for every entry at once: growing one by one allocated and moved the cache up to four
    // times per element and pass.
    if (cache_.empty())
        cache_.reserve(cacheSize);
    else if (cache_.size() >= cacheSize)
        cache_.erase(cache_.begin());
    cache_.push_back({proposal, dimensions});
    return dimensions;
}

void Element::place(QPointF origin, const ProposedSize& offered) {
    proposal = offered;
    placed = true;
    const Dimensions dimensions = measure(offered);
    frame = QRectF(origin, dimensions.size);
    firstBaseline = dimensions.firstBaseline;
    node->place(*this);
}

const Element* Element::find(QStringView id) const {
    if (!id.isEmpty() && explicitId == id)
        return this;
    for (const Element& child : children)
        if (!child.placed)
            continue;
        else if (const Element* found = child.find(id))
            return found;
    return nullptr;
}

void NodeImpl::build(Element&) const {}

void NodeImpl::place(Element&) const {}

void NodeImpl::paint(QPainter& painter, const Element& self) const {
    paintChildren(painter, self);
}

QRectF NodeImpl::ownInk(const Element& self) const {
    const double m = inkMargin();
    return self.frame.adjusted(-m, -m, m, m);
}

double NodeImpl::layoutPriority(const Element&) const {
    return 0;
}

Element& NodeImpl::addChild(Element& self, const Node& node, const QString& segment,
                            const std::shared_ptr<const Environment>& environment,
                            std::optional<std::optional<Axis>> stackAxis) {
    // The identity is written in one allocation: joining with + made a string for each part.
    self.children.push_back(buildElement(node, environment ? environment : self.environment,
                                         stackAxis ? *stackAxis : self.stackAxis,
                                         self.identity % u'/' % segment));
    return self.children.back();
}

void NodeImpl::paintChildren(QPainter& painter, const Element& self) {
    for (const Element& child : self.children)
        if (child.placed)
            paintElement(painter, child);
}

void NodeImpl::paintElement(QPainter& painter, const Element& element) {
    // A frame paints clipped to where its moving parts may draw: without this, every text,
    // symbol and bezel would be drawn on every frame, and every container entered. A container's
    // ink holds whatever its children draw, also where they overflow it.
    if (ClipCulling::mayShow(painter, element))
        element.node->paint(painter, element);
}

thread_local ClipCulling::Bounds ClipCulling::current_;

ClipCulling::ClipCulling(const QPainter& painter) : outer_(current_) {
    current_ = painter.hasClipping()
                   ? Bounds{&painter, painter.deviceTransform().mapRect(painter.clipBoundingRect())}
                   : Bounds{};
}

ClipCulling::~ClipCulling() {
    current_ = outer_;
}

bool ClipCulling::mayShow(const QPainter& painter, const Element& element) {
    if (current_.painter != &painter)
        return true;
    // Compared in device pixels, where the clip was found: the painter maps the ink there. This
    // runs for every element of every frame painted, so the usual transform (a translation and a
    // scale) is mapped here, as QTransform::mapRect does, and the rectangles (both normalized)
    // are compared here: the library's calls cost more than the test.
    const QTransform& transform = painter.deviceTransform();
    const QRectF ink = element.ink ? *element.ink : inkBounds(element);
    QRectF mapped;
    if (transform.m12() == 0 && transform.m21() == 0 && transform.m13() == 0 &&
        transform.m23() == 0 && transform.m33() == 1 && transform.m11() > 0 && transform.m22() > 0)
        mapped = QRectF(transform.m11() * ink.x() + transform.dx(),
                        transform.m22() * ink.y() + transform.dy(), transform.m11() * ink.width(),
                        transform.m22() * ink.height());
    else
        mapped = transform.mapRect(ink).normalized();
    const QRectF& clip = current_.device;
    return mapped.width() > 0 && mapped.height() > 0 && clip.width() > 0 && clip.height() > 0 &&
           mapped.left() < clip.right() && clip.left() < mapped.right() &&
           mapped.top() < clip.bottom() && clip.top() < mapped.bottom();
}

Element buildElement(const Node& node, std::shared_ptr<const Environment> environment,
                     std::optional<Axis> stackAxis, const QString& identity) {
    Element element;
    element.node = &node.impl();
    element.environment = std::move(environment);
    element.stackAxis = stackAxis;
    element.identity = identity;
    element.node->build(element);
    return element;
}

} // namespace ui
