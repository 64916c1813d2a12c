#include "ui/Animation.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ui {

namespace {
// A spring counts as settled once within this fraction of its distance.
constexpr double springSettled = 0.001;
} // namespace

Animation Animation::spring(double response, double damping) {
    Animation a;
    a.curve = Curve::spring;
    a.response = std::max(0.01, response);
    a.damping = std::clamp(damping, 0.05, 1.0);
    a.duration = a.totalDuration();
    return a;
}

namespace {
// When a critically damped spring, 1 - (1 + x)e^(-x) at x = ωt, is within the settled fraction
// of its target: Newton's method on ln(1 + x) - x = ln(settled), from past the root.
double criticalSettleX() {
    const double goal = std::log(springSettled);
    double x = 2 * -goal;
    for (int i = 0; i < 8; ++i)
        x -= (std::log1p(x) - x - goal) / (1 / (1 + x) - 1);
    return x;
}
} // namespace

double Animation::totalDuration() const {
    if (curve != Curve::spring)
        return std::max(0.0, duration);
    const double omega = 2 * std::numbers::pi / response;
    if (damping >= 1.0) {
        static const double settleX = criticalSettleX();
        return settleX / omega;
    }
    // The envelope e^(-ζωt) falls below the settled fraction.
    return -std::log(springSettled) / (damping * omega);
}

double Animation::overshoot() const {
    if (curve != Curve::spring || damping >= 1.0)
        return 0;
    // The first peak of an underdamped spring, its largest.
    return std::exp(-damping * std::numbers::pi / std::sqrt(1 - damping * damping));
}

double Animation::progress(double elapsed) const {
    const double total = totalDuration();
    if (total <= 0 || elapsed >= total)
        return 1;
    if (elapsed <= 0)
        return 0;
    const double t = elapsed / total;
    switch (curve) {
    case Curve::linear:
        return t;
    case Curve::easeOut:
        return 1 - (1 - t) * (1 - t);
    case Curve::easeInOut:
        return t < 0.5 ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2) / 2;
    case Curve::spring: {
        const double omega = 2 * std::numbers::pi / response;
        if (damping >= 1.0) // critically damped
            return 1 - (1 + omega * elapsed) * std::exp(-omega * elapsed);
        const double wd = omega * std::sqrt(1 - damping * damping);
        return 1 - std::exp(-damping * omega * elapsed) *
                       (std::cos(wd * elapsed) + damping * omega / wd * std::sin(wd * elapsed));
    }
    }
    return 1;
}

bool AnimationStore::moving(const Transition& t, double at) const {
    return t.animation && at - t.start < t.settles;
}

double AnimationStore::value(const QString& identity, Channel channel, double target,
                             const std::optional<Animation>& animation,
                             const std::function<double(double)>& onTheWay) {
    const double at = now();
    auto [it, inserted] = transitions_.try_emplace({identity, channel});
    Transition& t = it->second;
    if (inserted || !animation) {
        t = {target, target, at, std::nullopt, 0};
        t.shown = target;
        return target;
    }
    if (target != t.to) {
        t = {position(t, at), target, at, animation, 0};
        t.settles = animation->totalDuration();
    }
    t.onTheWay = onTheWay;
    t.shown = shownAt(t, at);
    return t.shown;
}

double AnimationStore::position(const Transition& t, double at) const {
    return moving(t, at) ? t.from + (t.to - t.from) * t.animation->progress(at - t.start) : t.to;
}

double AnimationStore::shownAt(const Transition& t, double at) const {
    if (!moving(t, at))
        return t.to;
    const double exact = position(t, at);
    return t.onTheWay ? t.onTheWay(exact) : exact;
}

double AnimationStore::pulse(const QString& identity, long long trigger,
                             const std::optional<Animation>& animation) {
    const double at = now();
    auto [it, inserted] = transitions_.try_emplace({identity, Channel::bounce});
    Transition& t = it->second;
    if (inserted || !animation) {
        t = {0, 0, at, std::nullopt, trigger};
        return 0;
    }
    if (trigger != t.trigger) {
        t = {0, 1, at, animation, trigger};
        t.settles = animation->totalDuration();
    }
    if (!moving(t, at))
        return 0;
    return std::sin(std::numbers::pi *
                    std::clamp((at - t.start) / t.animation->totalDuration(), 0.0, 1.0));
}

std::optional<int> AnimationStore::framesUntilChange(double frameSeconds) const {
    const double at = now();
    std::optional<int> first;
    for (const auto& [key, t] : transitions_) {
        if (!moving(t, at))
            continue;
        int frames = 1;
        if (key.second == Channel::number) {
            // Steps on until the frame that shows something new; the last one is at rest.
            const int last = int(std::ceil((t.start + t.settles - at) / frameSeconds));
            while (frames < last && (!first || frames < *first)) {
                const double then = at + frames * frameSeconds;
                if (shownAt(t, then) != t.shown)
                    break;
                ++frames;
            }
        }
        if (!first || frames < *first)
            first = frames;
        if (first == 1)
            break;
    }
    return first;
}

std::vector<AnimationStore::Moved> AnimationStore::movedSince(double since) const {
    std::vector<Moved> moved;
    const double at = now();
    for (const auto& [key, t] : transitions_) {
        if (!t.animation || t.start + t.settles <= since)
            continue;
        // While it moves, a number's view is built again only for a number it did not show
        // yet; once at rest it counts once more, for the pass over the tree that waits for it.
        if (key.second == Channel::number && moving(t, at) && shownAt(t, at) == t.shown)
            continue;
        moved.push_back({key.first, key.second});
    }
    return moved;
}

double AnimationStore::reach(const QString& identity, Channel channel) const {
    const auto found = transitions_.find({identity, channel});
    if (found == transitions_.end())
        return 1;
    const Transition& t = found->second;
    // A spring that bounces passes its target once, by the most it ever does.
    const double overshoot = t.animation ? t.animation->overshoot() : 0;
    const double past = t.to + (t.to - t.from) * overshoot;
    return std::max({1.0, std::fabs(t.from), std::fabs(t.to), std::fabs(past)});
}

bool AnimationStore::layoutRunning() const {
    const double at = now();
    return std::any_of(transitions_.begin(), transitions_.end(), [&](const auto& entry) {
        return entry.first.second == Channel::number && moving(entry.second, at);
    });
}

void AnimationStore::retain(const std::function<bool(const QString&)>& present) {
    std::erase_if(transitions_, [&](const auto& entry) { return !present(entry.first.first); });
}

} // namespace ui
