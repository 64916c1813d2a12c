#include "platform/runtime/Clock.h"

#include <utility>

namespace DewlightPlatform {

namespace {

// A timer kept as a job that sleeps and then fires.
class JobSlot final : public Timer::Slot {
public:
    explicit JobSlot(Job job) : job_(std::move(job)) {}
    void cancel() override { job_.cancel(); }
    bool isArmed() const override { return !job_.isDone() && !job_.isCancelled(); }

private:
    Job job_;
};

} // namespace

Timer& Timer::operator=(Timer&& other) noexcept {
    if (this != &other) {
        cancel();
        slot_ = std::move(other.slot_);
    }
    return *this;
}

Timer::~Timer() {
    cancel();
}

void Timer::cancel() {
    if (slot_) {
        slot_->cancel();
    }
}

bool Timer::isArmed() const {
    return slot_ && slot_->isArmed();
}

Timer Clock::after(double seconds, std::function<void()> fire) {
    // The job starts on the next turn: the time until then is taken off, so that turn does not
    // delay it (as a difference, so a clock that did not move sleeps exactly `seconds`).
    const double armed = monotonic();
    return timerOf(std::make_shared<JobSlot>(Job::spawn(
        [this, armed, seconds, fire = std::move(fire)](CancelToken token) -> QCoro::Task<void> {
            const bool due = co_await sleep(seconds - (monotonic() - armed), token);
            if (due && !token.isCancelled()) {
                fire();
            }
        })));
}

Timer Clock::at(double instant, std::function<void()> fire) {
    return timerOf(std::make_shared<JobSlot>(
        Job::spawn([this, instant, fire = std::move(fire)](CancelToken token) -> QCoro::Task<void> {
            const bool due = co_await sleepUntil(instant, token);
            if (due && !token.isCancelled()) {
                fire();
            }
        })));
}

} // namespace DewlightPlatform
