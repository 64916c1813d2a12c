// The frames of a window's animations: when they come, what each asks of the window and what it
// paints.
#include "ui/FramePainter.h"

#include "GuiTest.h"
#include "platform/runtime/EventLoop.h"
#include "platform/runtime/FakeClock.h"

#include <QCoreApplication>
#include <QPaintEvent>
#include <QWidget>
#include <cmath>

using namespace ui;

namespace {

// A window that keeps the regions it was painted in.
class Window final : public QWidget {
public:
    Window() {
        resize(120, 80);
        show();
        QCoreApplication::processEvents();
        painted.clear();
    }
    std::vector<QRegion> painted;

protected:
    void paintEvent(QPaintEvent* event) override { painted.push_back(event->region()); }
};

class FramePainterTest : public GuiTest {
protected:
    // Every transition comes to rest first, past the test's own lay-out: a frame still armed
    // would leave its wait on the fake clock behind when the clock goes.
    void TearDown() override {
        layOut = [] {};
        clock.advance(10);
        DewlightPlatform::runUntilIdle();
    }

    DewlightPlatform::FakeClock clock;
    AnimationStore animations{clock};
    Window window;
    // What each frame was told had moved.
    std::vector<std::vector<AnimationStore::Moved>> steps;
    std::vector<bool> framingInStep;
    // What a frame's step lays out again, as a window builds its moving numbers.
    std::function<void()> layOut = [] {};
    // Where the step says the frame changed the window.
    QRegion changed = QRect(10, 20, 30, 40);
    FramePainter frames{window, clock, animations,
                        [this](const std::vector<AnimationStore::Moved>& moved) {
                            steps.push_back(moved);
                            framingInStep.push_back(frames.framing());
                            layOut();
                            return changed;
                        }};
};

// While a transition moves, a frame comes every 16 ms, tells the window what moved and paints
// where the window says it changed, once; once at rest nothing is armed and the process sleeps.
TEST_F(FramePainterTest, FramesPaintWhereTheWindowChangedWhileATransitionMoves) {
    animations.value("fade", AnimationStore::Channel::opacity, 0, Animation::linear(0.5));
    frames.schedule();
    EXPECT_EQ(clock.pendingSleeps(), 0u) << "nothing moves";

    animations.value("fade", AnimationStore::Channel::opacity, 1, Animation::linear(0.5));
    frames.schedule();
    frames.schedule(); // asked twice, armed once
    QCoreApplication::processEvents();
    EXPECT_EQ(clock.pendingSleeps(), 1u);
    const std::size_t wakes = clock.wakes();
    clock.advance(0.6);
    const std::size_t frameCount = steps.size();
    EXPECT_NEAR(double(frameCount), 0.5 / FramePainter::frameSeconds, 2);
    EXPECT_EQ(clock.wakes() - wakes, frameCount) << "one wake a frame";
    ASSERT_EQ(window.painted.size(), frameCount) << "painted in the frame's own turn";
    for (const QRegion& region : window.painted)
        EXPECT_EQ(region, changed);
    for (const auto& moved : steps) {
        ASSERT_EQ(moved.size(), 1u);
        EXPECT_EQ(moved.front().identity, QStringLiteral("fade"));
    }
    EXPECT_TRUE(std::all_of(framingInStep.begin(), framingInStep.end(), [](bool f) { return f; }));
    EXPECT_FALSE(frames.framing());

    EXPECT_EQ(clock.pendingSleeps(), 0u) << "no frame at rest";
    clock.advance(5);
    EXPECT_EQ(steps.size(), frameCount);

    // A frame that changed nothing paints nothing.
    changed = QRegion();
    animations.value("fade", AnimationStore::Channel::opacity, 0, Animation::linear(0.5));
    frames.schedule();
    clock.advance(0.6);
    EXPECT_GT(steps.size(), frameCount);
    EXPECT_EQ(window.painted.size(), frameCount);
}

// A number rounded on its way wakes the window only for a frame that shows another value, and
// once more at rest; a transition that starts meanwhile gets its frames at once.
TEST_F(FramePainterTest, FramesWakeOnlyWhereSomethingShowsAnew) {
    const auto whole = [](double v) { return std::round(v); };
    const auto number = [&](double target) {
        return animations.value("count", AnimationStore::Channel::number, target,
                                Animation::linear(1), whole);
    };
    number(0);
    number(4);
    layOut = [&] { number(4); };
    frames.schedule();
    clock.advance(1.1);
    // 1, 2, 3 and 4 on the way (from 0.125 s, 0.375, 0.625 and 0.875), then at rest.
    EXPECT_EQ(steps.size(), 5u);
    EXPECT_EQ(window.painted.size(), 5u);

    // A count that shows nothing new for a while does not hold back a fade that starts then.
    steps.clear();
    number(4.4);
    layOut = [&] { number(4.4); };
    frames.schedule();
    clock.advance(0.1);
    EXPECT_TRUE(steps.empty()) << "4.4 shows 4 until it rests";
    animations.value("fade", AnimationStore::Channel::opacity, 0, Animation::linear(0.2));
    animations.value("fade", AnimationStore::Channel::opacity, 1, Animation::linear(0.2));
    frames.schedule();
    clock.advance(0.1);
    EXPECT_GE(steps.size(), 5u);
}

} // namespace
