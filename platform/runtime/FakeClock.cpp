#include "platform/runtime/FakeClock.h"

#include "platform/runtime/EventLoop.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace DewlightPlatform {

namespace {

// Beyond any sleep a test asks for (some 290,000 years), and far enough inside the range of the
// counters that adding one to the clock's reading cannot overflow.
constexpr std::int64_t never = std::int64_t{1} << 53;

// Seconds as whole microseconds, to the nearest; not a number counts as none.
std::int64_t micros(double seconds) {
    const double scaled = std::round(seconds * 1e6);
    if (std::isnan(scaled)) {
        return 0;
    }
    return static_cast<std::int64_t>(
        std::clamp(scaled, -static_cast<double>(never), static_cast<double>(never)));
}

QCoro::Task<bool> waitFor(Wakeup wakeup, CancelToken token) {
    const auto subscription = token.onCancel([wakeup] { wakeup.fire(false); });
    const bool slept = co_await wakeup;
    co_return slept;
}

} // namespace

FakeClock::FakeClock(double wallStart) : wallBase_(wallStart) {}

FakeClock::~FakeClock() {
    for (auto& sleeper : sleepers_) {
        sleeper.wakeup.fire(false);
    }
}

double FakeClock::now() const {
    return wallBase_ + static_cast<double>(wallElapsed_) / 1e6;
}

double FakeClock::monotonic() const {
    return static_cast<double>(uptime_) / 1e6;
}

Wakeup FakeClock::enqueue(const Sleeper& sleeper) {
    if (remainingFor(sleeper) <= 0) {
        sleeper.wakeup.fire(true);
    } else {
        sleepers_.push_back(sleeper);
    }
    return sleeper.wakeup;
}

QCoro::Task<bool> FakeClock::sleep(double seconds, CancelToken token) {
    if (token.isCancelled()) {
        co_return false;
    }
    const std::int64_t duration = std::max<std::int64_t>(0, micros(seconds));
    const Wakeup wakeup = enqueue(Sleeper{false, uptime_ + duration, 0.0, Wakeup()});
    QCoro::Task<bool> wait = waitFor(wakeup, std::move(token));
    const bool slept = co_await wait;
    co_return slept;
}

QCoro::Task<bool> FakeClock::sleepUntil(double instant, CancelToken token) {
    if (token.isCancelled()) {
        co_return false;
    }
    const Wakeup wakeup = enqueue(Sleeper{true, 0, instant, Wakeup()});
    QCoro::Task<bool> wait = waitFor(wakeup, std::move(token));
    const bool slept = co_await wait;
    co_return slept;
}

void FakeClock::dropEnded() {
    std::erase_if(sleepers_, [](const Sleeper& sleeper) { return sleeper.wakeup.hasFired(); });
}

std::int64_t FakeClock::remainingFor(const Sleeper& sleeper) const {
    if (!sleeper.onWallClock) {
        return sleeper.deadline - uptime_;
    }
    // Measured from the instant last set, so both sides of the difference are what the test
    // wrote; an instant that is not a number is never reached.
    if (std::isnan(sleeper.instant)) {
        return never;
    }
    return micros(sleeper.instant - wallBase_) - wallElapsed_;
}

void FakeClock::advance(double seconds) {
    std::int64_t left = std::max<std::int64_t>(0, micros(seconds));
    runUntilIdle();
    for (;;) {
        dropEnded();
        std::int64_t step = left;
        bool found = false;
        for (const auto& sleeper : sleepers_) {
            const std::int64_t remaining = std::max<std::int64_t>(0, remainingFor(sleeper));
            if (remaining <= step) {
                step = remaining;
                found = true;
            }
        }
        if (!found) {
            break;
        }
        // Every sleeper due at this step, in the order the sleeps began (the vector's order).
        std::vector<Wakeup> due;
        for (const auto& sleeper : sleepers_) {
            if (std::max<std::int64_t>(0, remainingFor(sleeper)) == step) {
                due.push_back(sleeper.wakeup);
            }
        }
        wallElapsed_ += step;
        uptime_ += step;
        left -= step;
        ++wakes_;
        for (auto& wakeup : due) {
            wakeup.fire(true);
        }
        dropEnded();
        runUntilIdle();
    }
    wallElapsed_ += left;
    uptime_ += left;
    runUntilIdle();
}

void FakeClock::setNow(double wall) {
    wallBase_ = wall;
    wallElapsed_ = 0;
    dropEnded();
    std::vector<std::pair<std::int64_t, Wakeup>> due;
    for (const auto& sleeper : sleepers_) {
        if (sleeper.onWallClock) {
            const std::int64_t remaining = remainingFor(sleeper);
            if (remaining <= 0) {
                due.emplace_back(remaining, sleeper.wakeup);
            }
        }
    }
    // The earliest instant first; ties in the order the sleeps began.
    std::stable_sort(due.begin(), due.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    if (!due.empty())
        ++wakes_;
    for (auto& entry : due) {
        entry.second.fire(true);
    }
    dropEnded();
    runUntilIdle();
}

std::size_t FakeClock::pendingSleeps() const {
    return static_cast<std::size_t>(std::count_if(
        sleepers_.begin(), sleepers_.end(), [](const Sleeper& s) { return !s.wakeup.hasFired(); }));
}

} // namespace DewlightPlatform
