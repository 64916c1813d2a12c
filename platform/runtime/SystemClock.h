#pragma once

#include "platform/runtime/Clock.h"

#include <memory>

namespace DewlightPlatform {

// The machine's clocks: the wall clock is CLOCK_REALTIME, the continuous one CLOCK_BOOTTIME. Sleeps
// and timers wait on two timerfds the clock keeps for its life, CLOCK_BOOTTIME for durations (it
// counts suspend time) and CLOCK_REALTIME for instants (so setting the wall clock past one ends
// its wait), each armed with an absolute expiry for its earliest deadline. A timerfd that cannot
// be made throws std::system_error from the sleep; a timer then falls back to a job that sleeps.
class SystemClock final : public Clock {
public:
    SystemClock();
    // Ends the sleeps still pending as cancelled; its timers no longer fire.
    ~SystemClock() override;
    SystemClock(const SystemClock&) = delete;
    SystemClock& operator=(const SystemClock&) = delete;
    SystemClock(SystemClock&&) = delete;
    SystemClock& operator=(SystemClock&&) = delete;

    double now() const override;
    double monotonic() const override;
    QCoro::Task<bool> sleep(double seconds, CancelToken token) override;
    QCoro::Task<bool> sleepUntil(double instant, CancelToken token) override;
    [[nodiscard]] Timer after(double seconds, std::function<void()> fire) override;
    [[nodiscard]] Timer at(double instant, std::function<void()> fire) override;

private:
    class Deadlines;
    std::unique_ptr<Deadlines> continuous_;
    std::unique_ptr<Deadlines> wall_;
};

} // namespace DewlightPlatform
