#pragma once

#include "platform/runtime/Clock.h"
#include "platform/runtime/Wakeup.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace DewlightPlatform {

// A clock for tests. Time moves only when the test moves it. It keeps two timelines, as the
// machine does: the wall clock, which can also be set (a clock change), and the continuous clock
// that sleeps and timers count on, which only advance() moves. Timers fire within advance() and
// setNow(), as their sleeps end.
//
// Both timelines count whole microseconds, and every duration and instant it is given is rounded
// to one: finer than any timer the application arms, and far coarser than the rounding of the
// seconds a test adds up, so an advance that reaches a deadline meets it exactly however the
// time before it was cut up (0.1 + 0.2 then 0.5 reaches a sleep of 0.8 begun at 0).
class FakeClock final : public Clock {
public:
    explicit FakeClock(double wallStart = 0.0);
    // Ends every sleep still pending as cancelled, so no coroutine is left suspended.
    ~FakeClock() override;

    // The wall clock as last set, plus what advance() added since.
    double now() const override;
    double monotonic() const override;

    QCoro::Task<bool> sleep(double seconds, CancelToken token) override;
    QCoro::Task<bool> sleepUntil(double instant, CancelToken token) override;

    // Moves both timelines forward by `seconds`, stopping at each sleep's deadline in deadline
    // order (ties in the order the sleeps began): there it wakes the sleep and runs the event
    // loop until idle, so woken code sees the time it asked for and sleeps it starts in turn are
    // woken within the same advance. Runs the loop until idle at the end.
    void advance(double seconds);

    // Sets the wall clock (forwards or backwards) without moving the continuous clock; wakes the
    // wall-clock sleeps it passed, then runs the event loop until idle.
    void setNow(double wall);

    // Sleeps started and neither woken nor cancelled.
    std::size_t pendingSleeps() const;
    // The instants at which sleeps were woken so far: how often a process would have woken
    // (sleeps due together wake it once).
    std::size_t wakes() const { return wakes_; }

private:
    struct Sleeper {
        bool onWallClock = false;
        std::int64_t deadline = 0; // microseconds of the continuous clock, for a duration
        double instant = 0;        // the wall-clock instant, for sleepUntil
        Wakeup wakeup;
    };
    void dropEnded();
    // Microseconds until the sleeper is due; zero or less when it is.
    std::int64_t remainingFor(const Sleeper& sleeper) const;
    Wakeup enqueue(const Sleeper& sleeper);

    // The wall clock is the instant it was last set to plus the microseconds advanced since, so
    // that now() reads what a test adds up itself (start + seconds) rather than a sum of steps.
    double wallBase_;
    std::int64_t wallElapsed_ = 0;
    std::int64_t uptime_ = 0;
    std::vector<Sleeper> sleepers_;
    std::size_t wakes_ = 0;
};

} // namespace DewlightPlatform
