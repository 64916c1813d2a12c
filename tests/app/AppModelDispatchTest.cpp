/*
 * Drives AppModel with view actions through ModelHarness and checks what each action leaves
 * behind: the ledger, the published panel and preferences, the notification centre's pending and
 * delivered requests, the login item, and the windows opened or closed. Most actions are queued
 * and run when the harness settles, so many tests send several actions before settling to see how
 * a later one treats an earlier one still waiting. The centre's call log counts planning passes,
 * and its hold and release gates decide the order in which the platform's answers arrive. The
 * groups cover erase, login, drinks, settings, refusals, permission, the welcome, and the actions
 * handled at once.
 */
#include "app/AppModel.h"
#include "app/RozivTally.h"
#include "reminders/RozivReminders.h"
#include "storage/RozivData.h"
#include "storage/RozivPreferences.h"
#include "tests/support/ModelHarness.h"
#include "tests/support/ViewStatePrinting.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

namespace DewlightTest {
namespace {

using DewlightApp::AppModel;
using DewlightApp::RozivFeedback;
using DewlightPlatform::LocalNotificationCenter;
using DewlightPlatform::NotificationAuthorizationStatus;
using DewlightViews::RozivPanelStatus;
using DewlightViews::RozivPermissionState;
using DewlightViews::RozivProblem;
using DewlightViews::RozivViewAction;

// Planning passes that reached the centre: each lists the pending requests twice.
long planningPasses(const LocalNotificationCenter& center) {
    // Reads the centre's call log. Each pass lists pending requests twice, so six such entries
    // give three passes, and an odd count rounds down.
    const auto& log = center.log();
    return std::count(log.begin(), log.end(), "pendingRequests") / 2;
}

// The earliest pending reminder.
Date earliestPending(const ModelHarness& harness) {
    const auto times = harness.pendingTimes();
    // With nothing pending it gives 0, which no planned time equals, instead of reading the front
    // of an empty list.
    return times.empty() ? 0 : times.front();
}

const DewlightCore::HydrationLedger& ledger(ModelHarness& harness) {
    // Asks for the current data on each call, so after a rebuild or an erase it reads the new
    // ledger, not one captured earlier.
    return harness->data().current().transaction().state().ledger;
}

TEST(AppModelErase, AGlassAndAnEraseInOneTurnStartOverWithNothingRecorded) {
    ModelHarness harness;
    auto& model = harness.start();
    // 10:30 on Monday, inside the working day, so the glass is recorded and a reminder is planned
    // from it.
    harness.advanceTo(monday + 10.5 * hour);
    // Turns the login item on so the erase can be seen to turn it off again.
    model.send(RozivViewAction::login(true));
    model.send(RozivViewAction::drinkGlass());
    harness.settle();
    ASSERT_TRUE(harness.loginItem.enabled());
    ASSERT_EQ(ledger(harness).drinks().size(), 1u);
    ASSERT_EQ(model.tally().feedback().addition, 1);
    // Shows one reminder, so the erase has a delivered notification to remove as well as the
    // pending ones.
    harness.deliverNext();
    ASSERT_FALSE(harness.center->pending().empty());

    // Clears the log so the comparison below holds only the calls made by the erase.
    harness.center->clearLog();
    // Sent in the same turn as the erase, with no settle between them, so this glass is still
    // queued when the erase arrives.
    model.send(RozivViewAction::drinkGlass());
    model.send(RozivViewAction::erase());
    // Before anything queued runs: the pending ones first, so that none is shown meanwhile.
    EXPECT_EQ(harness.center->log(),
              (std::vector<std::string>{"removeAllPending", "removeAllDelivered"}));
    EXPECT_TRUE(harness.center->pending().empty());
    EXPECT_TRUE(harness.center->delivered().empty());
    // The confirmed next reminder is dropped at once, together with the requests it came from.
    EXPECT_EQ(model.reminders().confirmedNext(), std::nullopt);
    harness.settle();

    // The queued glass did not land in the new data, and neither did the first one.
    EXPECT_TRUE(ledger(harness).drinks().empty());
    // One erase from the starting generation 0 leaves counter 1.
    EXPECT_EQ(ledger(harness).generation().counter(), 1u);
    EXPECT_EQ(model.panel().quarters, 0);
    EXPECT_FALSE(harness.loginItem.enabled());
    EXPECT_FALSE(model.settings().loginFailed());
    EXPECT_FALSE(model.preferences().opensAtLogin);
    // The feedback is back to its default, so the tally no longer shows the addition of the glass
    // before.
    EXPECT_EQ(model.tally().feedback(), RozivFeedback{});
    EXPECT_EQ(harness.opened, std::vector<std::string>{"welcome"});
    // Nothing of the erased settings stays open under the welcome.
    EXPECT_EQ(harness.windows.log,
              (std::vector<std::string>{"close preferences", "close welcome"}));
    // The new generation has not been welcomed: nothing is planned for it.
    EXPECT_TRUE(harness.center->pending().empty());
    // With no welcome completed for the new generation, the panel stays in its preparing state.
    EXPECT_EQ(model.panel().status, RozivPanelStatus::preparing());
}

TEST(AppModelErase, ARefusedEraseKeepsTheDataAndPlansItsRemindersAgain) {
    ModelHarness harness;
    auto& model = harness.build();
    // The last generation there can be: no erase can start another.
    auto& transaction = model.data().current().transaction();
    auto last = transaction.state();
    last.ledger = DewlightCore::HydrationLedger(DewlightCore::ResetGeneration(
        std::numeric_limits<std::uint64_t>::max(), model.data().current().writer()));
    // Committed on the current revision and account. If this commit failed, the ordinary
    // generation would stay and the erase would succeed, so the test stops here.
    ASSERT_TRUE(transaction.commit(last, transaction.revision(), transaction.account()));
    harness.start();
    harness.advanceTo(monday + 10.5 * hour);
    model.send(RozivViewAction::login(true));
    model.send(RozivViewAction::drinkGlass());
    harness.settle();
    // The plan before the erase, to compare with the one made after the refused erase has settled.
    const auto before = harness.pendingTimes();
    ASSERT_FALSE(before.empty());

    // The glass queued ahead of the erase is dropped: with the data kept, it would show here.
    model.send(RozivViewAction::drinkGlass());
    model.send(RozivViewAction::erase());
    // The pending requests go at once, even though the erase is refused once it runs.
    EXPECT_TRUE(harness.center->pending().empty());
    harness.settle();
    // Only the first glass: the second, queued ahead of the refused erase, was dropped.
    EXPECT_EQ(ledger(harness).drinks().size(), 1u);
    // Still the largest generation; a refused erase leaves it alone.
    EXPECT_EQ(ledger(harness).generation(), last.ledger.generation());
    EXPECT_TRUE(harness.loginItem.enabled());
    EXPECT_EQ(model.tally().feedback().addition, 1);
    // Nothing was erased, so no welcome opens.
    EXPECT_TRUE(harness.opened.empty());
    // Planning again from the kept data gives the same times as before the erase.
    EXPECT_EQ(harness.pendingTimes(), before);
}

TEST(AppModelErase, DataKeptAfterAFailedRebuildIsNotErased) {
    ModelHarness harness;
    auto& model = harness.start();
    const auto file = harness.accountFile();
    // The text "{" cannot be parsed, so the forced reload below cannot rebuild and leaves the data
    // unavailable.
    harness.files.put(file, "{");
    model.reload(true);
    harness.settle();
    ASSERT_TRUE(model.dataUnavailable());

    // An erase over unavailable data is refused.
    model.send(RozivViewAction::erase());
    harness.settle();
    EXPECT_EQ(*harness.files.read(file), "{") << "the unreadable file is left for a retry";
    // No new generation was started over the data that failed to load.
    EXPECT_EQ(ledger(harness).generation().counter(), 0u);
    EXPECT_TRUE(harness.opened.empty());
    EXPECT_TRUE(harness.center->pending().empty());
}

// Two computers of one person: the second adopts the first one's erase when the sync store
// brings it.
TEST(AppModelErase, TheComputerThatAdoptsAnEraseAsksForItsWelcomeAgain) {
    // Each case says whether the second computer's panel had been shown before the erase arrived,
    // and which windows it should have opened by then.
    struct Case {
        const char* name;
        bool panelShown;
        std::vector<std::string> opened;
    };
    const Case cases[] = {
        // The panel on screen (a window, or a popup since put away) counts as shown again.
        {"its panel was shown", true, {"preferences", "welcome"}},
        // It asks once the panel first appears, as at any start.
        {"its panel never appeared", false, {"preferences"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // One hub joins both harnesses; changes pass from one machine's store to the other when
        // deliver names the two machines.
        DewlightPlatform::LocalKeyValueHub hub;
        ModelHarness::Options options;
        // Both harnesses use the same account, so each can adopt what the other writes.
        options.account = "alice";
        options.hub = &hub;
        options.machine = "one";
        ModelHarness one(options);
        options.machine = "two";
        ModelHarness two(options);
        one.start();
        auto& model = two.start();
        two.advanceTo(monday + 10.5 * hour);
        model.send(RozivViewAction::drinkGlass());
        two.settle();
        // Brings two's glass to one: one then holds 4 quarters, so its erase has something to
        // erase.
        hub.deliver("two", "one");
        one.settle();
        ASSERT_EQ(one->panel().quarters, 4);
        // Marks the panel as shown on two, which decides whether the adopted erase opens the
        // welcome at once.
        if (c.panelShown)
            model.presentWelcomeIfNeeded();
        // Opens preferences on two, so the adopted erase has a window to close.
        model.send(RozivViewAction::openPreferences());
        two.settle();
        ASSERT_FALSE(two.center->pending().empty());

        one->send(RozivViewAction::erase());
        one.settle();
        // Brings one's erase to two, which adopts it and does not erase on its own.
        hub.deliver("one", "two");
        two.settle();
        EXPECT_EQ(model.panel().quarters, 0);
        // Both computers now hold the same generation.
        EXPECT_EQ(ledger(two).generation(), ledger(one).generation());
        EXPECT_TRUE(two.center->pending().empty());
        EXPECT_EQ(model.panel().status, RozivPanelStatus::preparing());
        // With the panel shown, the welcome opened as soon as the erase was adopted; otherwise
        // only the preferences window opened earlier is listed.
        EXPECT_EQ(two.opened, c.opened);
        // Preferences closed exactly once, by the adopted erase.
        EXPECT_EQ(std::count(two.windows.log.begin(), two.windows.log.end(), "close preferences"),
                  1);

        if (!c.panelShown) {
            // The panel appears now for the first time, so the welcome asks here.
            model.presentWelcomeIfNeeded();
            two.settle();
            EXPECT_EQ(two.opened.back(), "welcome");
        }
        // Walked, the welcome gives reminders again.
        model.send(RozivViewAction::completeWelcome());
        two.settle();
        // Completing the welcome on the new generation plans reminders again, and the panel names
        // the earliest one.
        EXPECT_FALSE(two.center->pending().empty());
        EXPECT_EQ(model.panel().status, RozivPanelStatus::scheduled(earliestPending(two)));
    }
}

TEST(AppModelLogin, AChangeThatDoesNotTakeEffectShowsAsTheLoginProblem) {
    struct Case {
        const char* name;
        DewlightPlatform::LoginItemStatus afterRegister;
        std::optional<std::string> registerFailure;
    };
    // Two ways a registration fails to take hold: the service reports no entry after registering,
    // or it reports enabled but the call failed with a message.
    const Case cases[] = {
        {"the autostart entry stays absent", DewlightPlatform::LoginItemStatus::notRegistered, {}},
        {"the desktop refuses", DewlightPlatform::LoginItemStatus::enabled, "read-only folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ModelHarness harness;
        auto& model = harness.start();
        // Set before the action, so the single register call below meets them.
        harness.loginService->afterRegister = c.afterRegister;
        harness.loginService->registerFailure = c.registerFailure;
        int panelChanges = 0;
        int preferenceChanges = 0;
        QObject::connect(&model, &AppModel::panelChanged, &model, [&] { ++panelChanges; });
        QObject::connect(&model, &AppModel::preferencesChanged, &model,
                         [&] { ++preferenceChanges; });

        model.send(RozivViewAction::login(true));
        harness.settle();
        // Exactly one attempt; a failed registration is not retried on its own.
        EXPECT_EQ(harness.loginService->registerCalls, 1);
        EXPECT_FALSE(model.preferences().opensAtLogin);
        EXPECT_EQ(model.panel().problem, RozivProblem::login);
        EXPECT_EQ(model.preferences().problem, RozivProblem::login);
        panelChanges = 0;
        preferenceChanges = 0;
        // Two refreshes over an unchanged login failure each announce both the panel and the
        // preferences, so a problem that stays is still announced every time.
        model.refresh();
        model.refresh();
        EXPECT_EQ(panelChanges, 2);
        EXPECT_EQ(preferenceChanges, 2);

        // Off is what it is now: asking for it clears the problem.
        model.send(RozivViewAction::login(false));
        harness.settle();
        EXPECT_FALSE(model.settings().loginFailed());
        EXPECT_EQ(model.panel().problem, std::nullopt);
        EXPECT_EQ(model.preferences().problem, std::nullopt);
    }
}

TEST(AppModelDrinks, EachDrinkActionRecordsAndPlansFromIt) {
    struct Case {
        const char* name;
        std::vector<RozivViewAction> actions;
        std::int64_t quarters;
        Date nextReminder;
    };
    // A glass is 4 quarters and a sip is 1. Either one at 10:30 puts the next reminder an hour
    // later, at 11:30. With the glass undone the day has no drink, and the next reminder is the
    // next full hour, 11:00.
    const Case cases[] = {
        {"a glass", {RozivViewAction::drinkGlass()}, 4, monday + 11.5 * hour},
        {"a sip", {RozivViewAction::drinkSip()}, 1, monday + 11.5 * hour},
        // Back to a day without drinks: the next full hour of the working day.
        {"a glass undone",
         {RozivViewAction::drinkGlass(), RozivViewAction::undo()},
         0,
         monday + 11 * hour},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ModelHarness harness;
        auto& model = harness.start();
        harness.advanceTo(monday + 10.5 * hour);
        for (const auto& action : c.actions) {
            model.send(action);
            // Settling after each action lets the undo find the glass already recorded.
            harness.settle();
        }
        EXPECT_EQ(model.panel().quarters, c.quarters);
        EXPECT_EQ(earliestPending(harness), c.nextReminder);
        // The confirmed reminder agrees with the earliest pending request in each case.
        EXPECT_EQ(model.reminders().confirmedNext(), c.nextReminder);
    }
}

TEST(AppModelSettings, RefusedValuesLeaveThePublishedPreferencesAsTheyWere) {
    struct Case {
        const char* name;
        RozivViewAction action;
    };
    // Each value lies outside what the settings accept: sizes and intervals not offered, a start
    // that is not on a half hour or not in the morning, an end at 24:00, and day numbers outside 1
    // to 7.
    const Case cases[] = {
        {"a glass size between two sizes", RozivViewAction::glassMilliliters(275)},
        {"no glass at all", RozivViewAction::glassMilliliters(0)},
        {"an interval not offered", RozivViewAction::intervalMinutes(50)},
        {"a negative interval", RozivViewAction::intervalMinutes(-60)},
        {"a start off the half hour", RozivViewAction::startMinute(9 * 60 + 15)},
        {"a start in the afternoon", RozivViewAction::startMinute(14 * 60)},
        {"an end at midnight", RozivViewAction::endMinute(24 * 60)},
        {"day 0", RozivViewAction::day(0)},
        {"day 8", RozivViewAction::day(8)},
    };
    // One harness for every case. before is taken once, so each case also shows that no earlier
    // refused value slipped in.
    ModelHarness harness;
    auto& model = harness.start();
    const auto before = model.preferences();
    const auto pendingBefore = harness.pendingTimes();
    int preferenceChanges = 0;
    QObject::connect(&model, &AppModel::preferencesChanged, &model, [&] { ++preferenceChanges; });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        model.send(c.action);
        harness.settle();
        EXPECT_EQ(model.preferences(), before);
        // Stays zero through all the cases: a single refused value that was announced would fail
        // every later case.
        EXPECT_EQ(preferenceChanges, 0);
        EXPECT_EQ(harness.pendingTimes(), pendingBefore);
    }
}

TEST(AppModelSettings, AnAcceptedValueIsPublishedAndPlanned) {
    ModelHarness harness;
    auto& model = harness.start();
    // Three accepted values queued in one turn and applied in order when the harness settles.
    model.send(RozivViewAction::glassMilliliters(500));
    model.send(RozivViewAction::intervalMinutes(90));
    model.send(RozivViewAction::startMinute(8 * 60 + 30));
    harness.settle();
    EXPECT_EQ(model.preferences().glassMilliliters, 500);
    EXPECT_EQ(model.preferences().intervalMinutes, 90);
    EXPECT_EQ(model.preferences().startMinute, 8 * 60 + 30);
    // The panel and the preferences publish the same upper range after the change.
    EXPECT_EQ(model.panel().upperRange, model.preferences().upperRange);
    EXPECT_EQ(harness.pendingTimes().front(), monday + 10 * hour) << "08:30 plus 90 minutes";

    // Turning reminders off clears the pending requests, and the panel shows the off state.
    model.send(RozivViewAction::reminders(false));
    harness.settle();
    EXPECT_FALSE(model.panel().remindersEnabled);
    EXPECT_EQ(model.panel().status, RozivPanelStatus::off());
    EXPECT_TRUE(harness.center->pending().empty());
}

TEST(AppModelSettings, TheLastWorkingDayCannotBeTurnedOff) {
    ModelHarness harness;
    auto& model = harness.start();
    // Each day action toggles that day, so turning Tuesday to Friday off from the default Monday
    // to Friday leaves Monday only.
    for (const int day : {2, 3, 4, 5})
        model.send(RozivViewAction::day(day));
    harness.settle();
    ASSERT_EQ(model.preferences().days, (std::set<std::int64_t>{1}));
    EXPECT_EQ(harness.center->pending().size(), 8u) << "Monday's only, within the week ahead";

    // Monday is the only day on, so turning it off is refused and the set stays {1}.
    model.send(RozivViewAction::day(1));
    harness.settle();
    EXPECT_EQ(model.preferences().days, (std::set<std::int64_t>{1}));

    // Sunday is 7; once another day is on, Monday may go.
    model.send(RozivViewAction::day(7));
    // Once Sunday is on, Monday's toggle goes through and leaves Sunday alone.
    model.send(RozivViewAction::day(1));
    harness.settle();
    EXPECT_EQ(model.preferences().days, (std::set<std::int64_t>{7}));
}

TEST(AppModelRefusal, AnActionOnDataThatIsNoLongerTheAccountsShowsTheStorageProblem) {
    ModelHarness::Options options;
    options.account = "alice";
    // The data belongs to alice; signing in as bob below leaves it held by an account that is no
    // longer signed in.
    ModelHarness harness(options);
    auto& model = harness.start();
    harness.advanceTo(monday + 10.5 * hour);
    // Signed in elsewhere; the sync store has not followed yet.
    harness.signIn("bob");
    ASSERT_TRUE(model.dataUnavailable());
    // Counted after the sign-in, so only passes caused by the two actions below would show.
    const long passes = planningPasses(*harness.center);
    int panelChanges = 0;
    QObject::connect(&model, &AppModel::panelChanged, &model, [&] { ++panelChanges; });

    model.send(RozivViewAction::drinkGlass());
    // A second refused action of another kind, so the count of announcements checks that each
    // refusal is announced.
    model.send(RozivViewAction::glassMilliliters(300));
    harness.settle();
    EXPECT_EQ(model.panel().problem, RozivProblem::storage);
    EXPECT_EQ(panelChanges, 2) << "each refusal is announced";
    EXPECT_TRUE(ledger(harness).drinks().empty());
    // The glass size is still 250 ml: the 300 was refused along with the drink.
    EXPECT_EQ(model.settings().current().cupVolume(), DewlightCore::CupVolume::ml250);
    EXPECT_EQ(planningPasses(*harness.center), passes) << "nothing is planned";
}

TEST(AppModelPermission, TheRequestPlansOnceAndOnlyForItsOwnData) {
    ModelHarness::Options options;
    // The answer starts undetermined, so the welcome shows the permission as not asked.
    options.authorization = NotificationAuthorizationStatus::notDetermined;
    struct Answer {
        const char* name;
        // Each answer prepares the centre before the request: nothing for an allowed request, a
        // refusal, or a request that fails to reach any service.
        void (*script)(LocalNotificationCenter&);
        RozivPermissionState permission;
        RozivPanelStatus status;
        std::size_t planned;
    };
    // Allowed at the 08:00 start: the panel shows the day starting at 09:00 and the week is
    // planned, 8 a day over 5 days, 40 requests. A refusal or a failed request plans nothing.
    const Answer answers[] = {
        {"allowed", [](LocalNotificationCenter&) {}, RozivPermissionState::allowed,
         RozivPanelStatus::outside(monday + 9 * hour), 40},
        {"refused", [](LocalNotificationCenter& c) { c.setAuthorizationAnswer(false); },
         RozivPermissionState::denied, RozivPanelStatus::permission(), 0},
        // The question could not be put: nothing is decided, and the user may ask again.
        {"no service to ask", [](LocalNotificationCenter& c) { c.failNextAuthorizationRequest(); },
         RozivPermissionState::notAsked, RozivPanelStatus::permission(), 0},
    };
    for (const auto& a : answers) {
        SCOPED_TRACE(a.name);
        ModelHarness harness(options);
        auto& model = harness.start();
        ASSERT_EQ(model.welcome().permission, RozivPermissionState::notAsked);
        ASSERT_TRUE(harness.center->pending().empty());
        a.script(*harness.center);
        // Counted after the script, so only the pass that follows the request is counted.
        const long passes = planningPasses(*harness.center);
        model.send(RozivViewAction::requestNotifications());
        harness.settle();
        EXPECT_EQ(model.welcome().permission, a.permission);
        EXPECT_EQ(model.panel().permission, a.permission);
        EXPECT_EQ(model.panel().status, a.status);
        EXPECT_EQ(harness.center->pending().size(), a.planned);
        // The request adds exactly one planning pass, whatever its answer.
        EXPECT_EQ(planningPasses(*harness.center), passes + 1);
    }
    {
        SCOPED_TRACE("the data is replaced while the question is open");
        ModelHarness harness(options);
        auto& model = harness.start();
        // Holds the authorization answer, so the request is still open when the data is replaced.
        harness.center->hold(LocalNotificationCenter::Gated::requestAlertAuthorization);
        model.send(RozivViewAction::requestNotifications());
        harness.settle();
        // A forced reload replaces the data while the question waits.
        model.reload(true);
        // Counted after the reload has started, so the comparison below shows whether the released
        // answer adds a pass of its own.
        const long passes = planningPasses(*harness.center);
        harness.center->release(LocalNotificationCenter::Gated::requestAlertAuthorization);
        harness.settle();
        // Only the reload's follow-up plans, with the answer it read itself.
        EXPECT_EQ(planningPasses(*harness.center), passes + 1);
        EXPECT_EQ(model.welcome().permission, RozivPermissionState::allowed);
        // The reload's own pass planned the full week from the answer it read.
        EXPECT_EQ(harness.center->pending().size(), 40u);
    }
}

TEST(AppModelWelcome, CompletingIt) {
    struct Case {
        const char* name;
        bool fileWritable;
        bool closesWindow;
        std::size_t planned;
    };
    const Case cases[] = {
        {"committed: the window closes and the week is planned", true, true, 40},
        // The user can try again from the window that stays open.
        {"not saved: the window stays and nothing is planned", false, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ModelHarness::Options options;
        // The welcome starts not completed, so completing it has something to commit.
        options.welcomeCompleted = false;
        ModelHarness harness(options);
        auto& model = harness.start();
        if (!c.fileWritable)
            harness.files.lock(harness.accountFile());
        const long passes = planningPasses(*harness.center);
        model.send(RozivViewAction::completeWelcome());
        harness.settle();
        // Exactly one close of the welcome counts as closed; none means the window stayed.
        const bool closed = std::count(harness.windows.log.begin(), harness.windows.log.end(),
                                       "close welcome") == 1;
        EXPECT_EQ(closed, c.closesWindow);
        // Forty requests only when the commit was saved.
        EXPECT_EQ(harness.center->pending().size(), c.planned);
        EXPECT_EQ(planningPasses(*harness.center), passes + 1) << "planned in either case";
    }
}

// The walk's end, the desktop's answer to the permission request, a change notice and the
// centre's answers to the planning can come in any order: once all have come, the reminders are
// planned and the panel tells the next one, never "Preparing reminders…".
TEST(AppModelWelcome, TheWalkEndsScheduledWhateverOrderTheAnswersComeIn) {
    using G = LocalNotificationCenter::Gated;
    // r: "Allow notifications", c: "Let’s go", s: Saturday added, l: a change notice reloads;
    // A, P, L: the authorization answer, the posts and the listings, held until then.
    struct Case {
        const char* name;
        const char* steps;
        bool settleEach;
    };
    // Each step string is read from left to right, so "rcALP" sends the request and the
    // completion, then releases the answer, the listings and the posts in that order.
    const Case cases[] = {
        {"the answer comes after the walk ended", "rcALP", true},
        {"the walk ends while the answer's plan posts", "rAcslPL", true},
        {"the answer comes while a reload's plan lists", "lrcLAP", true},
        {"everything in one turn", "rcsPLA", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ModelHarness::Options options;
        // Starts at 10:30 Monday, so the next full hour of the working day is 11:00.
        options.start = monday + 10.5 * hour;
        options.welcomeCompleted = false;
        options.authorization = NotificationAuthorizationStatus::notDetermined;
        ModelHarness harness(options);
        auto& model = harness.start();
        // All three gates are held from the start; each capital step releases one of them.
        for (const G gate : {G::requestAlertAuthorization, G::add, G::pendingRequests})
            harness.center->hold(gate);
        for (const char* step = c.steps; *step; ++step) {
            switch (*step) {
            case 'r':
                model.send(RozivViewAction::requestNotifications());
                break;
            case 'c':
                model.send(RozivViewAction::completeWelcome());
                break;
            case 's':
                model.send(RozivViewAction::day(6));
                break;
            case 'l':
                model.reload(false);
                break;
            case 'A':
                harness.center->release(G::requestAlertAuthorization);
                break;
            case 'P':
                harness.center->release(G::add);
                break;
            case 'L':
                harness.center->release(G::pendingRequests);
                break;
            }
            // Without settleEach, every step happens in one turn and only the final settle runs
            // them.
            if (c.settleEach)
                harness.settle();
        }
        harness.settle();
        // 11:00 whatever the order. Adding Saturday does not move Monday's next reminder.
        EXPECT_EQ(model.panel().status, RozivPanelStatus::scheduled(monday + 11 * hour));
        EXPECT_EQ(earliestPending(harness), monday + 11 * hour);
        // No order leaves the planning marked as failed.
        EXPECT_FALSE(model.reminders().schedulingFailed());
    }
}

// A welcome ended without allowing notifications opens beside the panel, which stays in front.
TEST(AppModelWelcome, PresentedWhenNotCompletedOrThePermissionIsUndecided) {
    using Status = NotificationAuthorizationStatus;
    struct Case {
        const char* name;
        bool welcomeCompleted;
        Status authorization;
        const char* opens;
    };
    // Completed with an answer given, nothing opens. Completed with the permission never asked,
    // the welcome opens beside the panel. Not completed, the welcome opens.
    const Case cases[] = {
        {"completed and allowed", true, Status::authorized, nullptr},
        {"completed and refused", true, Status::denied, nullptr},
        {"completed, permission never asked", true, Status::notDetermined,
         "welcome beside the panel"},
        {"not completed", false, Status::authorized, "welcome"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ModelHarness::Options options;
        options.welcomeCompleted = c.welcomeCompleted;
        options.authorization = c.authorization;
        ModelHarness harness(options);
        auto& model = harness.start();
        model.presentWelcomeIfNeeded();
        harness.settle();
        // A null opens means no window should have opened at all.
        EXPECT_EQ(harness.opened,
                  c.opens ? std::vector<std::string>{c.opens} : std::vector<std::string>{});
    }

    SCOPED_TRACE("unavailable data");
    ModelHarness::Options options;
    options.welcomeCompleted = false;
    ModelHarness harness(options);
    auto& model = harness.start();
    // A garbled account file reloaded by force leaves the data unavailable; the welcome is not
    // offered over it, even though it was never completed.
    harness.files.put(harness.accountFile(), "{");
    model.reload(true);
    harness.settle();
    model.presentWelcomeIfNeeded();
    // Checked without settling: no window is requested, not even a queued one.
    EXPECT_EQ(model.destination(), std::nullopt);
}

// Opening the notification settings and retrying are handled in send, never queued behind the
// actions: a queued retry would reach the queue's check of the data and be refused over the very
// data that failed, which is what the retry is for.
TEST(AppModelImmediate, SettingsOpenAtOnceAndARetryRebuildsDataThatFailed) {
    ModelHarness harness;
    auto& model = harness.start();
    // No settle between sending and checking: the settings opened within send.
    model.send(RozivViewAction::openNotificationSettings());
    EXPECT_EQ(harness.center->settingsOpened(), 1);

    const long passes = planningPasses(*harness.center);
    model.send(RozivViewAction::retry());
    // Checked before settling: a retry over good data does not mark it unavailable.
    EXPECT_FALSE(model.dataUnavailable()) << "a retry over good data forces nothing";
    harness.settle();
    // The retry leads to exactly one planning pass once the queue runs.
    EXPECT_EQ(planningPasses(*harness.center), passes + 1);
    // A retry over good data closes no window.
    EXPECT_TRUE(harness.windows.log.empty());

    // The data fails to load, then its file is mended and the person presses the retry button.
    const auto file = harness.accountFile();
    // Keeps the good file content so the file can be mended later.
    const auto saved = *harness.files.read(file);
    harness.files.put(file, "{");
    model.reload(true);
    harness.settle();
    ASSERT_TRUE(model.dataUnavailable());
    // The file is mended before the retry, so the rebuild the retry forces can succeed.
    harness.files.put(file, saved);
    harness.windows.log.clear();
    model.send(RozivViewAction::retry());
    EXPECT_FALSE(harness.windows.log.empty()) << "the windows over the failed data close at once";
    harness.settle();
    EXPECT_FALSE(model.dataUnavailable()) << "the retry rebuilt the data";
    // Two passes since the count: one after each retry. The failed forced reload planned nothing.
    EXPECT_EQ(planningPasses(*harness.center), passes + 2);
}

} // namespace
} // namespace DewlightTest
