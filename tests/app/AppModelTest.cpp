/*
 * Follows AppModel from construction to teardown through ModelHarness: the boundary timer that
 * wakes at the working day's edges, planning passes and their failures, reloads after system
 * events, clock, time zone and sync changes, account and identity changes, forced rebuilds,
 * termination, window routing and refresh announcements. Tests move the harness clock to fire
 * timers and count reload follow-ups through the notification centre's log. Expected times come
 * from the fixture's start at Monday 08:00, its working day of 09:00 to 18:00 and its hourly
 * reminders, eight a day and forty for the week.
 */
#include "app/AppModel.h"

#include "app/RozivTally.h"
#include "core/LocalPostponement.h"
#include "reminders/RozivReminders.h"
#include "storage/RozivData.h"
#include "storage/RozivPreferences.h"
#include "storage/StorageError.h"
#include "tests/support/ModelHarness.h"
#include "tests/support/ViewStatePrinting.h"
#include "tests/support/WarningLog.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace DewlightTest {
namespace {

using DewlightApp::AppModel;
using DewlightApp::RozivDestination;
using DewlightCore::DrinkKind;
using DewlightCore::WorkdayID;
using DewlightPlatform::SystemEvent;
using DewlightViews::RozivPanelStatus;
using DewlightViews::RozivProblem;
using DewlightViews::RozivViewAction;

// Midnight one day after monday, used for the next working day's times.
const Date tuesday = monday + day;

// Follow-ups of reloads that reached the permission refresh: each asks the centre once.
long followUps(const DewlightPlatform::LocalNotificationCenter& center) {
    const auto& log = center.log();
    // Each follow-up asks the authorization status once, so the number of those calls is the
    // number of follow-ups that ran.
    return std::count(log.begin(), log.end(), "authorizationStatus");
}

TEST(AppModelConstruction, PublishesOneProjectionAndObservesNothingBeforeStart) {
    ModelHarness harness;
    // Built but not started: only the projection taken at construction is published.
    auto& model = harness.build();
    // The welcome was completed after the projection; nothing is planned or watched yet.
    EXPECT_EQ(model.panel().status, RozivPanelStatus::preparing());
    EXPECT_EQ(model.preferences().days, (std::set<std::int64_t>{1, 2, 3, 4, 5}));
    EXPECT_FALSE(model.dataUnavailable());
    // No window has been requested.
    EXPECT_FALSE(model.destination());
    EXPECT_FALSE(model.hasWindowRouter());
    EXPECT_FALSE(model.observesSystemEvents());
    harness.settle();
    EXPECT_TRUE(harness.center->pending().empty());
    // Settling ran no follow-up: construction alone neither reloads nor plans.
    EXPECT_EQ(followUps(*harness.center), 0);
}

TEST(AppModelConstruction, AnUnreadableAccountFileFailsTheLaunch) {
    ModelHarness harness;
    // Points the local identity at LOCAL, whose file holds "{", which cannot be parsed.
    harness.defaults.setText(DewlightStorage::AccountIdentityStore::localKey, "LOCAL");
    harness.files.put(*harness.files.dataFolder() / "LOCAL.json", "{");
    EXPECT_THROW(harness.build(), DewlightStorage::StorageError);
    // The failed build leaves no model in the harness.
    EXPECT_EQ(harness.model, nullptr);
}

// The working day of the fixture: Monday 09:00-18:00, a reminder every hour.
TEST(AppModelDay, PlansTheWeekAndWakesAtEachBoundaryOnce) {
    ModelHarness harness;
    auto& model = harness.start();
    // The fixture starts an hour before the working day.
    ASSERT_EQ(harness.clock.now(), monday + 8 * hour);
    EXPECT_EQ(harness.center->pending().size(), 40u) << "eight a day, Monday to Friday";
    // The first reminder comes an hour after the 09:00 start.
    EXPECT_EQ(harness.pendingTimes().front(), monday + 10 * hour);
    // Outside the working day until 09:00.
    EXPECT_EQ(model.panel().status, RozivPanelStatus::outside(monday + 9 * hour));
    EXPECT_EQ(model.reminders().confirmedNext(), monday + 10 * hour);
    EXPECT_EQ(harness.clock.pendingSleeps(), 1u) << "only the boundary timer sleeps";

    const long before = followUps(*harness.center);
    // A hundredth of a second before 09:00 the timer has not fired yet.
    harness.advanceTo(monday + 9 * hour - 0.01);
    EXPECT_EQ(followUps(*harness.center), before) << "the boundary sleeps until 09:00";
    harness.advanceTo(monday + 9 * hour);
    // Exactly one follow-up at the start of the day.
    EXPECT_EQ(followUps(*harness.center), before + 1);
    EXPECT_EQ(model.panel().status, RozivPanelStatus::scheduled(monday + 10 * hour));
    EXPECT_EQ(model.menuSymbol(), "drop.fill");
    // Crossing into the working day keeps the same forty requests.
    EXPECT_EQ(harness.center->pending().size(), 40u);

    // The reminders of the day pass by; each confirmed one is a boundary of its own.
    harness.advanceTo(monday + 17 * hour + 0.5);
    EXPECT_EQ(model.reminders().confirmedNext(), tuesday + 10 * hour);
    const long atFive = followUps(*harness.center);
    // Between the last reminder and 18:00 no timer fires.
    harness.advanceTo(monday + 18 * hour - 0.01);
    EXPECT_EQ(followUps(*harness.center), atFive) << "nothing until the end of the day";
    harness.advanceTo(monday + 18 * hour);
    EXPECT_EQ(followUps(*harness.center), atFive + 1);
    // Outside again, until Tuesday's 09:00 start.
    EXPECT_EQ(model.panel().status, RozivPanelStatus::outside(tuesday + 9 * hour));
}

TEST(AppModelDay, ReArmingCancelsThePreviousTimer) {
    ModelHarness harness;
    auto& model = harness.start();
    // Three re-arms and two reloads each arm the timer, yet only one sleep remains.
    for (int i = 0; i < 3; ++i)
        model.scheduleBoundary();
    model.reload(false);
    model.reload(false);
    harness.settle();
    // Earlier timers were cancelled, not left to fire beside the newest one.
    EXPECT_EQ(harness.clock.pendingSleeps(), 1u);

    const long before = followUps(*harness.center);
    harness.advanceTo(monday + 9 * hour);
    EXPECT_EQ(followUps(*harness.center), before + 1) << "one reload for the instant";
}

TEST(AppModelDay, TheBoundaryNeverSleepsLessThanATenthOfASecond) {
    ModelHarness harness;
    auto& model = harness.start();
    // 0.05 s before 09:00.
    harness.advanceTo(monday + 9 * hour - 0.05);
    const long before = followUps(*harness.center);
    model.scheduleBoundary(); // for 09:00, five hundredths away
    // 0.07 s after arming, under the 0.1 s floor, so nothing has fired yet.
    harness.advanceTo(monday + 9 * hour + 0.02);
    EXPECT_EQ(followUps(*harness.center), before);
    // 0.11 s after arming, past the floor: one follow-up.
    harness.advanceTo(monday + 9 * hour + 0.06);
    EXPECT_EQ(followUps(*harness.center), before + 1);
    // The follow-up armed the next boundary, and only that one sleeps.
    EXPECT_EQ(harness.clock.pendingSleeps(), 1u);
}

TEST(AppModelPlanning, NothingIsPlannedBeforeTheWelcomeIsCompleted) {
    ModelHarness::Options options;
    // Not welcomed: nothing is planned yet.
    options.welcomeCompleted = false;
    ModelHarness harness(options);
    auto& model = harness.start();
    EXPECT_TRUE(harness.center->pending().empty());
    EXPECT_EQ(model.panel().status, RozivPanelStatus::preparing());
    // Waiting for the welcome is not a scheduling failure.
    EXPECT_FALSE(model.reminders().schedulingFailed());
    // The boundary still follows the working day.
    EXPECT_EQ(harness.clock.pendingSleeps(), 1u);
}

TEST(AppModelPlanning, TwoPassesBackToBackKeepOnlyTheSecondOnesResult) {
    ModelHarness harness;
    auto& model = harness.start();
    // Holds the listings, so both passes are under way at the same time.
    harness.center->hold(DewlightPlatform::LocalNotificationCenter::Gated::pendingRequests);
    // Both passes start before either can list; only the second one's plan is applied.
    auto first = model.planReminders();
    auto second = model.planReminders();
    EXPECT_EQ(model.reminders().confirmedNext(), std::nullopt) << "cleared while a pass runs";
    harness.center->release(DewlightPlatform::LocalNotificationCenter::Gated::pendingRequests);
    harness.settle();
    // After the release the second pass's plan stands: 10:00 next, forty requests, one timer.
    EXPECT_EQ(model.reminders().confirmedNext(), monday + 10 * hour);
    EXPECT_EQ(harness.center->pending().size(), 40u);
    EXPECT_EQ(harness.clock.pendingSleeps(), 1u);
}

TEST(AppModelPlanning, AFailedPostShowsAsAFailureAndTheTimerIsStillArmed) {
    ModelHarness harness;
    // Set before start, so the first post of the start's own planning fails.
    harness.center->failNextAdd();
    auto& model = harness.start();
    EXPECT_TRUE(model.reminders().schedulingFailed());
    EXPECT_EQ(model.panel().status, RozivPanelStatus::failed());
    // The boundary timer is armed despite the failed post.
    EXPECT_EQ(harness.clock.pendingSleeps(), 1u);
}

// A due reminder held back tells why on the panel at once, in the words the app has for the
// service's case, never as reminders that could not be prepared (a button that cannot help);
// planning waits, and starts again by itself once the reminder is shown.
TEST(AppModelPlanning, AHeldReminderTellsTheServicesCaseUntilItIsShown) {
    using DewlightPlatform::DeliveryHold;
    using DewlightViews::RozivPermissionQuestion;
    // The notice follows from the permission and the question: "No notification service", or
    // "The notification service is not answering".
    struct Case {
        DeliveryHold hold;
        RozivPermissionQuestion question;
    };
    // Each hold is paired with the question the panel should show: none for no service, unanswered
    // for a service that does not answer.
    const Case cases[] = {
        {DeliveryHold::noService, RozivPermissionQuestion::idle},
        {DeliveryHold::notAnswering, RozivPermissionQuestion::unanswered},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hold == DeliveryHold::noService ? "no service" : "not answering");
        ModelHarness harness;
        auto& model = harness.start();
        // At 10:00 the next reminder is 11:00.
        harness.advanceTo(monday + 10 * hour);
        ASSERT_EQ(model.panel().status, RozivPanelStatus::scheduled(monday + 11 * hour));

        // Reporting the hold changes the panel synchronously.
        harness.center->reportDeliveryHold(c.hold);
        EXPECT_EQ(model.panel().status, RozivPanelStatus::permission())
            << "without waiting for a plan";
        harness.settle();
        EXPECT_EQ(model.panel().status, RozivPanelStatus::permission());
        // A held reminder shows as a denied permission, with no problem named.
        EXPECT_EQ(model.panel().permission, DewlightViews::RozivPermissionState::denied);
        EXPECT_EQ(model.panel().permissionHelp.question, c.question);
        EXPECT_EQ(model.panel().problem, std::nullopt);
        // Planning waits: nothing stays pending while the reminder is held.
        EXPECT_TRUE(harness.center->pending().empty());

        // The hold ends; once the queue runs, planning resumes and the next reminder is 11:00
        // again.
        harness.center->reportDeliveryHold(DeliveryHold::none);
        harness.settle();
        EXPECT_EQ(model.panel().status, RozivPanelStatus::scheduled(monday + 11 * hour));
        // The question goes back to idle once the hold is gone.
        EXPECT_EQ(model.panel().permissionHelp.question, RozivPermissionQuestion::idle);
        EXPECT_FALSE(harness.center->pending().empty());
    }
}

// The notification service leaves after the permission was given: the panel says that no
// service answers (not that reminders failed), also while a due reminder waits for one; when a
// service is back, the reminders are planned again without anyone pressing a button.
TEST(AppModelPlanning, AServiceThatLeavesAndComesBackIsFollowed) {
    using DewlightPlatform::NotificationAuthorizationStatus;
    ModelHarness harness;
    auto& model = harness.start();
    harness.advanceTo(monday + 10 * hour);
    ASSERT_EQ(model.panel().status, RozivPanelStatus::scheduled(monday + 11 * hour));

    // Denied status, no service and a held reminder are reported together, as the service leaves.
    harness.center->setAuthorizationStatus(NotificationAuthorizationStatus::denied);
    harness.center->reportService(false);
    harness.center->reportDeliveryHold(DewlightPlatform::DeliveryHold::noService);
    harness.settle();
    EXPECT_EQ(model.panel().permission, DewlightViews::RozivPermissionState::denied);
    EXPECT_EQ(model.panel().status, RozivPanelStatus::permission());
    EXPECT_TRUE(harness.center->pending().empty());

    // All three reports reversed: authorized, a service present, nothing held.
    harness.center->setAuthorizationStatus(NotificationAuthorizationStatus::authorized);
    harness.center->reportService(true);
    harness.center->reportDeliveryHold(DewlightPlatform::DeliveryHold::none);
    harness.settle();
    // Planned again after settling, with no action sent.
    EXPECT_EQ(model.panel().status, RozivPanelStatus::scheduled(monday + 11 * hour));
    EXPECT_FALSE(harness.center->pending().empty());
}

TEST(AppModelClock, AClockMovedBackShowsTheClockProblemAndPlansNothing) {
    ModelHarness harness;
    auto& model = harness.start();
    harness.advanceTo(monday + 10.5 * hour);
    // Records a cup at 10:30; the recording is kept alive until the test ends.
    auto recording = model.tally().record(DrinkKind::cup);
    harness.settle();
    ASSERT_EQ(model.data().current().transaction().state().ledger.drinks().size(), 1u);

    // Sunday evening: the ledger already holds Monday.
    harness.clock.setNow(monday - 4 * hour);
    // The reload after the clock change finds the ledger ahead of the clock.
    harness.post(SystemEvent::clockChanged);
    EXPECT_EQ(model.panel().problem, RozivProblem::clock);
    EXPECT_EQ(model.panel().status, RozivPanelStatus::failed());
    // No recording is offered while the clock is behind the ledger.
    EXPECT_FALSE(model.panel().canRecord);
    EXPECT_TRUE(harness.center->pending().empty());
    // No reminder is confirmed while the clock is wrong.
    EXPECT_EQ(model.reminders().confirmedNext(), std::nullopt);
}

TEST(AppModelLifecycle, EverySystemEventReloadsOnce) {
    // The four system events, each tested in its own harness so their counts do not mix.
    const SystemEvent events[] = {SystemEvent::wake, SystemEvent::becameActive,
                                  SystemEvent::clockChanged, SystemEvent::timeZoneChanged};
    for (const auto event : events) {
        ModelHarness harness;
        auto& model = harness.start();
        const long before = followUps(*harness.center);
        harness.post(event);
        // Exactly one follow-up per event; the event's number names the failing case.
        EXPECT_EQ(followUps(*harness.center), before + 1) << static_cast<int>(event);
        // An ordinary reload leaves the data available.
        EXPECT_FALSE(model.dataUnavailable());
        EXPECT_TRUE(harness.windows.log.empty()) << "an ordinary reload resets nothing";
    }
}

TEST(AppModelReload, AnOrdinaryReloadChangesNothingAtOnceAndCatchesUpInTheQueue) {
    ModelHarness harness;
    auto& model = harness.start();
    // Login status reads before the reload, to show that the follow-up reads it again.
    const int loginReads = harness.loginService->statusReads;
    // The user turned notifications off outside the application.
    harness.center->setAuthorizationStatus(
        DewlightPlatform::NotificationAuthorizationStatus::denied);
    // An ordinary reload, not forced.
    model.reload(false);
    // Nothing changes synchronously: the old plan and its confirmed next reminder stay until the
    // queue runs.
    EXPECT_EQ(model.reminders().confirmedNext(), monday + 10 * hour);
    EXPECT_EQ(harness.center->pending().size(), 40u);
    EXPECT_FALSE(model.dataUnavailable());

    harness.settle();
    // Once the queue runs, the panel shows the denied permission and the pending requests are
    // gone.
    EXPECT_EQ(model.panel().permission, DewlightViews::RozivPermissionState::denied);
    EXPECT_EQ(model.panel().status, RozivPanelStatus::permission());
    EXPECT_TRUE(harness.center->pending().empty());
    EXPECT_GT(harness.loginService->statusReads, loginReads) << "the login item was read again";
    EXPECT_TRUE(harness.windows.log.empty());
}

TEST(AppModelLifecycle, ATimeZoneChangeMovesTheWorkingDay) {
    ModelHarness harness;
    auto& model = harness.start();
    harness.zone = "Asia/Kolkata"; // 08:00 UTC is 13:30 there
    harness.post(SystemEvent::timeZoneChanged);
    // 13:30 local lies inside the working day; the next full hour there, 14:00, is monday plus 8.5
    // hours.
    EXPECT_EQ(model.panel().status, RozivPanelStatus::scheduled(monday + 8.5 * hour))
        << "14:00 in Kolkata";
    // The plan follows the new zone as well as the panel.
    EXPECT_EQ(harness.pendingTimes().front(), monday + 8.5 * hour);
}

TEST(AppModelLifecycle, WithoutASystemBusTheModelSaysSoAndStillReloads) {
    ModelHarness::Options options;
    // The harness starts without a system bus.
    options.systemBusConnected = false;
    ModelHarness harness(options);
    // Set up before start, so the warning logged by start is captured.
    WarningLog log;
    auto& model = harness.start();
    // Exactly one line about the missing bus.
    EXPECT_EQ(std::count_if(log.lines.begin(), log.lines.end(),
                            [](const std::string& line) {
                                return line.starts_with("dewlight.system: no system bus");
                            }),
              1);
    // Still reports that it observes system events.
    EXPECT_TRUE(model.observesSystemEvents());
    const long before = followUps(*harness.center);
    harness.post(SystemEvent::clockChanged);
    // An event posted through the harness still leads to exactly one reload.
    EXPECT_EQ(followUps(*harness.center), before + 1);
}

// The sync folder goes away (a moved folder, a dangling link, a share not mounted) while the app
// runs: the glass and the setting changed meanwhile stay here, the privacy line says so, and both
// are written as soon as the folder is back, without another drink.
TEST(AppModelSync, WhatWasCountedWhileTheStoreWasAwayIsWrittenWhenItIsBack) {
    ModelHarness::Options options;
    options.account = "alice";
    ModelHarness harness(options);
    auto& model = harness.start();
    harness.advanceTo(monday + 10 * hour);
    ASSERT_EQ(model.panel().cloud, DewlightViews::RozivCloudState::available);
    // A second computer of the same account on the harness's hub.
    auto& other = harness.hub.addMachine("other", "alice");
    // The glasses the other computer reads from the shared store, and whether a key is there.
    const auto otherDrinks = [&] {
        harness.hub.deliver("this", "other");
        DewlightPlatform::LocalUserDefaults defaults;
        DewlightPlatform::LocalIdentityTokenSource tokens("alice");
        DewlightPlatform::LocalFileSystem files;
        DewlightStorage::AccountAuthority authority;
        DewlightStorage::RozivPreferences preferences;
        DewlightStorage::RozivData data({defaults, other, tokens, files}, authority, preferences);
        return data.current().transaction().state().ledger.drinks().size();
    };
    // True when any key of the other's store ends with the given suffix.
    const auto otherHas = [&](const std::string& suffix) {
        const auto keys = other.keys();
        return std::any_of(keys.begin(), keys.end(),
                           [&](const std::string& key) { return key.ends_with(suffix); });
    };

    // The store goes away, and the panel shows syncing at once.
    harness.store.setReachable(false);
    EXPECT_EQ(model.panel().cloud, DewlightViews::RozivCloudState::syncing) << "at once";
    model.send(RozivViewAction::drinkGlass());
    harness.settle();
    // The end of the day set to 17:00 directly through the settings while the store is away.
    model.settings().set(17 * 60, DewlightStorage::RozivPreferenceKey::end);
    harness.settle();
    // The glass is counted here even with the store away.
    EXPECT_EQ(model.panel().quarters, 4);
    EXPECT_EQ(model.panel().cloud, DewlightViews::RozivCloudState::syncing);
    // Nothing has reached the other computer yet, neither the glass nor the setting.
    EXPECT_EQ(otherDrinks(), 0u);
    EXPECT_FALSE(otherHas("syncedPreference.v1.end"));

    // The store comes back; once settled, both waiting writes go out.
    harness.store.setReachable(true);
    harness.settle();
    EXPECT_EQ(model.panel().cloud, DewlightViews::RozivCloudState::available);
    EXPECT_EQ(otherDrinks(), 1u) << "the glass counted while away stayed on this computer";
    EXPECT_TRUE(otherHas("syncedPreference.v1.end")) << "the setting changed while away";
    EXPECT_EQ(model.panel().quarters, 4);
}

// The sync folder is there but refuses writes (read-only, a full disk): the panel says that it
// needs attention, with the card to try again, and once it takes writes the glass counted
// meanwhile is written without another drink.
TEST(AppModelSync, AStoreThatRefusesWritesShowsAsFailedUntilItTakesThem) {
    ModelHarness::Options options;
    options.account = "alice";
    ModelHarness harness(options);
    auto& model = harness.start();
    harness.advanceTo(monday + 10 * hour);
    ASSERT_EQ(model.panel().cloud, DewlightViews::RozivCloudState::available);
    auto& other = harness.hub.addMachine("other", "alice");
    // Delivers to the other computer and counts its keys that contain ".day".
    const auto otherShards = [&] {
        harness.hub.deliver("this", "other");
        const auto keys = other.keys();
        return std::count_if(keys.begin(), keys.end(), [](const std::string& key) {
            return key.find(".day") != std::string::npos;
        });
    };

    // The store refuses writes, and the panel shows failed at once.
    harness.store.setRefusingWrites(true);
    EXPECT_EQ(model.panel().cloud, DewlightViews::RozivCloudState::failed) << "at once";
    model.send(RozivViewAction::drinkGlass());
    harness.settle();
    EXPECT_EQ(model.panel().quarters, 4);
    EXPECT_EQ(model.panel().cloud, DewlightViews::RozivCloudState::failed);
    // No ".day" key reached the other computer while writes were refused.
    EXPECT_EQ(otherShards(), 0);

    // Writes accepted again; once settled, the glass goes out without another drink.
    harness.store.setRefusingWrites(false);
    harness.settle();
    EXPECT_EQ(model.panel().cloud, DewlightViews::RozivCloudState::available);
    EXPECT_EQ(otherShards(), 1) << "the glass counted meanwhile stayed on this computer";
}

TEST(AppModelAccount, AnIdentityChangeResetsAndTheNewAccountWaitsForTheStore) {
    ModelHarness::Options options;
    options.account = "alice";
    ModelHarness harness(options);
    auto& model = harness.start();
    ASSERT_EQ(model.panel().cloud, DewlightViews::RozivCloudState::available);
    ASSERT_EQ(harness.center->pending().size(), 40u);
    harness.deliverNext();
    ASSERT_EQ(harness.center->delivered().size(), 1u);
    // Alice's session, to compare with the one built after the identity change.
    const auto alice = model.data().current().session().id;

    std::vector<bool> unavailable;
    // Records the value at each announcement, so the sequence of changes can be checked.
    QObject::connect(&model, &AppModel::dataUnavailableChanged, &model,
                     [&] { unavailable.push_back(model.dataUnavailable()); });
    bool queuedRan = false;
    // The token changes to bob; the model hears of it later in the turn.
    harness.tokens.setToken("bob");
    // Queued before the event reaches the model, on the same turn.
    model.actions().enqueue([&]() -> QCoro::Task<void> {
        queuedRan = true;
        co_return;
    });
    harness.settle();

    EXPECT_FALSE(queuedRan) << "the reset drops what was queued";
    // The reset closes both windows.
    EXPECT_EQ(harness.windows.log,
              (std::vector<std::string>{"close preferences", "close welcome"}));
    EXPECT_TRUE(harness.center->pending().empty());
    EXPECT_TRUE(harness.center->delivered().empty());
    // A new session for the new identity.
    EXPECT_NE(model.data().current().session().id, alice);
    EXPECT_TRUE(model.dataUnavailable()) << "bob's data is not usable before the store follows";
    EXPECT_FALSE(model.panel().canRecord);
    // A window request over unavailable data opens nothing.
    model.send(RozivViewAction::openPreferences());
    harness.settle();
    EXPECT_TRUE(harness.opened.empty());

    // The store follows to bob, and the data becomes usable.
    harness.switchStoreAccount("bob");
    EXPECT_FALSE(model.dataUnavailable());
    EXPECT_EQ(model.panel().cloud, DewlightViews::RozivCloudState::available);
    // Bob was never welcomed on this computer: nothing is planned until he is.
    EXPECT_TRUE(harness.center->pending().empty());
    EXPECT_EQ(model.panel().status, RozivPanelStatus::preparing());
    // Exactly one change to unavailable and one back.
    EXPECT_EQ(unavailable, (std::vector<bool>{true, false}));
}

TEST(AppModelAccount, AStoreNoticeBeforeTheIdentityResetsWithoutRebuilding) {
    ModelHarness::Options options;
    options.account = "alice";
    ModelHarness harness(options);
    auto& model = harness.start();
    const auto alice = model.data().current().session().id;

    // The store switches accounts before the identity does.
    harness.switchStoreAccount("bob");
    EXPECT_TRUE(model.dataUnavailable());
    // Data built now, behind the closed fence, would be marked as built without its cloud.
    EXPECT_FALSE(model.data().current().cloudBlocked()) << "a closed fence alone rebuilds nothing";
    EXPECT_EQ(model.data().current().session().id, alice);
    EXPECT_TRUE(harness.center->pending().empty());
    // The cloud shows failed while the fence is closed.
    EXPECT_EQ(model.panel().cloud, DewlightViews::RozivCloudState::failed);

    // The identity follows; the data is rebuilt for bob and is usable.
    harness.signIn("bob");
    EXPECT_NE(model.data().current().session().id, alice);
    EXPECT_FALSE(model.dataUnavailable());
    EXPECT_EQ(model.panel().cloud, DewlightViews::RozivCloudState::available);
}

// A token that cannot be archived fails the session; the next identity change ends that.
TEST(AppModelAccount, AFailedSessionEndsWithTheNextIdentityChange) {
    ModelHarness::Options options;
    options.account = "alice";
    ModelHarness harness(options);
    auto& model = harness.start();
    // Archiving fails for the next token, so signing in with it fails the session.
    harness.tokens.setArchivingFails(true);
    harness.signIn("unarchivable");
    EXPECT_TRUE(model.dataUnavailable());

    // Signing out ends the failed session; with no cloud account the data is local only.
    harness.tokens.setArchivingFails(false);
    harness.signIn(std::nullopt);
    EXPECT_FALSE(model.dataUnavailable());
    EXPECT_EQ(model.panel().cloud, DewlightViews::RozivCloudState::localOnly);
}

TEST(AppModelAccount, SigningOutPassesNoIdentityToTheAuthority) {
    ModelHarness::Options options;
    options.account = "alice";
    ModelHarness harness(options);
    auto& model = harness.start();
    // Signing out.
    harness.signIn(std::nullopt);
    EXPECT_TRUE(std::holds_alternative<DewlightStorage::AccountAuthority::AwaitingCloud>(
        model.data().authority().state()));
    const auto& awaiting = std::get<DewlightStorage::AccountAuthority::AwaitingCloud>(
        model.data().authority().state());
    // No next identity is passed to the authority.
    EXPECT_EQ(awaiting.next, std::nullopt);
    // Without a cloud account there is no fence to wait for. The computer's own account is
    // another account, not welcomed yet: nothing of the cloud account stays planned.
    EXPECT_FALSE(model.dataUnavailable());
    EXPECT_EQ(model.panel().cloud, DewlightViews::RozivCloudState::localOnly);
    EXPECT_TRUE(harness.center->pending().empty());
}

TEST(AppModelReload, AForcedReloadLeavesTheDataUnavailableUntilTheRebuildSucceeds) {
    ModelHarness harness;
    auto& model = harness.start();
    // Opens preferences, so the forced reload has a window to close.
    model.send(RozivViewAction::openPreferences());
    harness.settle();
    ASSERT_EQ(harness.opened, std::vector<std::string>{"preferences"});
    std::vector<bool> unavailable;
    QObject::connect(&model, &AppModel::dataUnavailableChanged, &model,
                     [&] { unavailable.push_back(model.dataUnavailable()); });

    const auto file = harness.accountFile();
    const auto saved = *harness.files.read(file);
    // "{" cannot be parsed, so the rebuild below fails.
    harness.files.put(file, "{");
    model.reload(true);
    EXPECT_TRUE(model.dataUnavailable()) << "at once";
    // Pending requests and the confirmed reminder go at once with the forced reload.
    EXPECT_TRUE(harness.center->pending().empty());
    EXPECT_EQ(model.reminders().confirmedNext(), std::nullopt);
    harness.settle();
    EXPECT_TRUE(model.dataUnavailable()) << "the rebuild failed";
    // Two closing passes are logged, each closing both windows.
    EXPECT_EQ(harness.windows.log,
              (std::vector<std::string>{"close preferences", "close welcome", "close preferences",
                                        "close welcome"}));
    EXPECT_TRUE(harness.center->pending().empty());
    // A window request over unavailable data opens nothing.
    model.send(RozivViewAction::openWelcome());
    harness.settle();
    EXPECT_EQ(harness.opened, std::vector<std::string>{"preferences"})
        << "no window over unavailable data";
    // Later reloads try again; none of them goes on with the data it could not rebuild.
    harness.advanceTo(monday + 9 * hour);
    // A wake at the start of the day reloads but cannot rebuild, and nothing is planned.
    harness.post(SystemEvent::wake);
    EXPECT_TRUE(model.dataUnavailable());
    EXPECT_TRUE(harness.center->pending().empty());

    // Mended and reloaded by force: the rebuild succeeds and the week is planned again.
    harness.files.put(file, saved);
    model.reload(true);
    harness.settle();
    EXPECT_FALSE(model.dataUnavailable());
    EXPECT_EQ(harness.center->pending().size(), 40u);
    // Exactly one change to unavailable and one back, however many reloads failed in between.
    EXPECT_EQ(unavailable, (std::vector<bool>{true, false}));
}

TEST(AppModelReload, ARebuildThatFailsLeavesNoReminderOfTheOldData) {
    ModelHarness::Options options;
    options.account = "alice";
    ModelHarness harness(options);
    auto& model = harness.start();
    // One delivered reminder and a postponement, both to be cleared when the rebuild fails.
    harness.deliverNext();
    model.reminders().setPostponement(
        DewlightCore::LocalPostponement(harness.clock.now(), WorkdayID(monday), std::nullopt));

    // The session changes after the reload looked and before its follow-up runs.
    model.reload(false);
    // Archiving fails before the follow-up runs, so the rebuild fails.
    harness.tokens.setArchivingFails(true);
    harness.settle();
    EXPECT_TRUE(model.dataUnavailable());
    EXPECT_TRUE(harness.center->pending().empty());
    EXPECT_TRUE(harness.center->delivered().empty());
    EXPECT_EQ(model.reminders().confirmedNext(), std::nullopt);
    // The postponement of the old data is dropped as well.
    EXPECT_EQ(model.reminders().postponement(), std::nullopt);
}

TEST(AppModelReload, AStaleSnapshotNeverMatchesTheRebuiltDataOfTheSameAccount) {
    // Nothing committed yet: the replaced data and its successor would both count from zero.
    ModelHarness::Options options;
    options.welcomeCompleted = false;
    ModelHarness harness(options);
    auto& model = harness.start();
    // The transaction's revision, account and state before the forced reload.
    auto& before = model.data().current().transaction();
    const auto revision = before.revision();
    const auto account = before.account();
    auto state = before.state();
    model.reload(true);
    harness.settle();
    ASSERT_FALSE(model.dataUnavailable());
    // The rebuild kept the same account.
    ASSERT_EQ(model.data().current().transaction().account(), account);
    // The old revision is not current, even with the same account.
    EXPECT_FALSE(model.data().isCurrent(revision, account));
    state.welcomeCompleted = true;
    // A commit on the stale revision is refused.
    EXPECT_FALSE(model.data().current().transaction().commit(state, revision, account));
}

TEST(AppModelReload, OnlyAChangedLedgerFromAnotherComputerClearsWhatWasShown) {
    ModelHarness::Options options;
    options.account = "alice";
    ModelHarness harness(options);
    auto& model = harness.start();
    harness.advanceTo(monday + 10.5 * hour);
    harness.deliverNext();
    // A postponement and a delivered reminder, to see which notice clears them.
    const DewlightCore::LocalPostponement postponement(harness.clock.now(), WorkdayID(monday),
                                                       std::nullopt);
    model.reminders().setPostponement(postponement);

    // A notice that brings nothing new.
    const long before = followUps(*harness.center);
    // A server change with an empty key list.
    harness.store.post(DewlightPlatform::KeyValueStoreChange::make(
        DewlightPlatform::KeyValueStoreChangeReason::serverChange, std::vector<std::string>{}));
    harness.settle();
    // One follow-up; the postponement and the delivered reminder stay.
    EXPECT_EQ(followUps(*harness.center), before + 1);
    EXPECT_EQ(model.reminders().postponement(), postponement);
    EXPECT_EQ(harness.center->delivered().size(), 1u);

    // The other computer of the same person records a glass at 10:20.
    auto& other = harness.hub.addMachine("other", "alice");
    {
        // The other computer's data is built in a scope of its own and gone before delivery.
        DewlightPlatform::LocalUserDefaults otherDefaults;
        DewlightPlatform::LocalIdentityTokenSource otherTokens("alice");
        DewlightPlatform::LocalFileSystem otherFiles;
        DewlightStorage::AccountAuthority authority;
        DewlightStorage::RozivPreferences preferences;
        DewlightStorage::RozivData otherData({otherDefaults, other, otherTokens, otherFiles},
                                             authority, preferences);
        auto& transaction = otherData.current().transaction();
        auto next = transaction.state();
        // A cup at 10:20 Monday, recorded by the other computer's writer.
        next.ledger.recordDrink(DewlightCore::Identity<DewlightCore::DrinkTag>("other-1"),
                                DewlightCore::Identity<DewlightCore::ClickGroupTag>("g-1"),
                                otherData.current().writer(), WorkdayID(monday), DrinkKind::cup,
                                monday + 10 * hour + 20 * 60);
        ASSERT_TRUE(transaction.commit(next, transaction.revision(), transaction.account()));
        // Pushed to the other's store so delivery can carry it here.
        otherData.current().pushToCloud();
    }
    // Delivered here: the changed ledger clears the postponement and the delivered reminder.
    harness.hub.deliver("other", "this");
    harness.settle();
    // The other's cup counts here: 4 quarters.
    EXPECT_EQ(model.panel().quarters, 4);
    EXPECT_EQ(model.reminders().postponement(), std::nullopt);
    EXPECT_TRUE(harness.center->delivered().empty());
    EXPECT_EQ(harness.pendingTimes().front(), monday + 11 * hour + 20 * 60)
        << "an hour after the other computer's glass";
}

TEST(AppModelShutdown, TerminationDropsQueuedWorkAndRefusesWhatWasPrepared) {
    ModelHarness harness;
    auto& model = harness.start();
    harness.advanceTo(monday + 10.5 * hour);
    const long before = followUps(*harness.center);

    bool queuedRan = false;
    // Queued work that termination must drop.
    model.actions().enqueue([&]() -> QCoro::Task<void> {
        queuedRan = true;
        co_return;
    });
    // Takes its snapshot now and commits on a later turn.
    auto recording = model.tally().record(DrinkKind::cup);
    // Termination before the queue or the recording has run.
    harness.terminate();

    EXPECT_FALSE(queuedRan);
    // The recording prepared earlier is refused.
    EXPECT_TRUE(model.data().current().transaction().state().ledger.drinks().empty());
    EXPECT_FALSE(model.observesSystemEvents());
    // A wake and the next day's boundary both pass without a reload.
    harness.post(SystemEvent::wake);
    harness.advanceTo(tuesday + 9 * hour);
    EXPECT_EQ(followUps(*harness.center), before) << "no event and no timer reloads any more";
}

TEST(AppModelWindows, StartMakesOneRouterThatTakesEachRequest) {
    ModelHarness harness;
    auto& model = harness.start();
    // Start makes exactly one router.
    EXPECT_EQ(harness.routersMade, 1);
    std::vector<std::optional<RozivDestination>> seen;
    QObject::connect(&model, &AppModel::destinationChanged, &model,
                     [&] { seen.push_back(model.destination()); });
    // Three requests in one turn; the router takes only the last.
    model.send(RozivViewAction::openPreferences());
    model.send(RozivViewAction::openPreferences());
    model.send(RozivViewAction::openWelcome());
    harness.settle();
    EXPECT_EQ(harness.opened, std::vector<std::string>{"welcome"}) << "the last request counts";
    // The destination moves to preferences, then welcome, then clears once the router took it.
    EXPECT_EQ(seen, (std::vector<std::optional<RozivDestination>>{
                        RozivDestination::preferences, RozivDestination::welcome, std::nullopt}));
}

TEST(AppModelCallbacks, AChangeCallbackAfterTheModelIsGoneDoesNothing) {
    ModelHarness harness;
    harness.start();
    auto& data = harness.model->data();
    // A copy of the callback, kept past the model's end.
    const auto onChange = data.onChange;
    // The model is destroyed, and settling lets anything it queued finish.
    harness.model.reset();
    harness.settle();
    const long before = followUps(*harness.center);
    // Calling the copy after the model is gone reloads nothing.
    onChange();
    harness.settle();
    EXPECT_EQ(followUps(*harness.center), before);
}

TEST(AppModelRefresh, ALoginFailureIsAnnouncedOnEveryRefresh) {
    ModelHarness harness;
    auto& model = harness.start();
    int panelChanges = 0;
    int preferenceChanges = 0;
    QObject::connect(&model, &AppModel::panelChanged, &model, [&] { ++panelChanges; });
    QObject::connect(&model, &AppModel::preferencesChanged, &model, [&] { ++preferenceChanges; });
    // An unchanged state announces nothing.
    model.refresh();
    EXPECT_EQ(panelChanges, 0) << "an equal state announces nothing";

    // A login failure set directly; each refresh after it announces both panel and preferences.
    model.settings().setLoginFailed(true);
    model.refresh();
    model.refresh();
    EXPECT_EQ(model.panel().problem, RozivProblem::login);
    EXPECT_EQ(model.preferences().problem, RozivProblem::login);
    EXPECT_EQ(panelChanges, 2);
    EXPECT_EQ(preferenceChanges, 2);
}

// The router in views/ reaches the model only through the views' interface: it reads and takes
// requests there and hears of each change for as long as its context lives.
TEST(AppModelWindows, TheViewsInterfaceReadsTakesAndAnnouncesRequests) {
    ModelHarness harness;
    auto& model = harness.start();
    // The model's weak pointer as the views' interface, locked while the model lives.
    const std::shared_ptr<DewlightViews::RozivWindowRequests> requests =
        std::weak_ptr<DewlightViews::RozivWindowRequests>(model.weak()).lock();
    ASSERT_TRUE(requests);
    // The interface hands back the model itself.
    EXPECT_EQ(&requests->viewModel(), &model);
    auto context = std::make_unique<QObject>();
    int heard = 0;
    // Registered with a context; the callback is heard while that context lives.
    requests->onDestinationChanged(context.get(), [&] { ++heard; });
    // Opening the welcome announces once.
    model.send(RozivViewAction::openWelcome());
    EXPECT_EQ(requests->destination(), RozivDestination::welcome);
    // Clearing announces once; clearing again changes nothing.
    requests->setDestination(std::nullopt);
    requests->setDestination(std::nullopt); // no change, no announcement
    EXPECT_EQ(heard, 2);
    EXPECT_EQ(requests->dataUnavailable(), model.dataUnavailable());
    // The context is destroyed, and the later request is not heard.
    context.reset();
    model.send(RozivViewAction::openPreferences());
    EXPECT_EQ(heard, 2);
    harness.settle();
}

} // namespace
} // namespace DewlightTest
