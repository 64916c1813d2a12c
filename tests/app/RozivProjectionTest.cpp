/*
 * Tests how RozivProjection turns the state of one local computer into what the panel, the
 * preferences, the welcome screen and the menu icon show. Each test builds a Rig, which opens the
 * computer, creates its reminders, a login item and a RozivTally, and then arranges the ledger,
 * preferences, reminder fakes or clock before calling project(). project() reads the clock's
 * current time on every call, so a test that moves the clock afterwards sees the projection for
 * the new moment. Table-driven tests run each case on a fresh Rig, and SCOPED_TRACE names the case
 * in any failure.
 */
#include "app/RozivProjection.h"

#include "core/LocalPostponement.h"
#include "platform/login/LocalLoginService.h"
#include "platform/login/LoginItem.h"
#include "platform/runtime/EventLoop.h"
#include "storage/CommittedState.h"
#include "storage/PreferenceRecord.h"
#include "storage/RozivPreferenceSession.h"
#include "tests/support/LocalComputer.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace DewlightApp {
namespace {

using namespace DewlightCore;
using namespace DewlightTesting;
using namespace DewlightViews;
using DewlightPlatform::runUntilIdle;
using DewlightStorage::RozivPreferenceKey;

// The counting day every drink in this file is recorded for, built from the Monday midnight
// timestamp.
const WorkdayID monday(mondayMidnight);
// Half past nine on that Monday, inside the default working window, which by the "outside the
// working day" case opens at 09:00.
constexpr double at0930 = mondayMidnight + 9.5 * hours;

// The model's services on one local computer, and the projection a refresh would build.
struct Rig {
    // The computer is opened and its reminders made before the tally is built over its data,
    // preferences and clock; a token, when given, gives the computer an account, which the cloud
    // and problem tests rely on.
    explicit Rig(double now, std::optional<std::string> token = std::nullopt)
        : computer(now, std::move(token)) {
        computer.open();
        computer.makeReminders();
        // The LoginItem takes ownership of the service; login keeps a non-owning pointer to it
        // that stays usable while loginItem lives.
        auto service = std::make_unique<DewlightPlatform::LocalLoginService>();
        login = service.get();
        loginItem = std::make_unique<DewlightPlatform::LoginItem>(std::move(service));
        // The calendar factory always answers UTC, so hours added to mondayMidnight fall on the
        // same UTC hours the cases name.
        tally = RozivTally::make(*computer.data, computer.preferences, computer.clock,
                                 [] { return Calendar::utc(); });
    }
    // Lets every feedback timer end, so no suspended work outlives the rig.
    ~Rig() { computer.clock.advance(RozivTally::feedbackSeconds); }
    // Not copyable, since login points into the object that loginItem owns.
    Rig(const Rig&) = delete;
    Rig& operator=(const Rig&) = delete;

    // Welcome completed and notifications allowed: nothing holds the reminders back.
    void ready() {
        // An ASSERT inside a void helper returns only from the helper, so a failed welcome ends
        // ready() but not the test that called it.
        ASSERT_TRUE(computer.data->completeWelcome());
        reminders().setPermission(NotificationPermission::authorized);
    }
    // Commits drinks of the counting day straight into the ledger, each its own group.
    void drink(DrinkKind kind, int count, double at) {
        // Works on a copy of the transaction's state and commits it against the current revision
        // and account, so all drinks of one call arrive in a single commit.
        auto& transaction = computer.account().transaction();
        auto next = transaction.state();
        for (int i = 0; i < count; ++i) {
            // Ids come from the ledger's drink count, so repeated calls keep them unique; each
            // drink gets its own group "g"+id, which is why one undo takes back one drink, e.g.
            // two cups give 8 quarters and one undo leaves 4.
            const auto id = "d" + std::to_string(next.ledger.drinks().size());
            // Drinks of one call are 10 s apart, starting at `at`.
            next.ledger.recordDrink(Identity<DrinkTag>(id), Identity<ClickGroupTag>("g" + id),
                                    computer.account().writer(), monday, kind, at + 10 * i);
        }
        ASSERT_TRUE(
            transaction.commit(std::move(next), transaction.revision(), transaction.account()));
    }
    void settings(const RozivSettings& settings) { computer.preferences.setCurrent(settings); }

    DewlightReminders::RozivReminders& reminders() { return *computer.reminders; }
    // Builds a new projection on each call from the account, preferences, reminders, the tally's
    // current feedback, the login item and the clock's present time; nothing is kept between
    // calls.
    RozivProjection project() {
        return RozivProjection(computer.account(), computer.preferences, reminders(),
                               tally->feedback(), *loginItem, computer.clock.now(),
                               Calendar::utc());
    }

    LocalComputer computer;
    // Non-owning; the service itself belongs to loginItem.
    DewlightPlatform::LocalLoginService* login = nullptr;
    std::unique_ptr<DewlightPlatform::LoginItem> loginItem;
    std::shared_ptr<RozivTally> tally;
};

// Each status of the core, and what the panel says for it. The range is 3 to 5 glasses.
TEST(RozivProjection, EveryCoreStatusBecomesItsPanelStatus) {
    // Each case sets its own start time and arranges the rig itself; the expected problem defaults
    // to none.
    struct Case {
        const char* name;
        double now;
        std::function<void(Rig&)> setUp;
        RozivPanelStatus expected;
        // So that each failed status is seen to come from its own cause.
        std::optional<RozivProblem> problem = std::nullopt;
    };
    // The next reminder several cases confirm, one hour after at0930.
    const double at1030 = mondayMidnight + 10.5 * hours;
    // 19:00 on the last civil day that ends before the dates the core accepts (1e11 s after 2001
    // is 09:46:40 UTC on the day after): with only this weekday selected, the next working day
    // lies beyond them.
    const double lastEvening = 1e11 - 35200 - 5 * hours;
    // Read back through the UTC calendar, so the case selects exactly lastEvening's own weekday.
    const auto lastWeekday =
        *fromRawValue<Weekday>(Calendar::utc().components(lastEvening)->weekday);
    const Case cases[] = {
        {"failure: clock", at0930,
         [](Rig& rig) {
             rig.ready();
             rig.drink(DrinkKind::cup, 1, at0930);
             // A drink at 09:30 Monday, then the clock at 20:00 Sunday: the ledger is ahead of the
             // clock, which the panel reports as a clock problem.
             rig.computer.clock.setNow(mondayMidnight - 4 * hours);
         },
         RozivPanelStatus::failed(), RozivProblem::clock},
        {"failure: scheduling", at0930,
         [](Rig& rig) {
             rig.ready();
             // The status fails, yet no problem is expected, so neither clock nor storage is named
             // for it.
             rig.reminders().setSchedulingFailed(true);
         },
         RozivPanelStatus::failed()},
        {"next reminder", at0930,
         [=](Rig& rig) {
             rig.ready();
             // With nothing holding reminders back, the confirmed next time is what the panel
             // shows.
             rig.reminders().setConfirmedNext(at1030);
         },
         RozivPanelStatus::scheduled(at1030)},
        {"welcome required", at0930,
         [=](Rig& rig) {
             // Permission and a confirmed reminder but no ready(): the unfinished welcome alone
             // keeps the panel at preparing.
             rig.reminders().setPermission(NotificationPermission::authorized);
             rig.reminders().setConfirmedNext(at1030);
         },
         RozivPanelStatus::preparing()},
        {"reminders off", at0930,
         [](Rig& rig) {
             rig.ready();
             // Writing 0 for the reminders key turns them off; the assertion checks that through
             // the preferences before projecting.
             rig.computer.preferences.set(0, RozivPreferenceKey::reminders);
             ASSERT_FALSE(rig.computer.preferences.current().remindersEnabled());
         },
         RozivPanelStatus::off()},
        {"permission required", at0930,
         [](Rig& rig) {
             rig.ready();
             // Welcome done, but notifications are denied.
             rig.reminders().setPermission(NotificationPermission::denied);
         },
         RozivPanelStatus::permission()},
        {"outside the working day", mondayMidnight + 19 * hours, [](Rig& rig) { rig.ready(); },
         RozivPanelStatus::outside(mondayMidnight + 86400 + 9 * hours)},
        {"outside, with no next working day to be found", lastEvening,
         [=](Rig& rig) {
             rig.ready();
             // Reminders on, a 540-to-1080 window and only lastWeekday selected; at 19:00 that
             // window has closed and no later one can be found, which the panel reports as failed.
             rig.settings(RozivSettings(true, {lastWeekday}, 540, 1080, CupVolume::ml250,
                                        ReminderInterval::minutes60, false));
         },
         RozivPanelStatus::failed()},
        // The day has had enough even though a reminder is still pending.
        {"range exceeded", at0930,
         [=](Rig& rig) {
             rig.ready();
             // Five cups at 09:00 plus a sip at 09:30 make 21 quarters, above the five-glass top
             // of the range.
             rig.drink(DrinkKind::cup, 5, mondayMidnight + 9 * hours);
             rig.drink(DrinkKind::sip, 1, at0930);
             rig.reminders().setConfirmedNext(at1030);
         },
         RozivPanelStatus::enough()},
        {"scheduling", at0930, [](Rig& rig) { rig.ready(); }, RozivPanelStatus::preparing()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh Rig for each case at that case's own time, so no case sees another's drinks or
        // settings.
        Rig rig(c.now);
        c.setUp(rig);
        const auto panel = rig.project().panel;
        EXPECT_EQ(panel.status, c.expected);
        EXPECT_EQ(panel.problem, c.problem);
    }
}

TEST(RozivProjection, ADayAboveItsRangeStillRecordsButNoLongerSuggestsAGlass) {
    Rig rig(at0930);
    rig.ready();
    rig.drink(DrinkKind::cup, 5, mondayMidnight + 9 * hours);
    rig.drink(DrinkKind::sip, 1, at0930);
    const auto panel = rig.project().panel;
    // Five cups at 4 quarters each plus one sip at 1 quarter give 21.
    EXPECT_EQ(panel.quarters, 21);
    EXPECT_EQ(panel.status, RozivPanelStatus::enough());
    // Recording stays open above the range; only the glass is no longer highlighted.
    EXPECT_TRUE(panel.canRecord);
    EXPECT_FALSE(panel.highlightsGlass);
}

TEST(RozivProjection, ThreeGlassesShowTheirGroupAndFeedbackUntilTheTimerClearsIt) {
    const double half11 = mondayMidnight + 11.5 * hours;
    Rig rig(half11);
    rig.ready();
    int refreshes = 0;
    std::optional<RozivProjection> refreshed;
    // Called by the tally when its feedback timer clears; it projects again so the test can
    // inspect what a refresh at that moment would show.
    rig.tally->onFeedbackCleared = [&] {
        ++refreshes;
        refreshed = rig.project();
    };

    for (int second = 0; second < 3; ++second) {
        // advance takes a step, so subtracting now() moves the clock to 11:30:00, :01 and :02 in
        // turn.
        rig.computer.clock.advance(half11 + second - rig.computer.clock.now());
        auto recording = rig.tally->record(DrinkKind::cup);
        // The recording finishes on a later turn of the event loop, which runUntilIdle runs.
        runUntilIdle();
        const auto panel = rig.project().panel;
        // Clicks a second apart join one group, so addition and revision grow together: 1, 2, 3.
        EXPECT_EQ(panel.groupedAddition, second + 1);
        EXPECT_EQ(panel.feedbackRevision, second + 1);
    }
    const auto shown = rig.project().panel;
    // Three cups at 4 quarters each.
    EXPECT_EQ(shown.quarters, 12);
    // Undo covers the single group of three glasses, dated by its first click.
    EXPECT_EQ(shown.undo, (RozivUndoState{RozivUndoState::Drink::glass, 3, half11}));
    EXPECT_EQ(shown.moment, RozivMoment::threeGlassesInHour);
    EXPECT_TRUE(shown.canRecord);

    // The last click was at 11:30:02 and the timer lasts 3 s, so moving to 11:30:05 fires
    // onFeedbackCleared exactly once.
    rig.computer.clock.advance(half11 + 5 - rig.computer.clock.now());
    ASSERT_EQ(refreshes, 1);
    EXPECT_EQ(refreshed->panel.groupedAddition, 0);
    EXPECT_EQ(refreshed->panel.moment, std::nullopt);
    // Clearing resets the addition and the moment but keeps the revision.
    EXPECT_EQ(refreshed->panel.feedbackRevision, 3);
    EXPECT_EQ(refreshed->panel.undo, shown.undo) << "the group stays undoable";
}

// "Snoozed" holds only while the postponement still moves the day's reminders.
TEST(RozivProjection, SnoozedOnlyWhileThePostponementStillApplies) {
    const double at1000 = mondayMidnight + 10 * hours;
    // The postponement's end, LocalPostponement::delay after 10:00.
    const double at1015 = at1000 + LocalPostponement::delay;
    struct Case {
        const char* name;
        double next;
        std::optional<WorkdayID> postponedDay; // none: no postponement
        bool drinkSince;
        RozivPanelStatus expected;
    };
    const Case cases[] = {
        {"postponed, next reminder at its end", at1015, monday, false,
         RozivPanelStatus::snoozed(at1015)},
        {"postponed, next reminder after its end", at1015 + 600, monday, false,
         RozivPanelStatus::snoozed(at1015 + 600)},
        {"next reminder before its end", at1000 + 300, monday, false,
         RozivPanelStatus::scheduled(at1000 + 300)},
        {"no postponement", at1015, std::nullopt, false, RozivPanelStatus::scheduled(at1015)},
        // Left over from the day before: the planner no longer honours it.
        {"postponed yesterday", at1015, WorkdayID(mondayMidnight - 86400), false,
         RozivPanelStatus::scheduled(at1015)},
        {"a drink came after it", at1015, monday, true, RozivPanelStatus::scheduled(at1015)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig(at1000);
        rig.ready();
        // The postponement starts at 10:00 for the case's day, with no third value.
        if (c.postponedDay)
            rig.reminders().setPostponement(
                LocalPostponement(at1000, *c.postponedDay, std::nullopt));
        // A sip at 10:00, recorded after the postponement began, ends its hold on the snoozed
        // status.
        if (c.drinkSince)
            rig.drink(DrinkKind::sip, 1, at1000);
        // The confirmed next reminder is set last; at or after the postponement's end it reads
        // snoozed, before it scheduled.
        rig.reminders().setConfirmedNext(c.next);
        EXPECT_EQ(rig.project().panel.status, c.expected);
    }
}

TEST(RozivProjection, AClockProblemStopsRecordingButKeepsTheCountAndUndo) {
    Rig rig(at0930);
    rig.ready();
    // Two cups, each its own group: 8 quarters.
    rig.drink(DrinkKind::cup, 2, at0930);
    // Sunday evening: the ledger already holds Monday.
    rig.computer.clock.setNow(mondayMidnight - 4 * hours);

    const auto projection = rig.project();
    EXPECT_EQ(projection.panel.problem, RozivProblem::clock);
    EXPECT_EQ(projection.panel.status, RozivPanelStatus::failed());
    // Recording is refused, but the count and the undo stay; preferences and the welcome carry the
    // same problem.
    EXPECT_FALSE(projection.panel.canRecord);
    EXPECT_EQ(projection.panel.quarters, 8);
    ASSERT_TRUE(projection.panel.undo);
    EXPECT_EQ(projection.preferences.problem, RozivProblem::clock);
    EXPECT_EQ(projection.welcome.problem, RozivProblem::clock);

    // Undo still works with the clock behind: it takes the last cup's group, leaving 4 quarters.
    rig.tally->undo();
    EXPECT_EQ(rig.project().panel.quarters, 4);
}

TEST(RozivProjection, TheProblemShownFollowsItsRank) {
    struct Case {
        const char* name;
        std::function<void(Rig&)> setUp;
        std::optional<RozivProblem> problem;
        RozivPanelStatus status;
    };
    const double at1000 = mondayMidnight + 10 * hours;
    // The key of one synced setting in the shared store, for the initial generation.
    const auto cloudKey = [](const std::string& key) {
        return DewlightStorage::RozivPreferences::generationScope(
                   DewlightStorage::initialGeneration()) +
               ".syncedPreference.v1." + key;
    };
    const Case cases[] = {
        {"none", [](Rig&) {}, std::nullopt, RozivPanelStatus::scheduled(at1000)},
        // A failed save is the notice's to tell: the reminders are as they were.
        {"a commit that was not saved",
         [](Rig& rig) {
             // Locking the data folder makes the welcome's commit fail to save; its result is not
             // checked here, only the storage problem it leaves.
             rig.computer.files.lock(*rig.computer.files.dataFolder());
             rig.computer.data->completeWelcome();
         },
         RozivProblem::storage, RozivPanelStatus::scheduled(at1000)},
        {"a disk that is full",
         [](Rig& rig) {
             rig.computer.files.setFull(true);
             // A full disk fails the commit as well, and completeWelcome reports that with false.
             EXPECT_FALSE(rig.computer.data->completeWelcome());
         },
         RozivProblem::storage, RozivPanelStatus::scheduled(at1000)},
        {"a setting that did not read back",
         [&](Rig& rig) {
             // Bytes in the shared store that are no record: the sync will not write over them.
             rig.computer.store.set(cloudKey("start"), "damaged");
             // The start setting written now cannot read back through the shared store, which the
             // projection reports as storage.
             rig.computer.preferences.set(600, RozivPreferenceKey::start);
         },
         RozivProblem::storage, RozivPanelStatus::scheduled(at1000)},
        {"a setting this computer's settings file could not keep",
         [](Rig& rig) {
             // Every write to the defaults file fails with a no-space error, so the days setting
             // written next does not persist.
             rig.computer.defaults.failWrites(DewlightPlatform::FileFailure{
                 "/home/user/.local/state/dewlight/defaults.json", "No space left on device"});
             rig.computer.preferences.set(6, RozivPreferenceKey::days);
         },
         RozivProblem::storage, RozivPanelStatus::scheduled(at1000)},
        {"stored settings that break the rules",
         [](Rig& rig) {
             // Wraps a payload in a PreferenceRecord and serializes it to JSON bytes for the
             // defaults store.
             const auto record = [](const char* payload) {
                 return QByteArray::fromStdString(Json::serialize(
                     Json::encode(DewlightStorage::KestraPreferencesCore::PreferenceRecord(
                         1, "X", QByteArray(payload)))));
             };
             // The keys are prefixed with the session id and the initial generation's scope.
             const auto scope = rig.computer.account().session().id + "." +
                                DewlightStorage::RozivPreferences::generationScope(
                                    DewlightStorage::initialGeneration());
             // Start and end go straight into the defaults with payloads "720" and "750"; loading
             // them throws StorageError, and the problem reported is settings rather than storage.
             rig.computer.defaults.setBytes(scope + ".syncedPreference.v1.start", record("720"));
             rig.computer.defaults.setBytes(scope + ".syncedPreference.v1.end", record("750"));
             EXPECT_THROW(rig.computer.preferences.store()->session->load(),
                          DewlightStorage::StorageError);
         },
         RozivProblem::settings, RozivPanelStatus::scheduled(at1000)},
        // Storage outranks the clock in the status; the problem says what to fix first.
        {"storage and clock",
         [](Rig& rig) {
             // A cup on Monday, a failed save and then the clock at Sunday 20:00: both problems at
             // once.
             rig.drink(DrinkKind::cup, 1, at0930);
             rig.computer.files.lock(*rig.computer.files.dataFolder());
             rig.computer.data->completeWelcome();
             rig.computer.clock.setNow(mondayMidnight - 4 * hours);
         },
         RozivProblem::clock, RozivPanelStatus::failed()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case has an account token and a reminder confirmed at 10:00, so a case that
        // changes nothing reads scheduled(at1000).
        Rig rig(at0930, "token");
        rig.ready();
        rig.reminders().setConfirmedNext(at1000);
        c.setUp(rig);
        const auto projection = rig.project();
        EXPECT_EQ(projection.panel.problem, c.problem);
        EXPECT_EQ(projection.preferences.problem, c.problem);
        EXPECT_EQ(projection.welcome.problem, c.problem);
        EXPECT_EQ(projection.panel.status, c.status);
    }
}

TEST(RozivProjection, TheCloudLineSaysWhereTheDataLives) {
    struct Case {
        const char* name;
        std::optional<std::string> token;
        std::function<void(Rig&)> setUp;
        RozivCloudState cloud;
        bool canRecord;
    };
    const Case cases[] = {
        {"no account", std::nullopt, [](Rig&) {}, RozivCloudState::localOnly, true},
        // Without an account nothing of the cloud counts.
        {"no account, cloud failed", std::nullopt,
         [](Rig& rig) {
             // A failure reported without an account still reads localOnly and leaves recording
             // open.
             rig.computer.account().cloud().report(DewlightStorage::CloudStorage::State::failed);
         },
         RozivCloudState::localOnly, true},
        {"account, all well", "token", [](Rig&) {}, RozivCloudState::available, true},
        {"account, the cloud failed", "token",
         [](Rig& rig) {
             rig.computer.account().cloud().report(DewlightStorage::CloudStorage::State::failed);
         },
         RozivCloudState::failed, true},
        // Another account signed in: the fence is closed until the data is rebuilt.
        {"account switch under way", "token",
         [](Rig& rig) { rig.computer.tokens.setToken("another-token"); }, RozivCloudState::failed,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The token decides whether the computer has an account at all.
        Rig rig(at0930, c.token);
        rig.ready();
        c.setUp(rig);
        const auto panel = rig.project().panel;
        EXPECT_EQ(panel.cloud, c.cloud);
        EXPECT_EQ(panel.canRecord, c.canRecord);
    }
}

TEST(RozivProjection, PreferencesNumberTheDaysFromMonday) {
    struct Case {
        std::set<Weekday> weekdays;
        std::set<std::int64_t> days;
    };
    const Case cases[] = {
        {{Weekday::monday, Weekday::wednesday, Weekday::sunday}, {1, 3, 7}},
        {{Weekday::saturday}, {6}},
        {{Weekday::sunday, Weekday::monday, Weekday::tuesday, Weekday::wednesday, Weekday::thursday,
          Weekday::friday, Weekday::saturday},
         {1, 2, 3, 4, 5, 6, 7}},
    };
    for (const auto& c : cases) {
        Rig rig(at0930);
        // The window, cup volume and interval are held fixed and only the weekdays vary; days come
        // back numbered Monday 1 through Sunday 7.
        rig.settings(RozivSettings(true, c.weekdays, 480, 1200, CupVolume::ml500,
                                   ReminderInterval::minutes90, false));
        EXPECT_EQ(rig.project().preferences.days, c.days);
    }

    Rig rig(at0930);
    // Reminders off, Monday only, and then the login item is enabled.
    rig.settings(RozivSettings(false, {Weekday::monday}, 480, 1200, CupVolume::ml500,
                               ReminderInterval::minutes90, false));
    rig.loginItem->setEnabled(true);
    const auto preferences = rig.project().preferences;
    // The whole state is compared at once, so any field that differs fails the test.
    const RozivPreferencesState expected{480, 1200, {1}, 500, 90, true, 2, 3, false, std::nullopt};
    EXPECT_EQ(preferences, expected);
}

TEST(RozivProjection, AFreshInstallIsPreparingAndAsksForPermission) {
    // No ready(): the welcome is unfinished and permission was never asked.
    Rig rig(at0930);
    const auto projection = rig.project();
    EXPECT_EQ(projection.panel.status, RozivPanelStatus::preparing());
    EXPECT_EQ(projection.panel.permission, RozivPermissionState::notAsked);
    EXPECT_EQ(projection.welcome.permission, RozivPermissionState::notAsked);
    EXPECT_EQ(projection.panel.cloud, RozivCloudState::localOnly);
    // The warning symbol shows while setup is unfinished.
    EXPECT_EQ(projection.menuSymbol, "exclamationmark.triangle.fill");
    EXPECT_TRUE(projection.panel.canRecord);
    // The range of 3 to 5 glasses the file's first test relies on.
    EXPECT_EQ(projection.panel.lowerRange, 3);
    EXPECT_EQ(projection.panel.upperRange, 5);
}

TEST(RozivProjection, TheMenuSymbolFollowsTheIcon) {
    struct Case {
        const char* name;
        double now;
        std::function<void(Rig&)> setUp;
        const char* symbol;
    };
    const Case cases[] = {
        {"reminders running", at0930, [](Rig& rig) { rig.ready(); }, "drop.fill"},
        {"evening", mondayMidnight + 19 * hours, [](Rig& rig) { rig.ready(); }, "drop"},
        {"notifications refused", at0930,
         [](Rig& rig) {
             rig.ready();
             rig.reminders().setPermission(NotificationPermission::denied);
         },
         "exclamationmark.triangle.fill"},
        // A moment no window can be found for: nothing is projected.
        {"beyond the calendar", 2e11, [](Rig& rig) { rig.ready(); }, "drop"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case projects at its own time; at 2e11, later than the dates the core accepts, the
        // symbol falls back to "drop".
        Rig rig(c.now);
        c.setUp(rig);
        EXPECT_EQ(rig.project().menuSymbol, c.symbol);
    }
}

TEST(RozivProjection, WithoutAWindowThePanelKeepsItsDefaults) {
    // 2e11 lies past the dates the core accepts, so no working window exists: the panel keeps its
    // defaults, yet it reports a clock problem and refuses recording.
    Rig rig(2e11);
    rig.ready();
    const auto panel = rig.project().panel;
    EXPECT_EQ(panel.status, RozivPanelStatus::preparing());
    EXPECT_EQ(panel.problem, RozivProblem::clock);
    EXPECT_FALSE(panel.canRecord);
    EXPECT_EQ(panel.quarters, 0);
    EXPECT_EQ(panel.undo, std::nullopt);
}

} // namespace
} // namespace DewlightApp
