#include "platform/runtime/SystemClock.h"

#include "platform/runtime/Log.h"
#include "platform/runtime/OwnedDescriptor.h"
#include "platform/runtime/Wakeup.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <map>
#include <optional>
#include <sys/timerfd.h>
#include <system_error>
#include <unistd.h>
#include <utility>
#include <vector>

namespace DewlightPlatform {

namespace {

// About a century: far enough for any sleep the application asks for, and well inside the
// kernel's range of timer values.
constexpr double longestSleep = 3.2e9;
constexpr double latestInstantSince1970 = 8.0e9;
constexpr std::int64_t nanosPerSecond = 1000000000;

std::int64_t readNanos(clockid_t clock) {
    timespec value{};
    ::clock_gettime(clock, &value);
    return static_cast<std::int64_t>(value.tv_sec) * nanosPerSecond + value.tv_nsec;
}

// Whole seconds and their fraction apart, so that a reading since 1970 keeps its nanoseconds; the
// fraction rounds up, so that the clock read once it is reached is never short of it.
std::int64_t toNanos(double seconds) {
    const double whole = std::floor(seconds);
    return static_cast<std::int64_t>(whole) * nanosPerSecond +
           static_cast<std::int64_t>(std::ceil((seconds - whole) * 1e9));
}

std::int64_t durationNanos(double seconds) {
    return toNanos(seconds > 0 ? std::min(seconds, longestSleep) : 0.0);
}

std::int64_t instantNanos(double instant) {
    double since1970 = instant + secondsFrom1970To2001;
    if (!(since1970 > 0)) {
        since1970 = 1e-9; // long past: expires at once
    }
    return toNanos(std::min(since1970, latestInstantSince1970));
}

} // namespace

// What waits on one kernel clock: one timerfd, armed with an absolute expiry for the earliest
// deadline and set again only when that changes, and one notifier for the clock's life. An
// animation frame's timer then costs one timerfd_settime, where a timerfd of its own cost five
// calls, a notifier made and dropped, and the event loop's wake-ups for both; and it fires
// straight from the notifier, with no posted hop before or after.
class SystemClock::Deadlines {
public:
    explicit Deadlines(clockid_t clock) : clock_(clock) {}

    ~Deadlines() {
        // The clock goes first: its timers never fire, its sleeps end as cancelled.
        auto entries = std::move(entries_);
        entries_.clear();
        for (auto& [key, entry] : entries) {
            entry->state = Entry::State::ended;
            if (entry->onClockGone) {
                entry->onClockGone();
            }
        }
    }

    Deadlines(const Deadlines&) = delete;
    Deadlines& operator=(const Deadlines&) = delete;
    Deadlines(Deadlines&&) = delete;
    Deadlines& operator=(Deadlines&&) = delete;

    struct Entry final : Timer::Slot {
        enum class State { waiting, due, ended };

        Entry(Deadlines& owner, std::function<void()> onDue, std::function<void()> onClockGone)
            : owner(&owner), onDue(std::move(onDue)), onClockGone(std::move(onClockGone)) {}

        void cancel() override {
            if (state == State::waiting) {
                owner->remove(*this);
            }
            state = State::ended;
            onDue = {};
            onClockGone = {};
        }
        bool isArmed() const override { return state != State::ended; }

        Deadlines* owner;
        std::pair<std::int64_t, std::uint64_t> key{}; // the deadline, then the order of arming
        State state = State::waiting;
        std::function<void()> onDue;
        std::function<void()> onClockGone;
    };

    // Whether the timerfd is there, made on first use.
    bool open() {
        if (!timer_.isOpen()) {
            timer_ = OwnedDescriptor(::timerfd_create(clock_, TFD_NONBLOCK | TFD_CLOEXEC));
            timer_.watch([this] { onReadable(); });
        }
        return timer_.isOpen();
    }

    std::int64_t now() const { return readNanos(clock_); }

    // `onDue` runs on a turn of the event loop once the clock reads `deadline` (nanoseconds of
    // the clock, absolute); deadlines already reached too, never inside this call. Needs open().
    std::shared_ptr<Entry> add(std::int64_t deadline, std::function<void()> onDue,
                               std::function<void()> onClockGone = {}) {
        auto entry = std::make_shared<Entry>(*this, std::move(onDue), std::move(onClockGone));
        entry->key = {deadline, nextOrder_++};
        entries_.emplace(entry->key, entry);
        settle();
        return entry;
    }

    // Waits until the clock reads `deadline`, or until `token` is cancelled or the clock goes.
    // Needs open().
    QCoro::Task<bool> wait(std::int64_t deadline, CancelToken token) {
        if (token.isCancelled()) {
            co_return false;
        }
        Wakeup wakeup;
        const auto entry = add(
            deadline, [wakeup] { wakeup.fire(true); }, [wakeup] { wakeup.fire(false); });
        const auto subscription = token.onCancel([wakeup] { wakeup.fire(false); });
        const bool slept = co_await wakeup;
        // Touches nothing of a clock that went.
        entry->cancel();
        co_return slept;
    }

private:
    void remove(Entry& entry) {
        entries_.erase(entry.key);
        settle();
    }

    // Arms the timerfd for the earliest deadline unless it already is; the event loop's turn that
    // runs the due entries settles once at its end.
    void settle() {
        if (dispatching_) {
            return;
        }
        std::optional<std::int64_t> earliest;
        if (!entries_.empty()) {
            earliest = entries_.begin()->first.first;
        }
        if (earliest == armed_ && !expired_) {
            return;
        }
        itimerspec setting{};
        if (earliest) {
            // An all-zero expiry would disarm the timer.
            const std::int64_t expiry = std::max<std::int64_t>(*earliest, 1);
            setting.it_value.tv_sec = static_cast<time_t>(expiry / nanosPerSecond);
            setting.it_value.tv_nsec = static_cast<long>(expiry % nanosPerSecond);
        }
        // Setting the timer also drops an expiry not yet read, so a replaced arming never wakes
        // the loop, and an expiry handled needs no read of its own.
        if (::timerfd_settime(timer_.get(), TFD_TIMER_ABSTIME, &setting, nullptr) != 0) {
            qCCritical(systemLog, "a timer could not be set: %s", std::strerror(errno));
            std::uint64_t expirations = 0;
            (void)::read(timer_.get(), &expirations, sizeof expirations);
            armed_.reset();
        } else {
            armed_ = earliest;
        }
        expired_ = false;
    }

    void onReadable() {
        // The expiry is not read: the settling at the end sets the timer, which drops it. Until
        // then the timer counts as disarmed, as a one-shot that expired is.
        armed_.reset();
        expired_ = true;
        const std::int64_t reached = now();
        // Only what is due now runs in this turn, earliest first and ties in the order they were
        // armed; what the callbacks arm, even for now, waits for a later turn.
        std::vector<std::shared_ptr<Entry>> due;
        while (!entries_.empty() && entries_.begin()->first.first <= reached) {
            auto entry = std::move(entries_.begin()->second);
            entries_.erase(entries_.begin());
            entry->state = Entry::State::due;
            due.push_back(std::move(entry));
        }
        struct Settle {
            Deadlines& deadlines;
            ~Settle() {
                deadlines.dispatching_ = false;
                deadlines.settle();
            }
        } settleAtEnd{*this};
        dispatching_ = true;
        for (auto& entry : due) {
            // An earlier callback may have cancelled it.
            if (entry->state != Entry::State::due) {
                continue;
            }
            entry->state = Entry::State::ended;
            // What the callback holds goes with it, not with the handle its owner keeps.
            const std::function<void()> fire = std::exchange(entry->onDue, {});
            entry->onClockGone = {};
            // A callback that throws is logged, as a job's failure is: the timers due after it
            // still run, and the event loop goes on.
            try {
                fire();
            } catch (const std::exception& error) {
                qCWarning(systemLog, "timer failed: %s", error.what());
            } catch (...) {
                qCWarning(systemLog, "timer failed with an unknown exception");
            }
        }
    }

    clockid_t clock_;
    OwnedDescriptor timer_;
    std::map<std::pair<std::int64_t, std::uint64_t>, std::shared_ptr<Entry>> entries_;
    std::uint64_t nextOrder_ = 0;
    // The expiry the timerfd holds, none when it is disarmed.
    std::optional<std::int64_t> armed_;
    // The timerfd became readable and was not set since.
    bool expired_ = false;
    bool dispatching_ = false;
};

SystemClock::SystemClock()
    : continuous_(std::make_unique<Deadlines>(CLOCK_BOOTTIME)),
      wall_(std::make_unique<Deadlines>(CLOCK_REALTIME)) {}

SystemClock::~SystemClock() = default;

double SystemClock::now() const {
    timespec value{};
    ::clock_gettime(CLOCK_REALTIME, &value);
    return static_cast<double>(value.tv_sec) - secondsFrom1970To2001 +
           static_cast<double>(value.tv_nsec) / 1e9;
}

double SystemClock::monotonic() const {
    timespec value{};
    ::clock_gettime(CLOCK_BOOTTIME, &value);
    return static_cast<double>(value.tv_sec) + static_cast<double>(value.tv_nsec) / 1e9;
}

QCoro::Task<bool> SystemClock::sleep(double seconds, CancelToken token) {
    if (!continuous_->open()) {
        throw std::system_error(errno, std::generic_category(), "timerfd_create");
    }
    QCoro::Task<bool> wait =
        continuous_->wait(continuous_->now() + durationNanos(seconds), std::move(token));
    const bool slept = co_await wait;
    co_return slept;
}

QCoro::Task<bool> SystemClock::sleepUntil(double instant, CancelToken token) {
    if (!wall_->open()) {
        throw std::system_error(errno, std::generic_category(), "timerfd_create");
    }
    QCoro::Task<bool> wait = wall_->wait(instantNanos(instant), std::move(token));
    const bool slept = co_await wait;
    co_return slept;
}

Timer SystemClock::after(double seconds, std::function<void()> fire) {
    if (!continuous_->open()) {
        return Clock::after(seconds, std::move(fire)); // its sleep reports why
    }
    return timerOf(continuous_->add(continuous_->now() + durationNanos(seconds), std::move(fire)));
}

Timer SystemClock::at(double instant, std::function<void()> fire) {
    if (!wall_->open()) {
        return Clock::at(instant, std::move(fire));
    }
    return timerOf(wall_->add(instantNanos(instant), std::move(fire)));
}

} // namespace DewlightPlatform
