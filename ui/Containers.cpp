// Containers that choose or clip: "first that fits" and the scroll view.
#include "ui/Controls.h"
#include "ui/HostContext.h"
#include "ui/HostPass.h"
#include "ui/Node.h"
#include "ui/NodeImpl.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

// Lays out just one of its children, picked again on every measure and place by `choose`; the
// others stay built but are never placed. An empty container measures as zero and places nothing.
class FirstThatFitsNode final : public NodeImpl {
public:
    FirstThatFitsNode(std::vector<Node> children, bool horizontal, bool vertical)
        : children_(std::move(children)), horizontal_(horizontal), vertical_(vertical) {}

    void build(Element& self) const override {
        // Room for all at once: each growth moved every child built so far.
        self.children.reserve(children_.size());
        // Each child is keyed by its position ("0", "1", ...), so a child keeps its identity, and
        // the state held under it, across a rebuild only while it stays at the same index.
        for (std::size_t i = 0; i < children_.size(); ++i)
            addChild(self, children_[i], QString::number(i));
    }
    Dimensions measure(const Element& self, const ProposedSize& offered) const override {
        if (self.children.empty())
            return {QSizeF(0, 0), {}};
        // The chosen child is measured with the full offer, not with the ideal proposal that was
        // used to choose it.
        return self.children[choose(self, offered)].measure(offered);
    }
    void place(Element& self) const override {
        if (!self.children.empty())
            self.children[choose(self, self.proposal)].place(self.frame.topLeft(), self.proposal);
    }
    double inkMargin() const override { return 0; }

private:
    // The first child whose ideal size on the constrained axes fits the offer; else the last.
    std::size_t choose(const Element& self, const ProposedSize& offered) const {
        // On each constrained axis the child is asked for its ideal size (no proposal), and on the
        // other axis it gets the offer as is. Example: horizontal only, offer 200×50: each child
        // is measured at (none, 50), and the first whose width is at most 200 wins.
        const ProposedSize ideal{horizontal_ ? std::nullopt : offered.width,
                                 vertical_ ? std::nullopt : offered.height};
        // The last child is never measured here, because it is the fallback whether or not it
        // fits; with a single child the loop does not run.
        for (std::size_t i = 0; i + 1 < self.children.size(); ++i) {
            const QSizeF size = self.children[i].measure(ideal).size;
            // An axis that is not constrained, or an offer with no bound on it, always counts as
            // fitting.
            const bool fitsWidth = !horizontal_ || !offered.width || size.width() <= *offered.width;
            const bool fitsHeight =
                !vertical_ || !offered.height || size.height() <= *offered.height;
            if (fitsWidth && fitsHeight)
                return i;
        }
        return self.children.size() - 1;
    }

    std::vector<Node> children_;
    bool horizontal_, vertical_;
};

// The content is measured with no bound along the scrolling axis. The offset lives in the host
// under this view's identity: `place` reads it, and `scroll` and `reveal` write it. `scrolledBy`
// derives the current offset from the placed frames.
class ScrollViewNode final : public NodeImpl {
public:
    ScrollViewNode(Node content, Axis axis, std::function<void(bool)> scrolled, double startInset)
        : content_(std::move(content)), axis_(axis), scrolled_(std::move(scrolled)),
          startInset_(startInset) {}

    void build(Element& self) const override {
        addChild(self, content_, QStringLiteral("content"), nullptr, std::optional<Axis>());
    }
    Dimensions measure(const Element& self, const ProposedSize& offered) const override {
        const Dimensions content = self.children.front().measure(inner(offered));
        // As long as offered on the scrolling axis, never longer than the content needs. An
        // offer short of it by less than a pixel is a length cut to whole device pixels, with
        // nothing to scroll: the content keeps its length.
        auto length = [](std::optional<double> proposed, double needed) {
            // Example: content 500 high, offered 300 gives 300; offered 499.5 gives 500, since it
            // is less than a pixel short; no offer or an infinite one gives 500.
            return proposed && std::isfinite(*proposed) && *proposed < needed - 1 ? *proposed
                                                                                  : needed;
        };
        if (axis_ == Axis::vertical)
            return {QSizeF(content.size.width(), length(offered.height, content.size.height())),
                    {}};
        return {QSizeF(length(offered.width, content.size.width()), content.size.height()), {}};
    }
    void place(Element& self) const override {
        Element& content = self.children.front();
        const ProposedSize proposal = inner(self.proposal);
        // Overflow is how far the content reaches past the view. The stored offset is clamped to
        // 0…overflow, so content that shrinks, or a view that grows, leaves no empty gap. Example:
        // content 800, frame 500, stored 400 gives 300.
        const double overflow =
            std::max(0.0, content.measure(proposal).along(axis_) -
                              (axis_ == Axis::vertical ? self.frame.height() : self.frame.width()));
        const Environment& env = self.env();
        const double offset =
            env.host ? std::clamp(env.host->scrollOffset(self.identity), 0.0, overflow) : 0.0;
        const QPointF shift = axis_ == Axis::vertical ? QPointF(0, -offset) : QPointF(-offset, 0);
        content.place(self.frame.topLeft() + shift, proposal);
    }
    void paint(QPainter& painter, const Element& self) const override {
        painter.save();
        // IntersectClip keeps any clip an ancestor already set.
        painter.setClipRect(self.frame, Qt::IntersectClip);
        const ClipCulling culling(painter);
        paintChildren(painter, self);
        // The indicator is painted after the content, so it lies above it, inside the same clip.
        paintIndicator(painter, self);
        painter.restore();
    }
    const void* find(std::type_index kind) const override {
        return kind == typeid(Scrolling) ? &scrolling_ : nullptr;
    }
    // Tells the view each time the content leaves its start or comes back to it.
    void commit(const Element& self, HostPass& pass) const override {
        if (!scrolled_)
            return;
        // The current state comes from the frames placed in this pass, and it is compared with the
        // record kept in the last one. With no record the old state counts as not scrolled, so a
        // view first placed at its start reports nothing.
        const bool now = scrolledBy(self) > scrolledThreshold;
        const auto old = pass.previous<ScrolledRecord>(self.identity);
        // The action is queued for the report phase rather than called during commit.
        if (now != (old && old->value))
            pass.later(HostPass::Phase::report, [action = scrolled_, now] { action(now); });
        // The record is kept on every pass, so the next pass compares against this one.
        pass.keep(self.identity, std::make_shared<ScrolledRecord>(now));
    }
    bool scroll(const Element& self, QPointF delta) const override {
        // A horizontal view takes a vertical wheel too.
        const double along =
            axis_ == Axis::vertical ? delta.y() : (delta.x() != 0 ? delta.x() : delta.y());
        return scrollTo(self, scrolledBy(self) - along, 0);
    }
    bool reveal(const Element& self, const QRectF& area) const override {
        const bool vertical = axis_ == Axis::vertical;
        // What an overlay covers at the view's start while it is scrolled stays clear too.
        const double viewStart = (vertical ? self.frame.top() : self.frame.left()) + startInset_;
        const double viewEnd = vertical ? self.frame.bottom() : self.frame.right();
        const double start = vertical ? area.top() : area.left();
        const double end = vertical ? area.bottom() : area.right();
        const double current = scrolledBy(self);
        double next = current;
        // An area that starts before the view's start scrolls back by the gap. One that ends past
        // the view's end scrolls forward by its overhang, but never by more than start −
        // viewStart, so an area longer than the view shows its start. Example: view 0…500, area
        // 100…900: min(400, 100) = 100.
        if (start < viewStart)
            next -= viewStart - start;
        else if (end > viewEnd)
            next += std::min(end - viewEnd, start - viewStart);
        // A reveal that would move the content by less than half a unit does nothing.
        return scrollTo(self, next, 0.5);
    }
    // The hidden part of the content takes no hits.
    bool admitsHit(const Element& self, QPointF point) const override {
        // Points outside the view's frame are refused, even where hidden content lies.
        return self.frame.contains(point);
    }

private:
    struct ScrolledRecord final : Record {
        explicit ScrolledRecord(bool v) : value(v) {}
        bool value;
    };
    // Positive once the content's start has moved before the view's start.
    double scrolledBy(const Element& self) const {
        const Element& content = self.children.front();
        return axis_ == Axis::vertical ? self.frame.top() - content.frame.top()
                                       : self.frame.left() - content.frame.left();
    }
    // Scrolls to `offset`, kept within the content, unless that moves it by nothing or by less
    // than `least`; false then, or outside a window.
    bool scrollTo(const Element& self, double offset, double least) const {
        const Element& content = self.children.front();
        const double overflow =
            std::max(0.0, axis_ == Axis::vertical ? content.frame.height() - self.frame.height()
                                                  : content.frame.width() - self.frame.width());
        const double current = scrolledBy(self);
        const double next = std::clamp(offset, 0.0, overflow);
        // This only stores the offset in the host; the content moves when `place` reads it back.
        if (next == current || std::abs(next - current) < least || !self.env().host)
            return false;
        self.env().host->setScrollOffset(self.identity, next);
        return true;
    }

    // A thin bar along the trailing (or bottom) edge, while the content is longer than the view.
    void paintIndicator(QPainter& painter, const Element& self) const {
        const QRectF view = self.frame;
        const QRectF content = self.children.front().frame;
        const bool vertical = axis_ == Axis::vertical;
        const double viewLength = vertical ? view.height() : view.width();
        const double contentLength = vertical ? content.height() : content.width();
        // No bar is drawn while the content is at most half a unit longer than the view, or when
        // the view has no length.
        if (contentLength <= viewLength + 0.5 || viewLength <= 0)
            return;
        const double track = viewLength - 2 * scrollIndicatorInset;
        // The bar's length is the visible share of the track, with `scrollIndicatorMinimum` as a
        // floor. Example: view 500, content 1000, inset 2: track 496, length 248, start 2 + 248 ×
        // offset / 500; at the largest offset, 500, the bar ends at 498, the end of the track.
        const double length = std::max(scrollIndicatorMinimum, track * viewLength / contentLength);
        const double offset = scrolledBy(self);
        const double start =
            scrollIndicatorInset + (track - length) * offset / (contentLength - viewLength);
        const QRectF bar =
            vertical ? QRectF(view.right() - scrollIndicatorInset - scrollIndicatorThickness,
                              view.top() + start, scrollIndicatorThickness, length)
                     : QRectF(view.left() + start,
                              view.bottom() - scrollIndicatorInset - scrollIndicatorThickness,
                              length, scrollIndicatorThickness);
        painter.setPen(Qt::NoPen);
        painter.setBrush(scrollIndicatorColor().resolve(self.env()));
        painter.drawPath(Shape::capsule().path(bar));
    }

    ProposedSize inner(const ProposedSize& offered) const {
        // The content gets no bound on the scrolling axis and gets the offer on the other axis.
        return axis_ == Axis::vertical ? ProposedSize{offered.width, std::nullopt}
                                       : ProposedSize{std::nullopt, offered.height};
    }

    Node content_;
    Axis axis_;
    // Reads `axis_`, which is declared above it and so is already set when this member is
    // initialised.
    Scrolling scrolling_{axis_};
    std::function<void(bool)> scrolled_;
    double startInset_;
};

} // namespace

Node firstThatFits(std::vector<Node> children, bool horizontal, bool vertical) {
    return Node(std::make_shared<FirstThatFitsNode>(std::move(children), horizontal, vertical));
}

Node scrollView(Node content, Axis axis, std::function<void(bool)> scrolled, double startInset) {
    return Node(std::make_shared<ScrollViewNode>(std::move(content), axis, std::move(scrolled),
                                                 startInset));
}

} // namespace ui
