#pragma once

#include "platform/runtime/Clock.h"

#include <QString>
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace ui {

// How a value moves to a new target.
struct Animation {
    enum class Curve { linear, easeOut, easeInOut, spring };

    Curve curve = Curve::easeInOut;
    double duration = 0.25; // seconds; a spring's is derived from its response
    double response = 0.5;  // springs only
    double damping = 1.0;   // springs only: 1 settles without overshoot

    static Animation linear(double seconds) { return {Curve::linear, seconds}; }
    static Animation easeOut(double seconds) { return {Curve::easeOut, seconds}; }
    static Animation easeInOut(double seconds) { return {Curve::easeInOut, seconds}; }
    static Animation spring(double response, double damping);

    // Progress from 0 to 1 after `elapsed` seconds; 1 once done.
    double progress(double elapsed) const;
    double totalDuration() const;
    // How far past 1 the progress goes at most, as a share of the way (0 but for a spring
    // that bounces).
    double overshoot() const;
};

// Running animations of one window, keyed by the identity of the node that shows them, so they
// survive a rebuild. Values are asked for when the node is laid out or painted; asking with a new
// target starts a transition from the value shown at that moment.
class AnimationStore {
public:
    enum class Channel { opacity, scale, number, bounce };

    // Transitions are timed on the continuous clock of `clock`, which outlives the store.
    explicit AnimationStore(const DewlightPlatform::Clock& clock) : clock_(clock) {}

    // The value to show now. Without an animation (reduce motion, or none asked for) the target is
    // shown at once. The first time an identity asks, its target is shown without a transition.
    // `onTheWay` rounds the value shown while it moves (never the target) to what its view can
    // show apart, never less for a larger value.
    double value(const QString& identity, Channel channel, double target,
                 const std::optional<Animation>& animation,
                 const std::function<double(double)>& onTheWay = {});
    // A pulse from 0 up to 1 and back, started each time `trigger` changes (never on first
    // sight); 0 while idle.
    double pulse(const QString& identity, long long trigger,
                 const std::optional<Animation>& animation);

    // How far a bounce lifts its content at its peak, over the normal size.
    static constexpr double bouncePeak = 0.2;

    // A transition that moved at some time after a given instant.
    struct Moved {
        QString identity;
        Channel channel;
    };
    // The transitions that were moving at any time after `since` (on the clock), those still
    // moving included: what a frame must paint again. A number still moving counts only when
    // the value it would show now is not the one it was last asked for.
    std::vector<Moved> movedSince(double since) const;
    double now() const { return clock_.monotonic(); }

    // The largest size a scale transition of the identity passes through, at least 1.
    double reach(const QString& identity, Channel channel) const;

    // How many frames of `frameSeconds` from now until one has something to draw: the next one
    // while anything moves by painting; for a number, the first that would show another value
    // or the one where it comes to rest. Nothing while no transition moves. A frame in between
    // would only wake the process.
    std::optional<int> framesUntilChange(double frameSeconds) const;
    // Whether a running transition feeds a layout (numbers), not only painting.
    bool layoutRunning() const;
    // Forgets the animations of identities that left the tree.
    void retain(const std::function<bool(const QString&)>& present);

private:
    struct Transition {
        double from = 0, to = 0, start = 0;
        std::optional<Animation> animation;
        long long trigger = 0;
        std::function<double(double)> onTheWay = {};
        double shown = 0;   // what value() last answered
        double settles = 0; // seconds after `start` when it comes to rest
    };
    bool moving(const Transition& t, double at) const;
    double position(const Transition& t, double at) const;
    double shownAt(const Transition& t, double at) const;

    const DewlightPlatform::Clock& clock_;
    std::map<std::pair<QString, Channel>, Transition> transitions_;
};

} // namespace ui
