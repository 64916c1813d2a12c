// Modifiers: each wraps one content node and changes how it is sized, placed, drawn or read.
#include "ui/Ink.h"
#include "ui/Node.h"
#include "ui/NodeImpl.h"

#include <QStringBuilder>
#include <algorithm>
#include <cmath>

namespace ui {

namespace {

// Base of every modifier here: it builds its one content as child "m" and forwards measuring,
// placing, layout priority and spacer status to it unchanged. Subclasses override only the pass
// they alter and reach the content as `self.children.front()`.
class ModifierNode : public NodeImpl {
public:
    explicit ModifierNode(Node content) : content_(std::move(content)) {}

    void build(Element& self) const override { addChild(self, content_, QStringLiteral("m")); }
    // The offer goes through untouched, so a plain modifier reports its content's size and
    // baseline exactly.
    Dimensions measure(const Element& self, const ProposedSize& offered) const override {
        return self.children.front().measure(offered);
    }
    // Places the content at the modifier's own top-left with the proposal the modifier was laid
    // out with, so content and modifier share one frame.
    void place(Element& self) const override {
        self.children.front().place(self.frame.topLeft(), self.proposal);
    }
    // Forwarded so that whatever asks the modifier for its priority or spacer status gets the
    // content's answer; `PriorityNode` is the one modifier here that replaces it.
    double layoutPriority(const Element& self) const override {
        const Element& content = self.children.front();
        return content.node->layoutPriority(content);
    }
    bool isSpacer(const Element& self) const override {
        const Element& content = self.children.front();
        return content.node->isSpacer(content);
    }
    // What a modifier changes in its content's drawing (a scale, an opacity) lands within its
    // children's ink, as inkOfChildren says.
    double inkMargin() const override { return 0; }

protected:
    Node content_;
};

// An unset length stays unset. A set length loses `by` but never drops below zero: 10 shrunk by 16
// gives 0.
std::optional<double> shrink(std::optional<double> length, double by) {
    if (!length)
        return length;
    return std::max(0.0, *length - by);
}

class PaddingNode final : public ModifierNode {
public:
    PaddingNode(Node content, EdgeInsets insets)
        : ModifierNode(std::move(content)), insets_(insets) {}

    // The content is offered the proposal minus the insets, and the insets are added back to its
    // size. Example: offered width 100 with leading and trailing 8 gives the content 84; content
    // 60 wide makes the padding 76. The baseline moves down by the top inset.
    Dimensions measure(const Element& self, const ProposedSize& offered) const override {
        const Dimensions d = self.children.front().measure(inner(offered));
        const QSizeF size(std::max(0.0, d.size.width() + insets_.leading + insets_.trailing),
                          std::max(0.0, d.size.height() + insets_.top + insets_.bottom));
        std::optional<double> baseline;
        if (d.firstBaseline)
            baseline = *d.firstBaseline + insets_.top;
        return {size, baseline};
    }
    // Uses the same `inner` proposal as `measure`, so the content lays out against the offer it
    // was measured with, shifted by the leading and top insets.
    void place(Element& self) const override {
        self.children.front().place(self.frame.topLeft() + QPointF(insets_.leading, insets_.top),
                                    inner(self.proposal));
    }

private:
    ProposedSize inner(const ProposedSize& offered) const {
        return {shrink(offered.width, insets_.leading + insets_.trailing),
                shrink(offered.height, insets_.top + insets_.bottom)};
    }
    EdgeInsets insets_;
};

// Places a content of size `inner` inside a frame of size `outer`.
Dimensions framed(QSizeF outer, const Dimensions& inner, Alignment alignment) {
    // A content without a baseline gives the frame none; otherwise the baseline follows the
    // content's aligned offset inside the outer size.
    std::optional<double> baseline;
    if (inner.firstBaseline)
        baseline = alignedOffset(outer, inner.size, alignment).y() + *inner.firstBaseline;
    return {outer, baseline};
}

// One axis of a flexible frame: `offer` decides what the content is proposed, and `result` decides
// the frame's own length from what the content answered.
struct Limits {
    std::optional<double> minimum, ideal, maximum;

    // What the content is offered: the proposal (or the ideal) within the limits.
    std::optional<double> offer(std::optional<double> proposed) const {
        // An unset proposal falls back to the ideal, and the minimum is applied before the
        // maximum, so the maximum wins when the two cross. Example: no proposal, ideal 200,
        // maximum 150 gives 150; proposal 50 with minimum 80 gives 80. With no proposal and no
        // ideal the content gets no proposal.
        std::optional<double> length = proposed ? proposed : ideal;
        if (length && minimum)
            length = std::max(*minimum, *length);
        if (length && maximum)
            length = std::min(*maximum, *length);
        return length;
    }
    // The frame's length: the content's, pulled towards the offer by the limits that are set.
    double result(std::optional<double> offered, double content) const {
        // A minimum lets the frame shrink with the offer but not below the minimum; a maximum lets
        // it grow to the offer but not above the maximum. Example: minimum 100, offer 300, content
        // 40 gives max(100, min(40, 300)) = 100; maximum 200 instead gives min(200, max(40, 300))
        // = 200. With no limits the content's length stands.
        double length = content;
        if (minimum)
            length = std::max(*minimum, offered ? std::min(length, *offered) : length);
        if (maximum)
            length = std::min(*maximum, offered ? std::max(length, *offered) : length);
        return length;
    }
};

class FlexibleFrameNode final : public ModifierNode {
public:
    FlexibleFrameNode(Node content, const FrameLimits& limits)
        : ModifierNode(std::move(content)), width_{limits.minWidth, limits.idealWidth,
                                                   limits.maxWidth},
          height_{limits.minHeight, limits.idealHeight, limits.maxHeight},
          alignment_(limits.alignment) {}

    // The frame's size comes from the content's size pulled by the limits; `framed` then carries
    // the content's baseline over to where the alignment puts it.
    Dimensions measure(const Element& self, const ProposedSize& offered) const override {
        const ProposedSize proposal = inner(offered);
        const Dimensions d = self.children.front().measure(proposal);
        return framed(QSizeF(width_.result(proposal.width, d.size.width()),
                             height_.result(proposal.height, d.size.height())),
                      d, alignment_);
    }
    // The content is measured again with the same inner proposal so its size is known here, then
    // aligned within the frame already decided for this element.
    void place(Element& self) const override {
        Element& content = self.children.front();
        const ProposedSize proposal = inner(self.proposal);
        const Dimensions d = content.measure(proposal);
        content.place(self.frame.topLeft() + alignedOffset(self.frame.size(), d.size, alignment_),
                      proposal);
    }

private:
    ProposedSize inner(const ProposedSize& offered) const {
        return {width_.offer(offered.width), height_.offer(offered.height)};
    }
    Limits width_, height_;
    Alignment alignment_;
};

// On each axis it fixes, the content is measured and placed with no proposal, whatever the parent
// offers; the other axis passes through unchanged.
class FixedSizeNode final : public ModifierNode {
public:
    FixedSizeNode(Node content, bool horizontal, bool vertical)
        : ModifierNode(std::move(content)), horizontal_(horizontal), vertical_(vertical) {}

    Dimensions measure(const Element& self, const ProposedSize& offered) const override {
        return self.children.front().measure(inner(offered));
    }
    void place(Element& self) const override {
        self.children.front().place(self.frame.topLeft(), inner(self.proposal));
    }

private:
    ProposedSize inner(const ProposedSize& offered) const {
        return {horizontal_ ? std::nullopt : offered.width,
                vertical_ ? std::nullopt : offered.height};
    }
    bool horizontal_, vertical_;
};

class PriorityNode final : public ModifierNode {
public:
    PriorityNode(Node content, double priority)
        : ModifierNode(std::move(content)), priority_(priority) {}
    // Answers its own priority without consulting the content, so with nested priority modifiers
    // the outermost one is the one read.
    double layoutPriority(const Element&) const override { return priority_; }

private:
    double priority_;
};

// A background or overlay: sized to its content, aligned on it, drawn below or above it.
class LayerNode final : public ModifierNode {
public:
    LayerNode(Node content, Node layer, Alignment alignment, bool above)
        : ModifierNode(std::move(content)), layer_(std::move(layer)), alignment_(alignment),
          above_(above) {}

    // The content is added first and the layer last, which is why `place` and `paint` read the
    // content from `front()` and the layer from `back()`.
    void build(Element& self) const override {
        ModifierNode::build(self);
        addChild(self, layer_, above_ ? QStringLiteral("overlay") : QStringLiteral("background"),
                 nullptr, std::optional<Axis>());
    }
    // The content is placed as usual; the layer is proposed exactly the frame's size, measured,
    // and aligned inside the frame. `measure` is inherited, so the layer never changes the node's
    // own size.
    void place(Element& self) const override {
        ModifierNode::place(self);
        Element& layer = self.children.back();
        const ProposedSize proposal = ProposedSize::of(self.frame.size());
        const Dimensions d = layer.measure(proposal);
        layer.place(self.frame.topLeft() + alignedOffset(self.frame.size(), d.size, alignment_),
                    proposal);
    }
    // A background draws its content over the layer, so the first child, the content, is the one
    // on top; an overlay is the reverse.
    bool drawsFirstChildOnTop() const override { return !above_; }
    // Paint order carries the layering: background layer, then content, then overlay layer.
    void paint(QPainter& painter, const Element& self) const override {
        const Element& content = self.children.front();
        const Element& layer = self.children.back();
        if (!above_)
            paintElement(painter, layer);
        paintElement(painter, content);
        if (above_)
            paintElement(painter, layer);
    }

private:
    Node layer_;
    Alignment alignment_;
    bool above_;
};

class EnvironmentNode final : public ModifierNode {
public:
    EnvironmentNode(Node content, std::function<void(Environment&)> change)
        : ModifierNode(std::move(content)), change_(std::move(change)) {}

    // The environment in force is copied into a new one, the change is applied, and the copy goes
    // only to the content, so ancestors and siblings keep the environment they had.
    void build(Element& self) const override {
        auto environment = std::make_shared<Environment>(self.env());
        change_(*environment);
        addChild(self, content_, QStringLiteral("m"), std::move(environment));
    }

private:
    std::function<void(Environment&)> change_;
};

class OpacityNode final : public ModifierNode {
public:
    OpacityNode(Node content, double opacity)
        : ModifierNode(std::move(content)), opacity_(opacity) {}

    void paint(QPainter& painter, const Element& self) const override {
        painter.save();
        // Multiplies into the painter's current opacity, so nested opacities compound: 0.5 inside
        // 0.5 draws at 0.25. The clamp keeps the factor in 0 to 1, and save and restore keep it
        // from leaking to siblings.
        painter.setOpacity(painter.opacity() * std::clamp(opacity_, 0.0, 1.0));
        paintChildren(painter, self);
        painter.restore();
    }

private:
    double opacity_;
};

class IdNode final : public ModifierNode {
public:
    IdNode(Node content, QString id) : ModifierNode(std::move(content)), id_(std::move(id)) {}

    // An explicit id replaces the position in the parent, so the subtree keeps its identity when
    // siblings come and go.
    void build(Element& self) const override {
        // The last path segment of the identity is replaced by "#" and the id: "0/3" with id "row"
        // becomes "0/#row". This is set before the content is added, so the content is built under
        // the new identity.
        self.explicitId = id_;
        self.identity =
            QStringView(self.identity).left(self.identity.lastIndexOf(u'/')) % u"/#" % id_;
        ModifierNode::build(self);
    }

private:
    QString id_;
};

class HitShapeNode final : public ModifierNode {
public:
    HitShapeNode(Node content, Shape shape) : ModifierNode(std::move(content)), shape_(shape) {}
    // The whole outline takes hits, and nothing outside it.
    bool admitsHit(const Element& self, QPointF point) const override {
        // Only points inside the shape, laid over this element's frame, are admitted.
        return shape_.path(self.frame).contains(point);
    }
    // Any point that gets this far counts as a hit on this node itself, so hits depend on the
    // shape rather than on what the content draws.
    bool isHitItself(const Element&, QPointF) const override { return true; }
    std::optional<Shape> focusOutline(const Element&) const override { return shape_; }

private:
    Shape shape_;
};

// A modifier that carries one thing for the window host and changes nothing else: what it
// carries answers `get<T>()` and does its part in each pass, if it has one.
template <typename T> class Carrier final : public ModifierNode {
public:
    Carrier(Node content, T value) : ModifierNode(std::move(content)), value_(std::move(value)) {}
    // Answers only for exactly the carried type, handing back the address of the stored value;
    // every other kind gets null.
    const void* find(std::type_index kind) const override {
        return kind == std::type_index(typeid(T)) ? &value_ : nullptr;
    }
    // Checked at compile time: a value with a `commit(self, pass)` member takes part in the host
    // pass, and any other does nothing.
    void commit(const Element& self, HostPass& pass) const override {
        if constexpr (requires { value_.commit(self, pass); })
            value_.commit(self, pass);
    }

private:
    T value_;
};

class HitTestingNode final : public ModifierNode {
public:
    explicit HitTestingNode(Node content) : ModifierNode(std::move(content)) {}
    // Refuses every point at this node.
    bool admitsHit(const Element&, QPointF) const override { return false; }
};

std::optional<Animation> animationFor(const Environment& env, const Animation& animation) {
    // With reduce motion on, the store is given no animation, which the header describes as the
    // change being immediate.
    if (env.reduceMotion)
        return std::nullopt;
    return animation;
}

class AnimatedNode final : public ModifierNode {
public:
    enum class Kind { opacity, scale, bounce };
    AnimatedNode(Node content, Kind kind, double target, Animation animation)
        : ModifierNode(std::move(content)), kind_(kind), target_(target), animation_(animation) {}

    // Opacity multiplies into the painter's opacity. Scale and bounce scale about the frame's
    // centre by translating there, scaling and translating back. A bounce reads the pulse for the
    // trigger, stored in `target_`, and draws at 1 plus `bouncePeak` times that pulse. Without a
    // host a bounce stays at factor 1.
    void paint(QPainter& painter, const Element& self) const override {
        const Environment& env = self.env();
        painter.save();
        if (kind_ == Kind::opacity) {
            const double shown = current(env, self, AnimationStore::Channel::opacity);
            painter.setOpacity(painter.opacity() * std::clamp(shown, 0.0, 1.0));
        } else {
            double factor = 1;
            if (kind_ == Kind::scale)
                factor = current(env, self, AnimationStore::Channel::scale);
            else if (env.host)
                factor = 1 + AnimationStore::bouncePeak *
                                 env.host->animations().pulse(self.identity, (long long)target_,
                                                              animationFor(env, animation_));
            const QPointF centre = self.frame.center();
            painter.translate(centre);
            painter.scale(factor, factor);
            painter.translate(-centre);
        }
        paintChildren(painter, self);
        painter.restore();
    }
    // How far the scaled drawing may reach past the children's ink: opacity moves no pixels, and a
    // bounce uses the fixed reach 1 + `bouncePeak`. A scale reaches at least 1 and |target|, so
    // target 0.5 gives 1 and -2 gives 2, and no less than the largest scale the store reports for
    // this identity.
    QRectF inkOfChildren(const Element& self, const QRectF& drawn) const override {
        if (kind_ == Kind::opacity)
            return drawn;
        double reach = 1 + AnimationStore::bouncePeak;
        if (kind_ == Kind::scale) {
            reach = std::max(1.0, std::fabs(target_));
            if (self.env().host)
                reach = std::max(reach, self.env().host->animations().reach(
                                            self.identity, AnimationStore::Channel::scale));
        }
        return scaledAbout(drawn, self.frame.center(), reach);
    }

private:
    // Without a host the target is shown at once; otherwise the store keeps the value moving per
    // identity and channel, so it carries over between rebuilds of an equal identity.
    double current(const Environment& env, const Element& self,
                   AnimationStore::Channel channel) const {
        if (!env.host)
            return target_;
        return env.host->animations().value(self.identity, channel, target_,
                                            animationFor(env, animation_));
    }
    Kind kind_;
    double target_;
    Animation animation_;
};

// Wraps the node its body makes while the tree is built.
class BuilderNode final : public ModifierNode {
public:
    explicit BuilderNode(std::function<Node(const Element&)> body)
        : ModifierNode(Node()), body_(std::move(body)) {}

    // The body runs on every build with the element in place, and the made node becomes child
    // "body". `owned` keeps the made node's implementation alive with the element, since `made`
    // itself is only a local; the inherited passes forward to it as the content.
    void build(Element& self) const override {
        const Node made = body_(self);
        self.owned.push_back(made.implPointer());
        addChild(self, made, QStringLiteral("body"));
    }

private:
    std::function<Node(const Element&)> body_;
};

// Every modifier is a new shared implementation holding the content node, so the node being
// modified is never changed.
template <typename T, typename... Args> Node wrap(const Node& content, Args&&... args) {
    return Node(std::make_shared<T>(content, std::forward<Args>(args)...));
}

template <typename T> Node carry(const Node& content, T value) {
    return Node(std::make_shared<Carrier<T>>(content, std::move(value)));
}

} // namespace

Node Node::padding(EdgeInsets insets) const {
    return wrap<PaddingNode>(*this, insets);
}

// A fixed length is a limit at that length on all three sides.
Node Node::frame(std::optional<double> width, std::optional<double> height,
                 Alignment alignment) const {
    // Setting minimum, ideal and maximum to one length makes the frame exactly that length
    // whatever the content or offer: for width 100, `offer` gives 100 and `result` clamps to
    // max(100, …) and then min(100, …) = 100. A `nullopt` length leaves that axis to the content.
    return wrap<FlexibleFrameNode>(
        *this, FrameLimits{width, width, width, height, height, height, alignment});
}

Node Node::frame(const FrameLimits& limits) const {
    return wrap<FlexibleFrameNode>(*this, limits);
}

Node Node::fixedSize(bool horizontal, bool vertical) const {
    return wrap<FixedSizeNode>(*this, horizontal, vertical);
}

Node Node::layoutPriority(double priority) const {
    return wrap<PriorityNode>(*this, priority);
}

Node Node::background(Node layer, Alignment alignment) const {
    return wrap<LayerNode>(*this, std::move(layer), alignment, false);
}

Node Node::overlay(Node layer, Alignment alignment) const {
    return wrap<LayerNode>(*this, std::move(layer), alignment, true);
}

Node Node::environment(std::function<void(Environment&)> change) const {
    return wrap<EnvironmentNode>(*this, std::move(change));
}

Node Node::ignoresKeyboardUse() const {
    return environment([](Environment& env) { env.keyboardUsed = false; });
}

Node Node::focusEffectDisabled() const {
    return environment([](Environment& env) { env.focusEffect = false; });
}

Node Node::foreground(Color color) const {
    return environment([color](Environment& env) { env.foreground = color; });
}

Node Node::tint(std::optional<Color> tint) const {
    return environment([tint](Environment& env) { env.tint = tint; });
}

Node Node::font(Font font) const {
    return environment([font](Environment& env) { env.font = font; });
}

Node Node::fontWeight(FontWeight weight) const {
    return environment([weight](Environment& env) { env.font.weight = weight; });
}

Node Node::lineLimit(std::optional<int> lines) const {
    return environment([lines](Environment& env) { env.lineLimit = lines; });
}

Node Node::multilineTextAlignment(TextAlignment alignment) const {
    return environment([alignment](Environment& env) { env.multilineAlignment = alignment; });
}

// The factor is clamped into 0.01 to 1: 0 becomes 0.01 and 2 becomes 1.
Node Node::minimumScaleFactor(double factor) const {
    return environment(
        [factor](Environment& env) { env.minimumScaleFactor = std::clamp(factor, 0.01, 1.0); });
}

// `disabled(false)` adds no layer and never sets `enabled` back to true, so it cannot re-enable a
// subtree whose ancestor disabled it.
Node Node::disabled(bool disabled) const {
    if (!disabled)
        return *this;
    return environment([](Environment& env) { env.enabled = false; });
}

Node Node::opacity(double opacity) const {
    return wrap<OpacityNode>(*this, opacity);
}

Node Node::id(QString id) const {
    return wrap<IdNode>(*this, std::move(id));
}

Node Node::accessibility(Accessibility accessibility) const {
    return carry(*this, std::move(accessibility));
}

Node Node::contentShape(Shape shape) const {
    return wrap<HitShapeNode>(*this, shape);
}

Node Node::onTap(std::function<void()> action) const {
    return carry(*this, TapAction{std::move(action)});
}

Node Node::onHover(std::function<void(bool)> action) const {
    return carry(*this, HoverAction{std::move(action)});
}

Node Node::focusable(bool takesFocusOnClick) const {
    return carry(*this, FocusStop{takesFocusOnClick});
}

Node Node::focused(FocusBinding binding) const {
    return carry(*this, BoundFocus{std::move(binding)});
}

Node Node::focusOutline(Shape shape) const {
    return carry(*this, FocusOutline{shape});
}

Node Node::keyboardShortcut(QKeyCombination key) const {
    return carry(*this, Shortcut{key});
}

Node Node::help(QString key) const {
    return carry(*this, Tooltip{std::move(key)});
}

Node Node::onAppear(std::function<void()> action) const {
    // One lifecycle carrier type serves both hooks, with the other action left empty.
    return carry(*this, Lifecycle{std::move(action), {}});
}

Node Node::onDisappear(std::function<void()> action) const {
    return carry(*this, Lifecycle{{}, std::move(action)});
}

Node Node::watched(ChangeWatch watch) const {
    return carry(*this, std::move(watch));
}

Node Node::coordinateSpace(QString name) const {
    return carry(*this, CoordinateSpace{std::move(name)});
}

Node Node::onGeometryChange(QString space, std::function<void(const QRectF&)> report) const {
    // The `false` flag marks a full-frame report; `onSizeChange` below sets it to `true`.
    return carry(*this, GeometryReport{std::move(space), false, std::move(report)});
}

Node Node::onSizeChange(std::function<void(const QSizeF&)> report) const {
    // Uses an empty space name and the flag set to `true`; the wrapper drops reports when `report`
    // is empty and passes on only the frame's size.
    return carry(*this,
                 GeometryReport{QString(), true, [report = std::move(report)](const QRectF& frame) {
                                    if (report)
                                        report(frame.size());
                                }});
}

Node Node::confirmationDialog(Binding<bool> isPresented, ConfirmationDialog dialog,
                              std::function<void()> confirmed) const {
    return carry(*this,
                 DialogModel{std::move(dialog), std::move(isPresented), std::move(confirmed)});
}

Node Node::allowsHitTesting(bool allowed) const {
    // Allowed hit testing adds no layer; only refusing it wraps the node.
    if (allowed)
        return *this;
    return wrap<HitTestingNode>(*this);
}

Node Node::buttonStyle(ButtonStyle style) const {
    return environment([style](Environment& env) { env.buttonStyle = style; });
}

Node Node::controlSize(ControlSize size) const {
    return environment([size](Environment& env) { env.controlSize = size; });
}

Node Node::animatedOpacity(double opacity, Animation animation) const {
    return wrap<AnimatedNode>(*this, AnimatedNode::Kind::opacity, opacity, animation);
}

Node Node::animatedScale(double scale, Animation animation) const {
    return wrap<AnimatedNode>(*this, AnimatedNode::Kind::scale, scale, animation);
}

Node Node::bounceEffect(long long trigger, Animation animation) const {
    // The trigger travels as the node's `double` target and is read back as a `long long` when the
    // bounce is painted.
    return wrap<AnimatedNode>(*this, AnimatedNode::Kind::bounce, double(trigger), animation);
}

Node builder(std::function<Node(const Element&)> body) {
    return Node(std::make_shared<BuilderNode>(std::move(body)));
}

// A builder that hands the body the environment in force at the element, so the body is made again
// on each build with that environment.
Node withEnvironment(std::function<Node(const Environment&)> body) {
    return builder([body = std::move(body)](const Element& self) { return body(self.env()); });
}

Node animatedNumber(double target, Animation animation, std::function<Node(double)> body,
                    std::function<double(double)> onTheWay) {
    // The number shown is kept per identity on the number channel and eased towards `target` with
    // `onTheWay` passed along. Without a host, as in pictures, the target is shown directly;
    // either way the body is made again from the number shown.
    return builder([target, animation, body = std::move(body),
                    onTheWay = std::move(onTheWay)](const Element& self) {
        const Environment& env = self.env();
        const double shown =
            env.host ? env.host->animations().value(self.identity, AnimationStore::Channel::number,
                                                    target, animationFor(env, animation), onTheWay)
                     : target;
        return body(shown);
    });
}

} // namespace ui
