/*
 * Checks the clock-change watcher's timerfd handling. The timer sits armed decades ahead, and a
 * read failing with ECANCELED becomes exactly one clockChanged followed by a rearm. An ordinary
 * expiry is rearmed with no event at all. The helpers make the descriptor readable with a 1 ns
 * expiry instead of setting the machine's clock. settle then runs the pending loop turns and polls
 * with a zero timeout, so a timer that is still readable fails the test.
 */
#include "platform/events/ClockChangeWatcher.h"

#include "platform/runtime/EventLoop.h"
#include "tests/support/EventLoopWait.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/timerfd.h>
#include <unistd.h>

using namespace DewlightPlatform;

namespace {

// More than 50 years of seconds (50 × 365 × 86400 = 1,576,800,000) left before expiry can only be
// the watcher's own far-ahead arming, never the 1 ns expiry set below. current starts zeroed, so a
// failed timerfd_gettime reads as not armed.
bool armedFarAhead(int descriptor) {
    itimerspec current{};
    ::timerfd_gettime(descriptor, &current);
    return current.it_value.tv_sec > 50L * 365 * 86400;
}

// Makes the descriptor readable without touching the machine's clock: a near expiry.
void expireSoon(int descriptor) {
    itimerspec soon{};
    // A zero it_value would disarm the timer, so the smallest non-zero value is used. it_interval
    // stays zero, which makes this a single expiry.
    soon.it_value.tv_nsec = 1;
    ASSERT_EQ(::timerfd_settime(descriptor, 0, &soon, nullptr), 0);
}

// Nothing more can come: the turns under way ran, and the timer, armed far ahead again, is not
// readable.
void settle(int descriptor) {
    runUntilIdle();
    pollfd ready{descriptor, POLLIN, 0};
    EXPECT_EQ(::poll(&ready, 1, 0), 0) << "the timer is still readable";
}

TEST(ClockChangeWatcher, ArmsItsTimerFarAhead) {
    ClockChangeWatcher watcher;
    ASSERT_GE(watcher.descriptor(), 0);
    EXPECT_TRUE(armedFarAhead(watcher.descriptor()));
}

TEST(ClockChangeWatcher, CancelFromAClockChangeBecomesOneEventAndRearms) {
    int injectedCancels = 1;
    // ECANCELED is what a timerfd read returns after the clock is set, when the timer was armed
    // with TFD_TIMER_CANCEL_ON_SET. Only the first read gets it; every later read goes to the real
    // descriptor.
    ClockChangeWatcher watcher([&](int descriptor, void* buffer, std::size_t size) -> ssize_t {
        if (injectedCancels > 0) {
            --injectedCancels;
            errno = ECANCELED;
            return -1;
        }
        return ::read(descriptor, buffer, size);
    });
    int events = 0;
    QObject::connect(&watcher, &ClockChangeWatcher::clockChanged, [&] { ++events; });
    expireSoon(watcher.descriptor());
    ASSERT_TRUE(DewlightTest::runUntil([&] { return events > 0; }));
    settle(watcher.descriptor());
    EXPECT_EQ(events, 1);
    EXPECT_TRUE(armedFarAhead(watcher.descriptor()));
}

TEST(ClockChangeWatcher, PlainExpiryIsNoClockChange) {
    ClockChangeWatcher watcher;
    int events = 0;
    QObject::connect(&watcher, &ClockChangeWatcher::clockChanged, [&] { ++events; });
    expireSoon(watcher.descriptor());
    ASSERT_TRUE(DewlightTest::runUntil([&] { return armedFarAhead(watcher.descriptor()); }));
    settle(watcher.descriptor());
    EXPECT_EQ(events, 0);
}

} // namespace
