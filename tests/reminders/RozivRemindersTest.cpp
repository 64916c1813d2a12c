/*
 * Tests RozivReminders, which holds four observed fields (permission, postponement, next confirmed
 * reminder and whether scheduling failed) and emits a change signal for each. The tests cover how
 * delivery holds reported by the LocalNotificationCenter override the permission and the question
 * shown to the user, and how permission requests and readings run as QCoro tasks that runUntilIdle
 * drives to completion. The last test sends a planned week through the reconciler to the centre,
 * then sends the answer back to an inbox handler. Each test builds its own fixture, so only
 * objects made from one fixture share a centre.
 */
#include "reminders/RozivReminders.h"

#include "core/ReminderPlanner.h"
#include "core/RozivSettings.h"
#include "platform/localization/Localizer.h"
#include "platform/notifications/LocalNotificationCenter.h"
#include "platform/runtime/EventLoop.h"
#include "platform/runtime/FakeClock.h"
#include "tests/reminders/ReminderTasks.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace DewlightReminders {
namespace {

using namespace DewlightRemindersTesting;
using DewlightPlatform::Calendar;
using DewlightPlatform::LocalNotificationCenter;
using DewlightPlatform::NotificationAuthorizationStatus;
using DewlightPlatform::runUntilIdle;

// Holds the centre and localizer as shared pointers, so every object that make() builds from one
// fixture talks to the same centre. StartsEmptyEveryTime relies on this when it builds a second
// object.
struct RemindersFixture {
    std::shared_ptr<LocalNotificationCenter> center = std::make_shared<LocalNotificationCenter>();
    std::shared_ptr<const DewlightPlatform::Localizer> english =
        std::make_shared<DewlightPlatform::Localizer>(DewlightPlatform::englishStrings(), "en_US");

    std::unique_ptr<RozivReminders> make() {
        // The calendar is passed as a callable that returns UTC. The hour offsets from
        // mondayMidnight used in these tests then do not depend on the host's time zone.
        return std::make_unique<RozivReminders>(center, english, [] { return Calendar::utc(); });
    }
};

// Counts the announcements of each observed field.
struct Announcements {
    int permission = 0;
    int postponement = 0;
    int confirmedNext = 0;
    int schedulingFailed = 0;

    // Each lambda captures this, so an Announcements must stay alive at the same address for as
    // long as the connected object can still emit.
    explicit Announcements(RozivReminders& reminders) {
        QObject::connect(&reminders, &RozivReminders::permissionChanged, [this] { ++permission; });
        QObject::connect(&reminders, &RozivReminders::postponementChanged,
                         [this] { ++postponement; });
        QObject::connect(&reminders, &RozivReminders::confirmedNextChanged,
                         [this] { ++confirmedNext; });
        QObject::connect(&reminders, &RozivReminders::schedulingFailedChanged,
                         [this] { ++schedulingFailed; });
    }
};

// Builds a postponement from the given time and the Monday workday, leaving the optional third
// part empty. Two calls with the same time give equal values, which the deduplication checks
// depend on.
LocalPostponement postponementAt(double now) {
    return LocalPostponement(now, WorkdayID(mondayMidnight), std::nullopt);
}

TEST(RozivReminders, StartsEmptyEveryTime) {
    RemindersFixture f;
    auto reminders = f.make();
    reminders->setPermission(NotificationPermission::authorized);
    reminders->setPostponement(postponementAt(mondayMidnight + 10 * hour));
    reminders->setConfirmedNext(mondayMidnight + 11 * hour);
    reminders->setSchedulingFailed(true);
    // The first object is destroyed before the second is made, so anything the second reads can
    // only come from storage that outlives it, such as the shared centre.
    reminders.reset();

    // Nothing is kept for the next start.
    reminders = f.make();
    EXPECT_EQ(reminders->permission(), NotificationPermission::notDetermined);
    EXPECT_EQ(reminders->postponement(), std::nullopt);
    EXPECT_EQ(reminders->confirmedNext(), std::nullopt);
    EXPECT_FALSE(reminders->schedulingFailed());
    // The reconciler starts at revision 0. The centre is shared and has seen two constructions,
    // yet it holds exactly one category, so building again does not add a second one.
    EXPECT_EQ(reminders->reconciler().revision(), 0u);
    EXPECT_EQ(f.center->categories().size(), 1u);
}

TEST(RozivReminders, AnnouncesOnlyRealChanges) {
    RemindersFixture f;
    const auto reminders = f.make();
    Announcements heard(*reminders);

    // Each setter receives the value the field already holds. The sum of all four counters being 0
    // shows that none of them announced anything.
    reminders->setConfirmedNext(std::nullopt);
    reminders->setSchedulingFailed(false);
    reminders->setPostponement(std::nullopt);
    reminders->setPermission(NotificationPermission::notDetermined);
    EXPECT_EQ(heard.confirmedNext + heard.schedulingFailed + heard.postponement + heard.permission,
              0);

    const auto postponed = postponementAt(mondayMidnight + 10 * hour);
    reminders->setPostponement(postponed);
    // The same postponement set twice announces once. A different time (10.5 h) and clearing to
    // nullopt are each real changes, which gives the counts 1, 2 and 3.
    reminders->setPostponement(postponed);
    EXPECT_EQ(heard.postponement, 1);
    reminders->setPostponement(postponementAt(mondayMidnight + 10.5 * hour));
    EXPECT_EQ(heard.postponement, 2);
    reminders->setPostponement(std::nullopt);
    EXPECT_EQ(heard.postponement, 3);

    reminders->setConfirmedNext(mondayMidnight + 11 * hour);
    reminders->setConfirmedNext(mondayMidnight + 11 * hour);
    // The value 11 h is set twice, then 12 h once: two real changes, so the count is 2.
    reminders->setConfirmedNext(mondayMidnight + 12 * hour);
    EXPECT_EQ(heard.confirmedNext, 2);

    reminders->setSchedulingFailed(true);
    reminders->setSchedulingFailed(true);
    EXPECT_EQ(heard.schedulingFailed, 1);
    EXPECT_TRUE(reminders->schedulingFailed());
}

// A reminder the centre holds back reads as a denial (no service), or as a request left
// unanswered (a service that does not answer), until it is shown, whatever the permission last
// read; never as a failed plan, which is kept apart and still shows once the reminder is shown.
TEST(RozivReminders, AHeldReminderReadsAsTheServicesCaseUntilItIsShown) {
    using DewlightPlatform::DeliveryHold;
    using Question = RozivReminders::Question;
    RemindersFixture f;
    auto reminders = f.make();
    reminders->setPermission(NotificationPermission::authorized);
    Announcements heard(*reminders);
    int serviceChanges = 0;
    QObject::connect(reminders.get(), &RozivReminders::serviceChanged, [&] { ++serviceChanges; });

    // Each row is an action followed by what must be read right after it. serviceChanges is the
    // running total of serviceChanged signals since the counter connected.
    struct Step {
        const char* what;
        std::function<void()> act;
        NotificationPermission permission;
        Question question;
        bool failed;
        int serviceChanges; // so far: each tells the model to read and plan again
    };
    const auto denied = NotificationPermission::denied;
    const auto authorized = NotificationPermission::authorized;
    // Trace of the steps. A noService hold reads as denied, with 1 service change. Setting
    // authorized under the hold still reads denied and emits nothing. Releasing the hold shows the
    // stored authorized, with 2 changes. A failed plan sets only the failure flag. A notAnswering
    // hold reads denied with the question unanswered, with 3 changes. Releasing it again reads
    // authorized and idle while the failure stays true, with 4 changes.
    const Step steps[] = {
        {"no service to show one", [&] { f.center->reportDeliveryHold(DeliveryHold::noService); },
         denied, Question::idle, false, 1},
        {"the permission read meanwhile",
         [&] { reminders->setPermission(NotificationPermission::authorized); }, denied,
         Question::idle, false, 1},
        {"shown at last", [&] { f.center->reportDeliveryHold(DeliveryHold::none); }, authorized,
         Question::idle, false, 2},
        {"a plan fails", [&] { reminders->setSchedulingFailed(true); }, authorized, Question::idle,
         true, 2},
        {"the service does not answer",
         [&] { f.center->reportDeliveryHold(DeliveryHold::notAnswering); }, denied,
         Question::unanswered, true, 3},
        {"shown at last, the plan still failed",
         [&] { f.center->reportDeliveryHold(DeliveryHold::none); }, authorized, Question::idle,
         true, 4},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        EXPECT_EQ(reminders->permission(), step.permission);
        EXPECT_EQ(reminders->question(), step.question);
        EXPECT_EQ(reminders->schedulingFailed(), step.failed);
        EXPECT_EQ(serviceChanges, step.serviceChanges);
    }
    // Four permission announcements match the visible transitions: authorized to denied, back to
    // authorized, to denied, and back again. So the setter hidden by the hold announced nothing.
    EXPECT_EQ(heard.permission, 4);
    EXPECT_EQ(heard.schedulingFailed, 1);

    // The centre outlives the state: a late report reaches nobody.
    reminders.reset();
    // The fixture still owns the centre after the reminders are gone. Reporting a hold now must
    // not reach the destroyed object, and the test passes as long as this call returns normally.
    f.center->reportDeliveryHold(DeliveryHold::noService);
}

TEST(RozivReminders, RefreshPermissionStoresWhatTheSystemAnswers) {
    RemindersFixture f;
    const auto reminders = f.make();
    Announcements heard(*reminders);
    // track sets done when the task finishes, and runUntilIdle runs the event loop until no work
    // is left. An ASSERT inside this lambda only returns from the lambda, not from the test.
    const auto refresh = [&] {
        bool done = false;
        QCoro::Task<void> refreshing = track(reminders->refreshPermission(), done);
        runUntilIdle();
        ASSERT_TRUE(done);
    };

    // The stored default already equals the system's answer, so a reading that finds no difference
    // announces nothing.
    refresh(); // the system still answers "not determined"
    EXPECT_EQ(heard.permission, 0);

    // A provisional status reads as authorized. The second reading gets the same answer, so the
    // count stays at 1.
    f.center->setAuthorizationStatus(NotificationAuthorizationStatus::provisional);
    refresh();
    EXPECT_EQ(reminders->permission(), NotificationPermission::authorized);
    refresh();
    EXPECT_EQ(heard.permission, 1);

    // A status value that the enumeration does not name reads as denied, which is the second
    // announced change.
    f.center->setAuthorizationStatus(static_cast<NotificationAuthorizationStatus>(7));
    refresh();
    EXPECT_EQ(reminders->permission(), NotificationPermission::denied);
    EXPECT_EQ(heard.permission, 2);
}

TEST(RozivReminders, AskingThenRefreshingReadsTheAnswer) {
    RemindersFixture f;
    const auto reminders = f.make();
    // The centre will refuse the next authorization request.
    f.center->setAuthorizationAnswer(false);
    bool done = false;
    // Both tasks are awaited in order, so the reading starts only after the request has finished
    // and sees the refusal.
    const auto askAndRead = [&]() -> QCoro::Task<void> {
        QCoro::Task<void> asking = reminders->requestPermission();
        co_await asking;
        QCoro::Task<void> reading = reminders->refreshPermission();
        co_await reading;
    };
    QCoro::Task<void> running = track(askAndRead(), done);
    runUntilIdle();
    ASSERT_TRUE(done);
    EXPECT_EQ(reminders->permission(), NotificationPermission::denied);
}

// A request shows that it waits while the service has not answered, and one that the service
// (there, but silent) lets time out stays visible until a request or a reading gets an answer.
TEST(RozivReminders, ARequestSaysWhileItWaitsAndWhenTheServiceLeftItUnanswered) {
    using Q = RozivReminders::Question;
    using DewlightPlatform::NotificationFailure;
    // Each case arms an optional failure for the next request and gives the question expected once
    // that request ends.
    struct Case {
        const char* what;
        std::optional<NotificationFailure> failure;
        Q after;
    };
    const Case cases[] = {
        {"answered", std::nullopt, Q::idle},
        {"no service: a refusal, said by the permission", NotificationFailure::serviceUnavailable,
         Q::idle},
        {"a silent service", NotificationFailure::serviceNotResponding, Q::unanswered},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RemindersFixture f;
        const auto reminders = f.make();
        int heard = 0;
        QObject::connect(reminders.get(), &RozivReminders::helpChanged, [&] { ++heard; });
        // The failure is armed only for the next request, so it applies to this request alone.
        if (c.failure)
            f.center->failNextAuthorizationRequest(*c.failure);
        // Gating the request keeps it in flight, so the asking state can be observed before
        // release lets it finish.
        f.center->hold(LocalNotificationCenter::Gated::requestAlertAuthorization);
        bool done = false;
        QCoro::Task<void> asking = track(reminders->requestPermission(), done);
        runUntilIdle();
        EXPECT_EQ(reminders->question(), Q::asking);
        // helpChanged fires once on entering asking and once when the request ends, even when it
        // ends back at idle.
        EXPECT_EQ(heard, 1);
        f.center->release(LocalNotificationCenter::Gated::requestAlertAuthorization);
        runUntilIdle();
        ASSERT_TRUE(done);
        EXPECT_EQ(reminders->question(), c.after);
        EXPECT_EQ(heard, 2); // asking, then how it ended
    }

    // Left unanswered, then the service answers a reading: the question is over.
    RemindersFixture f;
    const auto reminders = f.make();
    f.center->failNextAuthorizationRequest(NotificationFailure::serviceNotResponding);
    bool done = false;
    QCoro::Task<void> asking = track(reminders->requestPermission(), done);
    runUntilIdle();
    ASSERT_EQ(reminders->question(), Q::unanswered);
    f.center->setAuthorizationStatus(NotificationAuthorizationStatus::authorized);
    done = false;
    QCoro::Task<void> reading = track(reminders->refreshPermission(), done);
    runUntilIdle();
    ASSERT_TRUE(done);
    EXPECT_EQ(reminders->question(), Q::idle);
}

// The settings are offered only where the desktop has some, as found at the last reading.
TEST(RozivReminders, KnowsWhetherTheDesktopHasNotificationSettings) {
    RemindersFixture f;
    // Settings are marked unavailable before construction. With no reading made yet,
    // canOpenSettings reports what the centre said when the object was built.
    f.center->setSettingsAvailable(false);
    const auto reminders = f.make();
    EXPECT_FALSE(reminders->canOpenSettings());
    int heard = 0;
    QObject::connect(reminders.get(), &RozivReminders::helpChanged, [&] { ++heard; });
    // The centre's new answer is not seen until a reading. The first of the two readings changes
    // the help state, and the second finds nothing new, so helpChanged fires exactly once.
    f.center->setSettingsAvailable(true);
    for (int reading = 0; reading < 2; ++reading) {
        bool done = false;
        QCoro::Task<void> refreshing = track(reminders->refreshPermission(), done);
        runUntilIdle();
        ASSERT_TRUE(done);
    }
    EXPECT_TRUE(reminders->canOpenSettings());
    EXPECT_EQ(heard, 1);
}

TEST(RozivReminders, OpensTheDesktopsNotificationSettingsWhereThereAreAny) {
    RemindersFixture f;
    const auto reminders = f.make();
    // A default centre offers settings, so the first call opens them. After availability is turned
    // off, the second call does not reach the centre and the count stays at 1.
    reminders->openNotificationSettings();
    EXPECT_EQ(f.center->settingsOpened(), 1);
    f.center->setSettingsAvailable(false);
    reminders->openNotificationSettings();
    EXPECT_EQ(f.center->settingsOpened(), 1);
}

// A week's plan reaches the centre, and the answer to the first reminder comes back with a payload
// the model can act on once its moment has come.
TEST(RozivReminders, FromPlanToAnswer) {
    RemindersFixture f;
    const auto reminders = f.make();
    // The fake clock starts at 08:00 on Monday. Both the plan and the later actionability check
    // read their time from it.
    DewlightPlatform::FakeClock clock(mondayMidnight + 8 * hour);
    const RozivSettings settings(
        true,
        {Weekday::monday, Weekday::tuesday, Weekday::wednesday, Weekday::thursday, Weekday::friday},
        540, 1080, CupVolume::ml250, ReminderInterval::minutes60, false);
    const Identity<AccountTag> account("account-a");
    const HydrationLedger ledger(payloadGeneration());
    const auto calendar = Calendar::utc();
    // The plan covers one week ahead (604800 seconds, which is 7 days) with room for up to 60
    // items. Under these settings it yields 40 items.
    const auto plan = ReminderPlanner::plan({
        .settings = settings,
        .ledger = ledger,
        .account = account,
        .now = clock.now(),
        .calendar = calendar,
        .permission = NotificationPermission::authorized,
        .planningAllowed = true,
        .postponement = std::nullopt,
        .horizonEnd = clock.now() + 604800,
        .maximumItems = 60,
    });
    ASSERT_EQ(plan.items.size(), 40u);

    // The outer optional is set once capture receives the finished result. The inner optional is
    // the reconcile result itself.
    std::optional<std::optional<ConfirmedPlan>> confirmed;
    QCoro::Task<void> reconciling =
        capture(reminders->reconciler().reconcile(plan, [] { return true; }), confirmed);
    runUntilIdle();
    ASSERT_TRUE(confirmed.has_value() && confirmed->has_value());
    const auto first = plan.items.front().payload;
    // The confirmed plan names the first item's time as the next reminder, counts all 40 items and
    // reports no failure.
    EXPECT_EQ(**confirmed, (ConfirmedPlan{first.scheduledAt(), 40, false}));
    // The confirmation is copied into the reminder state by hand. Reading confirmedNext back then
    // gives 10:00 Monday.
    reminders->setConfirmedNext((*confirmed)->next);
    reminders->setSchedulingFailed((*confirmed)->failed);
    EXPECT_EQ(reminders->confirmedNext(), mondayMidnight + 10 * hour);

    std::vector<bool> actionable;
    // The handler checks that the answer arrives as the sip action, then records whether the
    // payload is actionable for this account, ledger generation and workday at the clock's current
    // time.
    reminders->service().inbox().installHandler(
        [&](ReminderPayload payload, ReminderAction action) -> QCoro::Task<void> {
            EXPECT_EQ(action, ReminderAction::sip);
            actionable.push_back(
                payload.isActionable(account, ledger.generation(), first.workday(), clock.now()));
            co_return;
        });

    // The clock moves forward to exactly the first reminder's time, so actionability is judged at
    // its moment.
    clock.advance(first.scheduledAt() - clock.now());
    // The reminder must be delivered before it can be answered. Responding with "sip" reaches the
    // handler as ReminderAction::sip.
    ASSERT_TRUE(f.center->deliver(first.reminder().rawValue()));
    bool answered = false;
    QCoro::Task<void> answering =
        track(f.center->respond(first.reminder().rawValue(), "sip"), answered);
    runUntilIdle();
    EXPECT_TRUE(answered);
    // The handler ran exactly once and found the payload actionable.
    EXPECT_EQ(actionable, std::vector<bool>{true});
}

} // namespace
} // namespace DewlightReminders
