/*
 * Tests a reconciler pass. The pass lists the centre's pending requests, removes those of ours the
 * plan no longer keeps, posts each planned reminder in order and lists again to confirm what
 * stayed. The fixture wraps each pass in a Pass whose shared outcome a small coroutine fills. That
 * lets a test hold the fake centre's listing or add calls, change the revision or the currency
 * flag meanwhile, and then check both the result and the calls the centre logged. A pass that is
 * superseded, fails its guard or loses its reconciler ends with no confirmed plan.
 */
#include "reminders/ReminderReconciler.h"

#include "ServiceFixture.h"
#include "platform/runtime/EventLoop.h"
#include "tests/reminders/ReminderTasks.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace DewlightReminders {
namespace {

using namespace DewlightRemindersTesting;
using DewlightPlatform::LocalNotificationCenter;
using DewlightPlatform::runUntilIdle;
using Gated = LocalNotificationCenter::Gated;

// Every plan here carries the instant a week after mondayMidnight (7 × 86400 seconds) and false as
// its last field; only the items vary.
ReminderPlan planOf(std::vector<PlannedReminder> items) {
    return ReminderPlan{std::move(items), mondayMidnight + 7 * 86400, false};
}

// Items follow the indices' order, which is the order the reconciler posts them in, as the add
// entries of the logs show.
ReminderPlan planOfIndices(std::initializer_list<int> indices) {
    std::vector<PlannedReminder> items;
    for (int index : indices)
        items.push_back(plannedAt(index));
    return planOf(std::move(items));
}

// Identifiers in the centre's own order, so a test checks both which requests are left and in what
// order.
std::vector<std::string> pendingIdentifiers(const LocalNotificationCenter& center) {
    std::vector<std::string> identifiers;
    for (const auto& request : center.pending())
        identifiers.push_back(request.identifier);
    return identifiers;
}

// The reminder identity of payloadAt(index), the identifier the centre logs with each add and
// removal.
std::string id(int index) {
    return payloadAt(index).reminder().rawValue();
}

struct ReconcilerFixture : ServiceFixture {
    ReminderReconciler reconciler{service};
    // Read by the guard at each check, so a test can make the data stale in the middle of a pass.
    bool dataCurrent = true;

    // Drops whatever building the service logged, so a test's log starts with its own calls.
    ReconcilerFixture() { center->clearLog(); }

    // The lambda reads dataCurrent when called, not when made, so flipping the flag after start
    // still reaches a running pass.
    ReminderReconciler::CurrencyGuard guard() {
        return [this] { return dataCurrent; };
    }

    // Runs a whole pass that nothing holds up.
    std::optional<ConfirmedPlan> run(ReminderPlan plan) {
        // If a call is still held when the loop goes idle, the expectation below fails and
        // result() gives nullopt, the same value a superseded pass gives.
        Pass pass = start(std::move(plan));
        runUntilIdle();
        EXPECT_TRUE(pass.ended());
        return pass.result();
    }

    struct Pass {
        // Outer optional empty means the pass is still running; inner nullopt means it ended with
        // no confirmed plan. Shared so keep can write it after start has returned its Pass by
        // value.
        std::shared_ptr<std::optional<std::optional<ConfirmedPlan>>> outcome =
            std::make_shared<std::optional<std::optional<ConfirmedPlan>>>();
        QCoro::Task<void> task;
        bool ended() const { return outcome->has_value(); }
        // Gives nullopt while the pass still runs too, so tests that hold calls check ended()
        // first.
        std::optional<ConfirmedPlan> result() const { return outcome->value_or(std::nullopt); }
    };

    // Takes the shared outcome by value so the coroutine frame keeps it alive; it is written only
    // once the reconcile task finishes.
    static QCoro::Task<void>
    keep(QCoro::Task<std::optional<ConfirmedPlan>> task,
         std::shared_ptr<std::optional<std::optional<ConfirmedPlan>>> out) {
        std::optional<ConfirmedPlan> result = co_await task;
        *out = result;
    }

    Pass start(ReminderPlan plan) {
        Pass pass;
        // Each reconcile call is a new pass: after two starts the revision is 2, and the earlier
        // pass ends with no plan.
        pass.task = keep(reconciler.reconcile(std::move(plan), guard()), pass.outcome);
        return pass;
    }

    // Puts requests into the centre through the service itself, one at a time with the loop run to
    // idle, so they read back as ours. A failed ASSERT returns from seed before the log is
    // cleared.
    void seed(std::initializer_list<PlannedReminder> reminders) {
        for (const auto& reminder : reminders) {
            bool done = false;
            QCoro::Task<void> posting = track(service->post(reminder), done);
            runUntilIdle();
            ASSERT_TRUE(done);
        }
        // Seeding's own adds stay out of the log the test checks.
        center->clearLog();
    }
};

TEST(ReminderReconciler, PostsEveryPlannedReminderInOrderAndConfirmsThem) {
    ReconcilerFixture f;
    const auto result = f.run(planOfIndices({0, 1, 2}));
    // The next date is the earliest accepted reminder's, here index 0; 3 are confirmed; false
    // because nothing was refused or went missing.
    EXPECT_EQ(result, (ConfirmedPlan{payloadAt(0).scheduledAt(), 3, false}));
    // An empty removePending is still sent when nothing needs removing.
    EXPECT_EQ(f.center->log(),
              (std::vector<std::string>{"pendingRequests", "removePending", "add " + id(0),
                                        "add " + id(1), "add " + id(2), "pendingRequests"}));
    EXPECT_EQ(f.reconciler.revision(), 1u);
}

TEST(ReminderReconciler, RemovesWhatIsNoLongerPlannedAndPostsThePlannedAgain) {
    ReconcilerFixture f;
    // Index 1 is seeded and planned again: it is not removed but posted a second time, while 5 and
    // 7 go in one removal.
    f.seed({plannedAt(5), plannedAt(1), plannedAt(7)});
    const auto result = f.run(planOfIndices({1, 2}));
    EXPECT_EQ(result, (ConfirmedPlan{payloadAt(1).scheduledAt(), 2, false}));
    EXPECT_EQ(f.center->log(),
              (std::vector<std::string>{"pendingRequests", "removePending " + id(5) + " " + id(7),
                                        "add " + id(1), "add " + id(2), "pendingRequests"}));
    EXPECT_EQ(pendingIdentifiers(*f.center), (std::vector<std::string>{id(1), id(2)}));
}

TEST(ReminderReconciler, AnEmptyPlanRemovesAllOfOursButNotUnreadableRequests) {
    ReconcilerFixture f;
    f.seed({plannedAt(0), plannedAt(1)});
    // It has the payload key but a value that is no readable payload, so the reconciler leaves it
    // alone.
    DewlightPlatform::NotificationRequest unreadable;
    unreadable.identifier = "unreadable";
    unreadable.userInfo.emplace("roziv.payload", std::string("not data"));
    bool added = false;
    QCoro::Task<void> adding = track(f.center->add(unreadable), added);
    runUntilIdle();
    f.center->clearLog();

    const auto result = f.run(planOf({}));
    // With nothing accepted there is no next date and the count is 0.
    EXPECT_EQ(result, (ConfirmedPlan{std::nullopt, 0, false}));
    EXPECT_EQ(f.center->log(),
              (std::vector<std::string>{"pendingRequests", "removePending " + id(0) + " " + id(1),
                                        "pendingRequests"}));
    EXPECT_EQ(pendingIdentifiers(*f.center), (std::vector<std::string>{"unreadable"}));
}

TEST(ReminderReconciler, OneFailedPostDoesNotStopThePass) {
    ReconcilerFixture f;
    std::vector<PlannedReminder> items;
    items.reserve(40);
    for (int i = 0; i < 40; ++i)
        items.push_back(plannedAt(i));
    // Only the add of index 1 is refused; the 38 after it are still posted.
    f.center->failAddsOf(id(1));
    const auto result = f.run(planOf(items));
    EXPECT_EQ(f.center->pending().size(), 39u);
    // Index 0 is still the earliest accepted, 39 of 40 are confirmed, and the refusal sets the
    // last field to true.
    EXPECT_EQ(result, (ConfirmedPlan{payloadAt(0).scheduledAt(), 39, true}));
}

TEST(ReminderReconciler, TheNextDateIsTheEarliestAccepted) {
    struct Case {
        int refused;
        int expectedNext;
    };
    // Refusing index 0 moves the next date to index 1; refusing 1 or 2 leaves it at index 0. Each
    // case builds a fresh fixture, so no refusal carries over.
    for (const auto c : {Case{0, 1}, Case{1, 0}, Case{2, 0}}) {
        ReconcilerFixture f;
        f.center->failAddsOf(id(c.refused));
        const auto result = f.run(planOfIndices({0, 1, 2}));
        EXPECT_EQ(result, (ConfirmedPlan{payloadAt(c.expectedNext).scheduledAt(), 2, true}))
            << c.refused;
    }
}

TEST(ReminderReconciler, OnlyTheWholePayloadCountsAsAccepted) {
    // Pending: the same identity from the generation before an erase. Its replacement is refused,
    // so the old request stays, and must not pass for the new plan's reminder.
    ReconcilerFixture f;
    f.seed({plannedAt(0, ReminderPhrase::timeForRoziv, false, 0)});
    f.center->failAddsOf(id(0));
    const auto result = f.run(planOf({plannedAt(0, ReminderPhrase::timeForRoziv, false, 1)}));
    // The old request has the same identifier but a different payload, so it counts for nothing:
    // no next date, 0 confirmed, failed.
    EXPECT_EQ(result, (ConfirmedPlan{std::nullopt, 0, true}));
}

TEST(ReminderReconciler, AReminderMissingAfterPostingMarksThePlanFailed) {
    // The centre accepted every post, but one reminder fired (was delivered) before the check.
    ReconcilerFixture f;
    // The first listing is held before the pass starts and released at once, so the next hold
    // catches only the final listing.
    f.center->hold(Gated::pendingRequests);
    auto second = f.start(planOfIndices({0, 1}));
    f.center->release(Gated::pendingRequests);
    // Hold the final listing, and deliver one reminder while it waits.
    f.center->hold(Gated::pendingRequests);
    runUntilIdle();
    ASSERT_EQ(f.center->heldCalls(Gated::pendingRequests), 1u);
    // Delivering index 0 takes it out of the pending requests that the held final listing will
    // return.
    ASSERT_TRUE(f.center->deliver(id(0)));
    f.center->release(Gated::pendingRequests);
    runUntilIdle();
    ASSERT_TRUE(second.ended());
    // Only index 1 is confirmed, so it gives the next date, and the pass counts as failed though
    // every post was accepted.
    EXPECT_EQ(second.result(), (ConfirmedPlan{payloadAt(1).scheduledAt(), 1, true}));
}

// The currency guard is consulted after the first listing, before every post and after the
// final listing; when it fails the pass makes no further call.
TEST(ReminderReconciler, AFailingGuardEndsThePassWithoutFurtherCalls) {
    struct Case {
        int failingCheck; // 1-based: which evaluation of the guard fails
        std::vector<std::string> calls;
    };
    // With a plan of two and one seeded request to remove, the guard is checked four times; each
    // case lists the calls made up to the failing check.
    const std::vector<Case> cases = {
        {1, {"pendingRequests"}},
        {2, {"pendingRequests", "removePending " + id(9)}},
        {3, {"pendingRequests", "removePending " + id(9), "add " + id(0)}},
        {4,
         {"pendingRequests", "removePending " + id(9), "add " + id(0), "add " + id(1),
          "pendingRequests"}},
    };
    for (const auto& c : cases) {
        ReconcilerFixture f;
        f.seed({plannedAt(9)});
        int checks = 0;
        std::optional<std::optional<ConfirmedPlan>> outcome;
        // The guard counts its calls and fails only at the chosen one; checks equals failingCheck
        // afterwards, so no check follows the failure.
        QCoro::Task<void> running =
            capture(f.reconciler.reconcile(planOfIndices({0, 1}),
                                           [&] { return ++checks != c.failingCheck; }),
                    outcome);
        runUntilIdle();
        ASSERT_TRUE(outcome.has_value()) << c.failingCheck;
        // Even when only the last check fails, after every call was made, the pass returns no
        // plan.
        EXPECT_EQ(*outcome, std::nullopt) << c.failingCheck;
        EXPECT_EQ(f.center->log(), c.calls) << c.failingCheck;
        EXPECT_EQ(checks, c.failingCheck);
    }
}

// The two ways a running pass is superseded: a newer revision on the reconciler, or the guard
// reporting stale data.
enum class Supersede { newerRevision, dataChanged };

class ReminderReconcilerSuperseded : public ::testing::TestWithParam<Supersede> {};

TEST_P(ReminderReconcilerSuperseded, WhileASecondPostIsHeldLeavesNothingBehind) {
    ReconcilerFixture f;
    f.center->hold(Gated::add);
    auto first = f.start(planOfIndices({0, 1, 2}));
    // The pass has reached its first add, already held, before the loop is run.
    ASSERT_EQ(f.center->heldCalls(Gated::add), 1u);
    // Let the first add through, and hold the second.
    f.center->release(Gated::add);
    f.center->hold(Gated::add);
    runUntilIdle();
    ASSERT_EQ(f.center->heldCalls(Gated::add), 1u);
    // The held second add is already in the log; the third must never appear.
    ASSERT_EQ(f.center->log().back(), "add " + id(1));

    if (GetParam() == Supersede::newerRevision)
        f.reconciler.raiseRevision();
    else
        f.dataCurrent = false;
    f.center->release(Gated::add);
    runUntilIdle();
    ASSERT_TRUE(first.ended());
    EXPECT_EQ(first.result(), std::nullopt);
    // Nothing was posted after the held call, and nothing read back.
    EXPECT_EQ(f.center->log().back(), "add " + id(1));

    f.dataCurrent = true;
    // A fresh pass removes indices 0 and 1 left by the superseded one, so only 4 and 5 stay
    // pending.
    const auto next = f.run(planOfIndices({4, 5}));
    EXPECT_EQ(next, (ConfirmedPlan{payloadAt(4).scheduledAt(), 2, false}));
    EXPECT_EQ(pendingIdentifiers(*f.center), (std::vector<std::string>{id(4), id(5)}));
}

INSTANTIATE_TEST_SUITE_P(Ways, ReminderReconcilerSuperseded,
                         ::testing::Values(Supersede::newerRevision, Supersede::dataChanged));

TEST(ReminderReconciler, OfTwoPassesBackToBackOnlyTheSecondReturns) {
    ReconcilerFixture f;
    f.center->hold(Gated::pendingRequests);
    // The first listing of each pass is held, so neither pass has posted when the second starts.
    auto first = f.start(planOfIndices({0}));
    auto second = f.start(planOfIndices({1}));
    EXPECT_EQ(f.reconciler.revision(), 2u);
    f.center->release(Gated::pendingRequests);
    runUntilIdle();
    ASSERT_TRUE(first.ended());
    ASSERT_TRUE(second.ended());
    EXPECT_EQ(first.result(), std::nullopt);
    EXPECT_EQ(second.result(), (ConfirmedPlan{payloadAt(1).scheduledAt(), 1, false}));
    EXPECT_EQ(pendingIdentifiers(*f.center), (std::vector<std::string>{id(1)}));
}

TEST(ReminderReconciler, APassWhoseReconcilerIsGoneEndsAsSuperseded) {
    ReconcilerFixture f;
    // A second reconciler over the same service, so it can be destroyed while its pass waits on
    // the held listing.
    auto reconciler = std::make_unique<ReminderReconciler>(f.service);
    f.center->hold(Gated::pendingRequests);
    std::optional<std::optional<ConfirmedPlan>> outcome;
    QCoro::Task<void> running =
        capture(reconciler->reconcile(planOfIndices({0}), [] { return true; }), outcome);
    reconciler.reset();
    f.center->release(Gated::pendingRequests);
    runUntilIdle();
    ASSERT_TRUE(outcome.has_value());
    // Its pass ends with no plan and posts nothing: the centre holds no requests.
    EXPECT_EQ(*outcome, std::nullopt);
    EXPECT_TRUE(f.center->pending().empty());
}

} // namespace
} // namespace DewlightReminders
