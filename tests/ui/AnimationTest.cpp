#include "ui/Animation.h"

#include "platform/runtime/FakeClock.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <set>
#include <utility>
#include <vector>

using namespace ui;

namespace {

TEST(AnimationStore, ANewTargetMovesFromTheShownValue) {
    DewlightPlatform::FakeClock clock;
    AnimationStore store(clock);
    const auto linear = Animation::linear(1);
    EXPECT_EQ(store.value("a", AnimationStore::Channel::opacity, 0, linear), 0); // first sight
    EXPECT_EQ(store.value("a", AnimationStore::Channel::opacity, 1, linear), 0);
    EXPECT_TRUE(store.framesUntilChange(1.0 / 60).has_value());
    clock.advance(0.5);
    EXPECT_DOUBLE_EQ(store.value("a", AnimationStore::Channel::opacity, 1, linear), 0.5);
    // Turned back half-way: it starts from where it is.
    EXPECT_DOUBLE_EQ(store.value("a", AnimationStore::Channel::opacity, 0, linear), 0.5);
    clock.advance(0.5);
    EXPECT_DOUBLE_EQ(store.value("a", AnimationStore::Channel::opacity, 0, linear), 0.25);
    clock.advance(1);
    EXPECT_EQ(store.value("a", AnimationStore::Channel::opacity, 0, linear), 0);
    EXPECT_FALSE(store.framesUntilChange(1.0 / 60).has_value());
}

TEST(AnimationStore, WithoutAnAnimationTheTargetShowsAtOnce) {
    DewlightPlatform::FakeClock clock;
    AnimationStore store(clock);
    store.value("a", AnimationStore::Channel::scale, 1, Animation::linear(1));
    EXPECT_EQ(store.value("a", AnimationStore::Channel::scale, 2, std::nullopt), 2);
    EXPECT_FALSE(store.framesUntilChange(1.0 / 60).has_value());
}

TEST(AnimationStore, APulseRunsOnlyWhenItsTriggerChanges) {
    DewlightPlatform::FakeClock clock;
    AnimationStore store(clock);
    const auto curve = Animation::linear(1);
    EXPECT_EQ(store.pulse("drops", 4, curve), 0); // first sight: no bounce
    clock.advance(0.5);
    EXPECT_EQ(store.pulse("drops", 4, curve), 0);
    EXPECT_EQ(store.pulse("drops", 5, curve), 0); // starts now
    clock.advance(0.5);
    EXPECT_NEAR(store.pulse("drops", 5, curve), 1.0, 1e-9);
    clock.advance(0.6);
    EXPECT_EQ(store.pulse("drops", 5, curve), 0);
}

TEST(AnimationStore, ForgetsIdentitiesThatLeft) {
    DewlightPlatform::FakeClock clock;
    AnimationStore store(clock);
    store.value("gone", AnimationStore::Channel::opacity, 0, Animation::linear(1));
    store.value("gone", AnimationStore::Channel::opacity, 1, Animation::linear(1));
    store.retain([](const QString& id) { return id != "gone"; });
    EXPECT_FALSE(store.framesUntilChange(1.0 / 60).has_value());
    // Seen afresh: no transition from the old value.
    EXPECT_EQ(store.value("gone", AnimationStore::Channel::opacity, 1, Animation::linear(1)), 1);
}

// A scale's repaint reaches as far as the scale takes its content, a bouncing spring's first
// swing past its target included.
TEST(AnimationStore, AScalesReachHoldsEverySizeItPassesThrough) {
    for (const double damping : {1.0, 0.6, 0.3}) {
        SCOPED_TRACE(damping);
        DewlightPlatform::FakeClock clock;
        AnimationStore store(clock);
        const Animation spring = Animation::spring(0.5, damping);
        store.value("a", AnimationStore::Channel::scale, 1, spring);
        store.value("a", AnimationStore::Channel::scale, 2, spring);
        const double reach = store.reach("a", AnimationStore::Channel::scale);
        double largest = 0;
        for (double t = 0; t <= spring.totalDuration() + 0.1; t += 0.002) {
            largest =
                std::max(largest, store.value("a", AnimationStore::Channel::scale, 2, spring));
            clock.advance(0.002);
        }
        EXPECT_GE(reach, largest - 1e-9);
        EXPECT_LT(reach, largest + 0.01); // and not much further
    }
}

TEST(Animation, ACriticallyDampedSpringSettlesWithoutOvershoot) {
    const Animation spring = Animation::spring(0.5, 1.0);
    double last = 0;
    for (double t = 0; t <= spring.totalDuration() + 0.1; t += 0.01) {
        const double p = spring.progress(t);
        EXPECT_GE(p, last - 1e-12);
        EXPECT_LE(p, 1.0);
        last = p;
    }
    EXPECT_EQ(last, 1.0);
    // It ends as it comes within a thousandth of its distance, not frames of stillness later.
    EXPECT_NEAR(1 - spring.progress(spring.totalDuration() - 1e-9), 0.001, 1e-6);
}

// A number rounded on its way counts as moved only for a value its view did not show yet, and
// once more at rest, where it shows its exact target.
TEST(AnimationStore, ARoundedNumberMovesOnlyWhenItsRoundedValueChanges) {
    struct Step {
        double advance;
        bool moved;
        double shown;
    };
    struct Case {
        const char* name;
        double target;
        std::vector<Step> steps;
    };
    const std::vector<Case> cases{
        {"rounded on the way, exact at rest",
         2.5,
         {{0.1, false, 0},  // 0.25 rounds to what it showed
          {0.2, true, 1},   // 0.75
          {0.2, false, 1},  // 1.25
          {0.4, true, 2},   // 2.25
          {0.2, true, 2.5}, // at rest
          {0.1, false, 2.5}}},
        {"at its target before the end",
         2,
         {{0.3, true, 1},  // 0.6
          {0.5, true, 2},  // 1.6: shows its target from 1.5 on
          {0.1, false, 2}, // 1.8
          {0.3, true, 2},  // at rest
          {0.1, false, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DewlightPlatform::FakeClock clock;
        AnimationStore store(clock);
        const auto number = [&] {
            return store.value("n", AnimationStore::Channel::number, c.target, Animation::linear(1),
                               [](double v) { return std::round(v); });
        };
        store.value("n", AnimationStore::Channel::number, 0, Animation::linear(1));
        EXPECT_EQ(number(), 0);
        double lastFrame = clock.monotonic();
        for (const Step& step : c.steps) {
            clock.advance(step.advance);
            EXPECT_EQ(!store.movedSince(std::exchange(lastFrame, clock.monotonic())).empty(),
                      step.moved)
                << "after " << clock.monotonic();
            EXPECT_EQ(number(), step.shown);
        }
    }
}

// A spring that passes its target shows values beyond it on the way back: it rests only at the
// end of its curve, however early its rounded value first reaches the target's.
TEST(AnimationStore, ARoundedNumberOnASpringThatPassesItsTargetRestsAtTheEnd) {
    DewlightPlatform::FakeClock clock;
    AnimationStore store(clock);
    const Animation bouncy = Animation::spring(0.5, 0.3);
    const auto number = [&] {
        return store.value("n", AnimationStore::Channel::number, 2, bouncy,
                           [](double v) { return std::round(v); });
    };
    store.value("n", AnimationStore::Channel::number, 0, bouncy);
    std::set<double> shown{number()};
    double elapsed = 0;
    while (store.layoutRunning()) {
        clock.advance(1.0 / 60);
        elapsed += 1.0 / 60;
        shown.insert(number());
    }
    EXPECT_TRUE(shown.contains(3)) << "it passes its target";
    EXPECT_GE(elapsed, bouncy.totalDuration());
}

// A frame is asked for only where it has something to draw: at once while anything moves by
// painting, for a rounded number at the first frame that shows another value, or at rest.
TEST(AnimationStore, FramesUntilChangeSkipFramesThatShowNothingNew) {
    constexpr double frame = 0.125;
    const auto whole = [](double v) { return std::round(v); };
    struct Case {
        const char* name;
        double numberTarget;
        std::function<double(double)> onTheWay;
        bool fading;
        std::optional<int> frames;
    };
    const Case cases[] = {
        {"nothing moves", 0, whole, false, std::nullopt},
        {"a number shown exactly", 2, {}, false, 1},
        {"a rounded number: 0.25 still shows 0, 0.5 shows 1", 2, whole, false, 2},
        {"a rounded number that shows nothing new draws only at rest", 0.4, whole, false, 8},
        {"a rounded number that shows nothing new until it rests", 0.6, whole, false, 7},
        {"a fade beside it", 0.4, whole, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DewlightPlatform::FakeClock clock;
        AnimationStore store(clock);
        store.value("n", AnimationStore::Channel::number, 0, Animation::linear(1));
        store.value("n", AnimationStore::Channel::number, c.numberTarget, Animation::linear(1),
                    c.onTheWay);
        store.value("f", AnimationStore::Channel::opacity, 0, Animation::linear(1));
        if (c.fading)
            store.value("f", AnimationStore::Channel::opacity, 1, Animation::linear(1));
        EXPECT_EQ(store.framesUntilChange(frame), c.frames);
    }
}

} // namespace
