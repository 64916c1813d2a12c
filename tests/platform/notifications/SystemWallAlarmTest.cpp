#include "platform/notifications/ClockWallAlarm.h"
#include "platform/runtime/EventLoop.h"
#include "platform/runtime/SystemClock.h"
#include "tests/support/EventLoopWait.h"

#include <QCoreApplication>
#include <QEvent>
#include <chrono>
#include <gtest/gtest.h>

using namespace DewlightPlatform;
using namespace std::chrono_literals;

namespace {

// The alarm the live application fires its reminders with: over the system clock, in real time
// kept short. The machine's clock is never set.
class SystemWallAlarm : public ::testing::Test {
protected:
    void SetUp() override {
        alarm_.setHandler([this] {
            ++rings_;
            rangAt_ = clock_.now();
        });
    }
    // Waits until a timer of the clock's own at `instant` fired. The clock fires its timers in
    // the order of their instants, so whatever the alarm had due by then has rung before it.
    void passInstant(double instant) {
        bool passed = false;
        const Timer marker = clock_.at(instant, [&] { passed = true; });
        ASSERT_TRUE(DewlightTest::runUntil([&] { return passed; }, 2s));
    }

    SystemClock clock_;
    ClockWallAlarm alarm_{clock_};
    int rings_ = 0;
    double rangAt_ = 0;
};

TEST_F(SystemWallAlarm, RingsOnceAtTheInstant) {
    const double instant = clock_.now() + 0.05;
    alarm_.arm(instant);
    ASSERT_TRUE(DewlightTest::runUntil([&] { return rings_ > 0; }, 2s));
    EXPECT_GE(rangAt_, instant);
    passInstant(instant + 0.05);
    EXPECT_EQ(rings_, 1);
}

TEST_F(SystemWallAlarm, APastInstantRingsOnALaterTurn) {
    alarm_.arm(clock_.now() - 10);
    EXPECT_EQ(rings_, 0);
    ASSERT_TRUE(DewlightTest::runUntil([&] { return rings_ > 0; }, 2s));
}

TEST_F(SystemWallAlarm, ReArmingReplacesAndDisarmingSilences) {
    alarm_.arm(clock_.now() - 1);
    const double later = clock_.now() + 0.1;
    alarm_.arm(later);
    // The past instant was due at once: had it not been replaced, it would ring now.
    runUntilIdle();
    EXPECT_EQ(rings_, 0);
    ASSERT_TRUE(DewlightTest::runUntil([&] { return rings_ > 0; }, 2s));
    EXPECT_GE(rangAt_, later);
    const double silenced = clock_.now() + 0.05;
    alarm_.arm(silenced);
    alarm_.disarm();
    passInstant(silenced + 0.05);
    EXPECT_EQ(rings_, 1);
}

} // namespace

// A run ends with its event loop over: an alarm still armed when it and its clock go (a reminder
// waiting at a SIGTERM) must leave nothing that only a later turn would free. The sanitizer
// build reports what is left as leaked.
TEST(SystemWallAlarmAtExit, AnArmedAlarmThatGoesWithItsClockLeavesNothingBehind) {
    {
        SystemClock clock;
        ClockWallAlarm alarm(clock);
        alarm.setHandler([] { FAIL() << "rang after it was gone"; });
        alarm.arm(clock.now() + 3600);
        runUntilIdle();
    }
    // The turns that never come once the loop is over.
    QCoreApplication::removePostedEvents(nullptr, QEvent::MetaCall);
}
