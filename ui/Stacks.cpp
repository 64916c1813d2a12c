// Vertical, horizontal and overlay stacks.
#include "ui/Node.h"
#include "ui/NodeImpl.h"

#include <algorithm>
#include <numeric>

namespace ui {

namespace {

Axis other(Axis axis) {
    return axis == Axis::horizontal ? Axis::vertical : Axis::horizontal;
}

ProposedSize proposal(Axis main, std::optional<double> along, std::optional<double> across) {
    return main == Axis::horizontal ? ProposedSize{along, across} : ProposedSize{across, along};
}

QPointF point(Axis main, double along, double across) {
    return main == Axis::horizontal ? QPointF(along, across) : QPointF(across, along);
}

QSizeF size(Axis main, double along, double across) {
    return main == Axis::horizontal ? QSizeF(along, across) : QSizeF(across, along);
}

// Where the children of one stack go for one proposal, and what each asked on the way there:
// one list, where a list per value was an allocation each on every measure.
struct Plan {
    struct Child {
        ProposedSize proposal;
        QPointF offset;
        Dimensions dimensions;
        // What the child asks along the stack's axis.
        double minimum = 0, flexibility = 0, priority = 0;
        bool spacer = false;
    };
    std::vector<Child> children;
    Dimensions total;
};

class StackNode final : public NodeImpl {
public:
    // `cross` is a HorizontalAlignment for a vertical stack, a VerticalAlignment otherwise; both
    // number start, centre and end as 0, 1 and 2.
    StackNode(Axis axis, int cross, double spacing, std::vector<Node> children)
        : axis_(axis), cross_(cross), spacing_(spacing), children_(std::move(children)) {}

    void build(Element& self) const override {
        // Room for all at once: each growth moved every child built so far.
        self.children.reserve(children_.size());
        for (std::size_t i = 0; i < children_.size(); ++i)
            if (!children_[i].impl().isEmpty())
                addChild(self, children_[i], QString::number(i), nullptr, axis_);
    }

    Dimensions measure(const Element& self, const ProposedSize& offered) const override {
        return plan(self, offered).total;
    }
    double inkMargin() const override { return 0; }

    void place(Element& self) const override {
        const Plan p = plan(self, self.proposal);
        for (std::size_t i = 0; i < self.children.size(); ++i)
            self.children[i].place(self.frame.topLeft() + p.children[i].offset,
                                   p.children[i].proposal);
    }

private:
    Plan plan(const Element& self, const ProposedSize& offered) const {
        const auto& kids = self.children;
        const std::size_t n = kids.size();
        Plan result;
        if (n == 0)
            return result;
        auto& planned = result.children;
        planned.resize(n);
        const std::optional<double> main = offered.along(axis_);
        const std::optional<double> across = offered.along(other(axis_));
        const double spacing = spacing_ * double(n - 1);

        if (!main) {
            for (std::size_t i = 0; i < n; ++i) {
                planned[i].proposal = proposal(axis_, std::nullopt, across);
                planned[i].dimensions = kids[i].measure(planned[i].proposal);
            }
        } else {
            // Children with a higher priority are served first; lower ones keep their minimum
            // in reserve. Within a priority the least flexible child is served first, and
            // spacers last: a text beside a spacer wraps only once the spacer is down to its
            // minimum, not when an even share would be too small for it.
            for (std::size_t i = 0; i < n; ++i) {
                Plan::Child& c = planned[i];
                c.minimum = kids[i].measure(proposal(axis_, 0.0, across)).along(axis_);
                const double maximum =
                    kids[i].measure(proposal(axis_, infinity, across)).along(axis_);
                c.flexibility = maximum - c.minimum;
                c.priority = kids[i].node->layoutPriority(kids[i]);
                c.spacer = kids[i].node->isSpacer(kids[i]);
            }
            std::vector<std::size_t> order(n);
            std::iota(order.begin(), order.end(), 0);
            std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
                if (planned[a].priority != planned[b].priority)
                    return planned[a].priority > planned[b].priority;
                if (planned[a].spacer != planned[b].spacer)
                    return !planned[a].spacer;
                return planned[a].flexibility < planned[b].flexibility;
            });
            double minimums = 0;
            for (const Plan::Child& c : planned)
                minimums += c.minimum;
            double remaining = std::max(0.0, *main - spacing) - minimums;
            for (std::size_t start = 0; start < n;) {
                std::size_t end = start;
                double spacersMinimum = 0; // what the group's spacers keep back from the others
                std::size_t others = 0;    // children of the group that are not spacers
                while (end < n && planned[order[end]].priority == planned[order[start]].priority) {
                    const std::size_t i = order[end++];
                    remaining += planned[i].minimum;
                    if (planned[i].spacer)
                        spacersMinimum += planned[i].minimum;
                    else
                        ++others;
                }
                for (std::size_t k = start; k < end; ++k) {
                    Plan::Child& c = planned[order[k]];
                    const std::size_t served = k - start;
                    const double share =
                        c.spacer ? remaining / double(end - k)
                                 : (remaining - spacersMinimum) / double(others - served);
                    c.proposal = proposal(axis_, std::max(0.0, share), across);
                    c.dimensions = kids[order[k]].measure(c.proposal);
                    remaining -= c.dimensions.along(axis_);
                }
                start = end;
            }
        }

        // Cross axis: aligned edges, centres or first baselines.
        const Axis crossAxis = other(axis_);
        const bool baseline =
            axis_ == Axis::horizontal && cross_ == int(VerticalAlignment::firstTextBaseline);
        double crossSize = 0, above = 0, below = 0;
        for (const Plan::Child& c : planned) {
            const Dimensions& d = c.dimensions;
            crossSize = std::max(crossSize, d.along(crossAxis));
            const double b = d.firstBaseline.value_or(d.size.height());
            above = std::max(above, b);
            below = std::max(below, d.size.height() - b);
        }
        if (baseline)
            crossSize = above + below;

        double along = 0;
        std::optional<double> firstBaseline;
        for (Plan::Child& c : planned) {
            const Dimensions& d = c.dimensions;
            const double extent = d.along(crossAxis);
            double offset = 0;
            if (baseline) {
                offset = above - d.firstBaseline.value_or(d.size.height());
            } else if (cross_ == 1) { // centre in both alignment enumerations
                offset = (crossSize - extent) / 2;
            } else if (cross_ == 2) { // trailing or bottom
                offset = crossSize - extent;
            }
            c.offset = point(axis_, along, offset);
            if (!firstBaseline && d.firstBaseline)
                firstBaseline = c.offset.y() + *d.firstBaseline;
            along += d.along(axis_) + spacing_;
        }
        if (baseline)
            firstBaseline = above;
        result.total = {size(axis_, along - spacing_, crossSize), firstBaseline};
        return result;
    }

    Axis axis_;
    int cross_;
    double spacing_;
    std::vector<Node> children_;
};

} // namespace

QPointF alignedOffset(QSizeF outer, QSizeF inner, Alignment alignment) {
    double x = 0, y = 0;
    switch (alignment.horizontal) {
    case HorizontalAlignment::leading:
        break;
    case HorizontalAlignment::center:
        x = (outer.width() - inner.width()) / 2;
        break;
    case HorizontalAlignment::trailing:
        x = outer.width() - inner.width();
        break;
    }
    switch (alignment.vertical) {
    case VerticalAlignment::top:
    case VerticalAlignment::firstTextBaseline:
        break;
    case VerticalAlignment::center:
        y = (outer.height() - inner.height()) / 2;
        break;
    case VerticalAlignment::bottom:
        y = outer.height() - inner.height();
        break;
    }
    return {x, y};
}

Node vstack(std::vector<Node> children, HorizontalAlignment alignment,
            std::optional<double> spacing) {
    return Node(std::make_shared<StackNode>(Axis::vertical, int(alignment),
                                            spacing.value_or(defaultSpacing), std::move(children)));
}

Node hstack(std::vector<Node> children, VerticalAlignment alignment,
            std::optional<double> spacing) {
    return Node(std::make_shared<StackNode>(Axis::horizontal, int(alignment),
                                            spacing.value_or(defaultSpacing), std::move(children)));
}

} // namespace ui
