/*
 * Tests both clocks through coroutine sleeps and Timer handles. Sleeps run inside Jobs that log
 * when they woke and whether the sleep completed or was cancelled. FakeClock tests move time by
 * hand: advance moves both the continuous and the wall clock, while setNow moves only the wall
 * clock, so each test can tell duration sleeps from wall-instant sleeps. SystemClock tests wait in
 * real time through runUntil with short delays and loose lower bounds.
 */
#include "platform/runtime/EventLoop.h"
#include "platform/runtime/FakeClock.h"
#include "platform/runtime/Job.h"
#include "platform/runtime/SystemClock.h"
#include "tests/support/EventLoopWait.h"

#include <QDateTime>
#include <chrono>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace DewlightPlatform;

namespace {

// One sleeper's record: the wall time it woke at and whether the sleep completed (true) or was
// cancelled (false); the defaulted == lets whole logs be compared.
struct Wake {
    std::string name;
    double wall;
    bool slept;
    bool operator==(const Wake&) const = default;
};

// gtest calls this to print a Wake in failure messages; only cancelled wakes get a marker.
void PrintTo(const Wake& wake, std::ostream* out) {
    *out << wake.name << "@" << wake.wall << (wake.slept ? "" : " cancelled");
}

// clock and log are captured by reference and must outlive the job; name and seconds are copied.
// Several tests discard the returned Job and still expect the log entry.
Job sleeper(Clock& clock, std::vector<Wake>& log, std::string name, double seconds) {
    return Job::spawn([&clock, &log, name, seconds](CancelToken token) -> QCoro::Task<void> {
        const bool slept = co_await clock.sleep(seconds, token);
        log.push_back({name, clock.now(), slept});
    });
}

TEST(FakeClock, WakesSleepersInDeadlineOrderAtTheirDeadlines) {
    FakeClock clock(1000);
    std::vector<Wake> log;
    sleeper(clock, log, "c", 30);
    sleeper(clock, log, "a", 10);
    sleeper(clock, log, "tie-first", 20);
    sleeper(clock, log, "tie-second", 20);
    sleeper(clock, log, "later", 100);
    // Lets each job reach its sleep, so all five are counted as pending.
    runUntilIdle();
    EXPECT_EQ(clock.pendingSleeps(), 5u);
    // From 1000 to 1030, every deadline up to 1030 is met: a at 1010, the two ties at 1020 in the
    // order they were spawned, c at 1030, while later (1100) still waits.
    clock.advance(30);
    EXPECT_EQ(log, (std::vector<Wake>{{"a", 1010, true},
                                      {"tie-first", 1020, true},
                                      {"tie-second", 1020, true},
                                      {"c", 1030, true}}));
    EXPECT_EQ(clock.now(), 1030);
    EXPECT_EQ(clock.pendingSleeps(), 1u);
    // 1030 + 70 lands exactly on later's deadline of 1100.
    clock.advance(70);
    EXPECT_EQ(log.back(), (Wake{"later", 1100, true}));
}

TEST(FakeClock, SleepsStartedByWokenCodeWakeWithinTheSameAdvance) {
    FakeClock clock;
    std::vector<double> wakes;
    const Job ticker = Job::spawn([&](CancelToken token) -> QCoro::Task<void> {
        for (int i = 0; i < 3; ++i) {
            const bool slept = co_await clock.sleep(2.5, token);
            if (!slept) {
                co_return;
            }
            wakes.push_back(clock.now());
        }
    });
    // Each wake starts the next 2.5 s sleep, met within this same advance: 2.5, 5.0, 7.5; the
    // clock still ends at the advance's target of 10, not at the last wake.
    clock.advance(10);
    EXPECT_EQ(wakes, (std::vector<double>{2.5, 5.0, 7.5}));
    EXPECT_TRUE(ticker.isDone());
    EXPECT_EQ(clock.now(), 10);
}

TEST(FakeClock, SettingTheWallClockMovesOnlyWallClockSleeps) {
    FakeClock clock(500);
    std::vector<Wake> log;
    sleeper(clock, log, "duration", 60);
    const Job until = Job::spawn([&](CancelToken token) -> QCoro::Task<void> {
        const bool reached = co_await clock.sleepUntil(5000, token);
        log.push_back({"instant", clock.now(), reached});
    });
    runUntilIdle();
    // Moving the wall clock back from 500 leaves the instant 5000 further away and cannot shorten
    // the 60 s duration.
    clock.setNow(100); // backwards: nothing is due
    EXPECT_TRUE(log.empty());
    // Wall 6000 passes 5000, so the instant sleep ends, but monotonic stays 0 and the duration
    // sleep keeps waiting.
    clock.setNow(6000); // past the instant, but the continuous clock did not move
    EXPECT_EQ(log, (std::vector<Wake>{{"instant", 6000, true}}));
    EXPECT_EQ(clock.monotonic(), 0);
    // advance moves both clocks: monotonic reaches 60 for the duration sleep and the wall goes
    // from 6000 to 6060.
    clock.advance(60);
    EXPECT_EQ(log.back(), (Wake{"duration", 6060, true}));
    EXPECT_TRUE(until.isDone());
}

TEST(FakeClock, WallClockSleepFollowsTheWallClockThroughAdvance) {
    FakeClock clock(0);
    std::vector<Wake> log;
    const Job until = Job::spawn([&](CancelToken token) -> QCoro::Task<void> {
        const bool reached = co_await clock.sleepUntil(90, token);
        log.push_back({"instant", clock.now(), reached});
    });
    clock.setNow(50);
    // Wall 50 + 39 = 89, one second short of 90; the next advance reaches it exactly.
    clock.advance(39);
    EXPECT_TRUE(log.empty());
    clock.advance(1);
    EXPECT_EQ(log, (std::vector<Wake>{{"instant", 90, true}}));
}

TEST(FakeClock, DurationsThatAreNotPositiveEndOnTheNextTurn) {
    // Zero, negative and NaN durations must all complete as slept, at the unchanged wall time 7,
    // once the loop turns.
    for (const double seconds : {0.0, -5.0, std::numeric_limits<double>::quiet_NaN()}) {
        FakeClock clock(7);
        std::vector<Wake> log;
        sleeper(clock, log, "short", seconds);
        runUntilIdle();
        EXPECT_EQ(log, (std::vector<Wake>{{"short", 7, true}})) << seconds;
    }
}

TEST(FakeClock, DestroyingTheClockEndsPendingSleepsAsCancelled) {
    std::vector<Wake> log;
    Job job;
    {
        FakeClock clock(3);
        job = Job::spawn([&](CancelToken token) -> QCoro::Task<void> {
            const bool slept = co_await clock.sleep(100, token);
            // Logs 0 rather than clock.now(), since the clock is gone when the job resumes.
            log.push_back({"orphan", 0, slept});
        });
        runUntilIdle();
    }
    // The clock was destroyed with the sleep pending; this turn lets the job resume with false.
    runUntilIdle();
    EXPECT_EQ(log, (std::vector<Wake>{{"orphan", 0, false}}));
    EXPECT_TRUE(job.isDone());
}

TEST(FakeClock, TimersFireAtTheirTimeUnlessCancelledOrDropped) {
    FakeClock clock(100);
    std::vector<std::string> fired;
    auto note = [&](std::string name) {
        return [&fired, &clock, name] {
            fired.push_back(name + "@" + std::to_string(int(clock.now())));
        };
    };
    Timer soon = clock.after(5, note("soon"));
    Timer wall = clock.at(120, note("wall"));
    Timer cancelled = clock.after(3, note("cancelled"));
    Timer replaced = clock.after(4, note("replaced"));
    auto dropped = std::make_unique<Timer>(clock.after(2, note("dropped")));
    cancelled.cancel();
    // Assigning a new timer drops the old one, so replaced never fires.
    replaced = clock.after(8, note("replacement"));
    // Destroying the handle cancels its timer.
    dropped.reset();
    EXPECT_TRUE(soon.isArmed());
    EXPECT_FALSE(cancelled.isArmed());
    clock.advance(10);
    // From 100 to 110: soon fires at 105 and replacement at 108; wall at 120 is still ahead.
    EXPECT_EQ(fired, (std::vector<std::string>{"soon@105", "replacement@108"}));
    EXPECT_FALSE(soon.isArmed());
    EXPECT_TRUE(wall.isArmed());
    clock.setNow(130); // the wall clock set past the instant
    EXPECT_EQ(fired.back(), "wall@130");
    // The count covers timers too: nothing is left after the wall timer fired.
    EXPECT_EQ(clock.pendingSleeps(), 0u);
}

TEST(FakeClock, ATimerRearmedFromItsCallbackFiresAgainWithinTheSameAdvance) {
    FakeClock clock;
    std::vector<double> ticks;
    Timer timer;
    std::function<void()> tick = [&] {
        ticks.push_back(clock.monotonic());
        if (ticks.size() < 3)
            timer = clock.after(2, tick);
    };
    timer = clock.after(2, tick);
    clock.advance(7);
    // advance(7) from 0 fires at 2, 4 and 6; the third tick does not rearm, so 8 never comes.
    EXPECT_EQ(ticks, (std::vector<double>{2, 4, 6}));
    EXPECT_FALSE(timer.isArmed());
}

// A timer, or a wall-clock sleep, asked for after earlier advances that do not add up exactly in
// seconds, is met by an advance of exactly its delay, and not by one a microsecond short.
TEST(FakeClock, AnAdvanceOfExactlyTheDelayMeetsTheDeadlineAfterFractionalAdvances) {
    struct Case {
        const char* why;
        double wallStart;
        std::vector<double> before;
        double delay;
    };
    const Case cases[] = {
        {"tenths", 0, {0.1, 0.2}, 0.5},
        {"a short wait after tenths", 0, {0.1, 0.2}, 0.05},
        {"thirds", 0, {1.0 / 3, 1.0 / 3, 1.0 / 3}, 0.05},
        {"many small steps", 0, {0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1}, 0.7},
        {"a present-day wall clock", 789264000.3, {0.1, 0.2, 0.06}, 0.1},
        {"a long day of steps", 789264000, {3600.1, 0.7, 86399.2}, 0.3},
    };
    // Each case runs once with the exact delay and once a microsecond short.
    for (const Case& c : cases) {
        for (const bool short_ : {false, true}) {
            SCOPED_TRACE(std::string(c.why) + (short_ ? ", a microsecond short" : ""));
            FakeClock clock(c.wallStart);
            for (const double step : c.before) {
                // For example 0.1 + 0.2 gives 0.30000000000000004 in doubles, so the deadline is
                // not a round number.
                clock.advance(step);
            }
            bool afterFired = false;
            bool atFired = false;
            {
                const Timer after = clock.after(c.delay, [&] { afterFired = true; });
                // The wall timer's deadline is now() + delay, with now() already carrying the
                // rounding of the earlier steps.
                const Timer at = clock.at(clock.now() + c.delay, [&] { atFired = true; });
                clock.advance(short_ ? c.delay - 1e-6 : c.delay);
            }
            runUntilIdle(); // the timers that did not fire end, cancelled
            EXPECT_EQ(afterFired, !short_);
            EXPECT_EQ(atFired, !short_);
        }
    }
}

TEST(SystemClock, WallClockCountsSecondsSince2001) {
    SystemClock clock;
    const double expected =
        static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0 - 978307200.0;
    EXPECT_NEAR(clock.now(), expected, 1.0);
}

TEST(SystemClock, SleepsEndAfterTheirTimeOrWhenCancelled) {
    SystemClock clock;
    using Steady = std::chrono::steady_clock;
    struct Outcome {
        bool done = false;
        bool slept = false;
        double took = 0;
    };
    Outcome duration, instant, past, cancelled;
    auto measure = [](Outcome& outcome, auto sleep) {
        return Job::spawn([&outcome, sleep](CancelToken token) -> QCoro::Task<void> {
            const auto start = Steady::now();
            const bool slept = co_await sleep(token);
            outcome.took = std::chrono::duration<double>(Steady::now() - start).count();
            outcome.slept = slept;
            outcome.done = true;
        });
    };
    // The Outcomes are captured by reference and outlive the jobs; only long_'s Job is kept, yet
    // the other three are still expected to finish.
    measure(duration, [&clock](CancelToken token) { return clock.sleep(0.05, token); });
    measure(instant,
            [&clock](CancelToken token) { return clock.sleepUntil(clock.now() + 0.05, token); });
    measure(past,
            [&clock](CancelToken token) { return clock.sleepUntil(clock.now() - 3600, token); });
    const Job long_ =
        measure(cancelled, [&clock](CancelToken token) { return clock.sleep(60, token); });
    // Every job reaches its sleep before long_ is cancelled.
    runUntilIdle();
    long_.cancel();
    ASSERT_TRUE(DewlightTest::runUntil(
        [&] { return duration.done && instant.done && past.done && cancelled.done; }));
    EXPECT_TRUE(duration.slept);
    // 0.049 rather than 0.05 leaves room for timer rounding; the wall sleep's 0.04 is looser
    // because now() was read before its sleep began.
    EXPECT_GE(duration.took, 0.049);
    EXPECT_TRUE(instant.slept);
    EXPECT_GE(instant.took, 0.04);
    EXPECT_TRUE(past.slept);
    EXPECT_LT(past.took, 1.0);
    EXPECT_FALSE(cancelled.slept);
    // A cancelled 60 s sleep must end well before its time.
    EXPECT_LT(cancelled.took, 5.0);
}

TEST(SystemClock, TimersFireOnTheEventLoopAfterTheirTime) {
    SystemClock clock;
    const double start = clock.monotonic();
    double firedAt = -1;
    bool cancelledFired = false;
    const Timer timer = clock.after(0.05, [&] { firedAt = clock.monotonic(); });
    Timer cancelled = clock.after(0.01, [&] { cancelledFired = true; });
    cancelled.cancel();
    // Stays -1: no timer fires inside the call that arms it.
    EXPECT_LT(firedAt, 0); // never inside the call that arms it
    ASSERT_TRUE(DewlightTest::runUntil([&] { return !timer.isArmed(); }));
    EXPECT_GE(firedAt - start, 0.049);
    EXPECT_FALSE(cancelledFired);
}

// A clock's timers share one timerfd per kind of clock, armed for the earliest: each kind fires in
// deadline order, ties in the order they were armed, whatever was cancelled on the way.
TEST(SystemClock, TimersSharingATimerfdFireInOrderWhateverIsCancelled) {
    SystemClock clock;
    std::vector<std::string> durations;
    std::vector<std::string> instants;
    const auto note = [](std::vector<std::string>& log, const char* name) {
        return [&log, name] { log.emplace_back(name); };
    };
    Timer earliest = clock.after(0.01, note(durations, "cancelled earliest"));
    const Timer last = clock.after(0.09, note(durations, "last"));
    const Timer middle = clock.after(0.05, note(durations, "middle"));
    const Timer first = clock.after(0.03, note(durations, "first"));
    // The timerfd goes on to the next deadline rather than ringing for nothing or never.
    earliest.cancel();

    const double instant = clock.now() + 0.04;
    Timer victim;
    const Timer tieFirst = clock.at(instant, [&] {
        instants.emplace_back("tie first");
        // victim was armed after tieFirst at the same instant, so it is still unrun when this
        // cancels it.
        victim.cancel(); // due in the same turn, but not yet run
    });
    const Timer tieSecond = clock.at(instant, note(instants, "tie second"));
    victim = clock.at(instant, note(instants, "victim"));
    // An hour-old instant is due at once and so fires before the ties.
    const Timer past = clock.at(clock.now() - 3600, note(instants, "past"));

    EXPECT_TRUE(durations.empty() && instants.empty()); // never inside the call that arms
    // last and tieSecond are the final deadlines of each kind, so every other timer has had its
    // turn.
    ASSERT_TRUE(DewlightTest::runUntil([&] { return !last.isArmed() && !tieSecond.isArmed(); }));
    EXPECT_EQ(durations, (std::vector<std::string>{"first", "middle", "last"}));
    EXPECT_EQ(instants, (std::vector<std::string>{"past", "tie first", "tie second"}));
    EXPECT_FALSE(victim.isArmed());
}

// A callback that throws is logged; the timers due in the same turn still run, and its timer is
// over rather than armed for ever.
TEST(SystemClock, ATimerThatThrowsLeavesTheOthersDueWithItToRun) {
    SystemClock clock;
    const double instant = clock.now() + 0.02;
    bool second = false;
    // throwing is armed first at the same instant, so after runs only if the exception does not
    // stop the turn.
    const Timer throwing = clock.at(instant, [] { throw std::runtime_error("broken"); });
    const Timer after = clock.at(instant, [&] { second = true; });
    ASSERT_TRUE(DewlightTest::runUntil([&] { return second; }));
    EXPECT_FALSE(throwing.isArmed());
    EXPECT_FALSE(after.isArmed());
}

// What a fired or cancelled timer's callback holds is let go then, not when the handle goes: an
// owner held by its own timer's callback is not kept alive by it.
TEST(SystemClock, ATimerLetsGoOfItsCallbackOnceFiredOrCancelled) {
    SystemClock clock;
    for (const bool fire : {true, false}) {
        SCOPED_TRACE(fire ? "fired" : "cancelled");
        auto held = std::make_shared<int>(0);
        const std::weak_ptr<int> watch = held;
        bool ran = false;
        // held is moved into the lambda, so the capture is its only owner; watch expires only when
        // the timer lets go of the callback, while the timer handle is still in scope.
        Timer timer = clock.after(0.01, [held = std::move(held), &ran] { ran = held != nullptr; });
        if (fire)
            ASSERT_TRUE(DewlightTest::runUntil([&] { return ran; }));
        else
            timer.cancel();
        EXPECT_TRUE(watch.expired());
    }
}

TEST(SystemClock, DestroyingTheClockEndsPendingSleepsAsCancelled) {
    // An optional separates a job that never resumed from one that resumed with false.
    std::optional<bool> slept;
    Job job;
    {
        SystemClock clock;
        job = Job::spawn([&](CancelToken token) -> QCoro::Task<void> {
            slept = co_await clock.sleep(60, token);
        });
        runUntilIdle();
    }
    ASSERT_TRUE(DewlightTest::runUntil([&] { return job.isDone(); }));
    EXPECT_EQ(slept, false);
}

} // namespace
