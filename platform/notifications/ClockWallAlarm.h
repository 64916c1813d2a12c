#pragma once

#include "platform/notifications/WallAlarm.h"
#include "platform/runtime/Clock.h"

namespace DewlightPlatform {

// A wall-clock alarm over a Clock's timer: with a FakeClock, tests move the wall clock and the
// alarm follows. The alarm keeps only the timer's handle, never a suspended coroutine of its
// own: an alarm still armed when it and its clock go at exit leaves nothing behind.
class ClockWallAlarm final : public WallAlarm {
public:
    explicit ClockWallAlarm(Clock& clock) : clock_(clock) {}
    ClockWallAlarm(const ClockWallAlarm&) = delete;
    ClockWallAlarm& operator=(const ClockWallAlarm&) = delete;

    void setHandler(std::function<void()> onRing) override { onRing_ = std::move(onRing); }
    void arm(double instant) override;
    void disarm() override { timer_.cancel(); }

private:
    Clock& clock_;
    std::function<void()> onRing_;
    // Last, so that it goes first: a timer dropped with the alarm never calls into it.
    Timer timer_;
};

} // namespace DewlightPlatform
