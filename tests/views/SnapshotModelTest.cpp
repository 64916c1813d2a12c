/*
 * Checks the snapshot model, which builds fixed view states from command-line arguments and a
 * calendar. The `model` helper gives the arguments argv's shape and builds the model in a chosen
 * zone, Los Angeles by default. The tests compare the panel, preferences and welcome states with
 * expected values, including the local times the panel reads in several zones. They then vary the
 * panel through `--snapshot-state` and confirm that sending actions neither changes a state nor
 * emits a change signal.
 */
#include "platform/calendar/Calendar.h"
#include "tests/support/ViewStatePrinting.h"
#include "ui/Localization.h"
#include "views/RozivPanelTexts.h"
#include "views/RozivSnapshotModel.h"

#include <QSignalSpy>
#include <functional>
#include <gtest/gtest.h>

using namespace DewlightViews;
using DewlightPlatform::Calendar;

namespace {

// A narrow no-break space, which the expected time texts below place before "PM".
const QString nnbsp = QString(QChar(0x202F));

RozivSnapshotModel model(QStringList arguments, const char* zone = "America/Los_Angeles") {
    // Prepends a program name so the list has argv's shape, with the snapshot flags after it.
    arguments.prepend(QStringLiteral("dewlight"));
    return RozivSnapshotModel(arguments, Calendar::gregorian(zone));
}

TEST(RozivSnapshotModel, PanelReadsTheSameLocalTimesInEveryZone) {
    // One localizer serves every zone, so only the calendar changes between rounds.
    const auto english = ui::shippedLocalizer(QLocale("en_US"));
    for (const char* zone : {"America/Los_Angeles", "Asia/Tokyo", "UTC"}) {
        SCOPED_TRACE(zone);
        const auto calendar = Calendar::gregorian(zone);
        // Empty arguments give the demonstration state.
        const RozivSnapshotModel snapshot({}, calendar);
        const RozivFormat format(QLocale("en_US"), calendar);
        const auto& panel = snapshot.panel();
        // The reminder reads 2:30 PM in each zone, so the demonstration places its dates by the
        // zone's local day rather than at a fixed instant.
        EXPECT_EQ(statusLine(panel.status, format).localized(english),
                  "Next reminder at 2:30" + nnbsp + "PM");
        // A value of 7 quarters reads as "1¾ glasses": one whole glass plus three quarters.
        EXPECT_EQ(format.countText(panel.quarters).localized(english), "1¾ glasses");
        // The undo reads 2:00 PM, 1'800 seconds (half an hour) before the 2:30 PM reminder.
        EXPECT_EQ(undoTitle(panel.undo, format, english).localized(english),
                  "Undo 3 sips from 2:00" + nnbsp + "PM");
    }
}

// The demonstration panel in Los Angeles: 08:00 UTC is 01:00 PDT, so the day starts at 07:00 UTC.
TEST(RozivSnapshotModel, DemonstrationState) {
    constexpr Date reminder = 814435200 - 3600 + 52'200; // local midnight (07:00 UTC) + 14:30
    // Uses the default Los Angeles zone, which the reminder constant assumes.
    const auto snapshot = model({});
    const RozivPanelState panel{
        .status = RozivPanelStatus::scheduled(reminder),
        .remindersEnabled = true,
        .quarters = 7,
        .lowerRange = 3,
        .upperRange = 5,
        .canRecord = true,
        .highlightsGlass = true,
        .undo = RozivUndoState{RozivUndoState::Drink::sip, 3, reminder - 1'800},
        .groupedAddition = 0,
        .feedbackRevision = 0,
        .moment = std::nullopt,
        .problem = std::nullopt,
        .permission = RozivPermissionState::allowed,
        .cloud = RozivCloudState::available,
        .permissionHelp = {},
    };
    // Compared whole, so any demonstration field set differently fails here.
    EXPECT_EQ(snapshot.panel(), panel);
    // The fields are, in order: start 540 (09:00), end 1080 (18:00), days 1–5, 250 ml, 60 minutes,
    // login off, range 3–5, not erasing, and no problem.
    const RozivPreferencesState preferences{540, 1080, {1, 2, 3, 4, 5}, 250,         60, false,
                                            3,   5,    false,           std::nullopt};
    EXPECT_EQ(snapshot.preferences(), preferences);
    // The welcome carries the same allowed permission and nothing else.
    EXPECT_EQ(snapshot.welcome(), (RozivWelcomeState{RozivPermissionState::allowed, {}, {}}));
}

TEST(RozivSnapshotModel, StateVariants) {
    using P = RozivPanelState;
    // Each case pairs arguments with the edit that turns the demonstration panel into the expected
    // one.
    struct Case {
        QStringList arguments;
        std::function<void(P&)> change;
    };
    // Keeps the demonstration unchanged, for arguments the model must ignore.
    const auto none = [](P&) {};
    const Case cases[] = {
        {{"--snapshot-state", "denied"},
         [](P& p) {
             p.status = RozivPanelStatus::permission();
             p.permission = RozivPermissionState::denied;
             // Only the denied case offers the settings shortcut; not-asked leaves it as in the
             // demonstration.
             p.permissionHelp.canOpenSettings = true;
         }},
        {{"--snapshot-state", "not-asked"},
         [](P& p) {
             p.status = RozivPanelStatus::permission();
             p.permission = RozivPermissionState::notAsked;
         }},
        {{"--snapshot-state", "off"},
         [](P& p) {
             p.status = RozivPanelStatus::off();
             p.remindersEnabled = false;
         }},
        {{"--snapshot-state", "local"}, [](P& p) { p.cloud = RozivCloudState::localOnly; }},
        {{"--snapshot-state", "four-sips"},
         [](P& p) {
             p.quarters = 4;
             p.moment = RozivMoment::fourSips;
         }},
        {{"--snapshot-state", "three-glasses"},
         [](P& p) {
             p.quarters = 12;
             p.moment = RozivMoment::threeGlassesInHour;
         }},
        {{"--snapshot-state", "above-range"},
         [](P& p) {
             p.quarters = 21;
             p.moment = RozivMoment::aboveRange;
             // Above the range, the status becomes enough as well as the moment changing.
             p.status = RozivPanelStatus::enough();
         }},
        {{"--snapshot-state", "failed"},
         [](P& p) {
             p.problem = RozivProblem::reminders;
             p.status = RozivPanelStatus::failed();
         }},
        {{"--snapshot-state", "long-range"},
         [](P& p) {
             p.lowerRange = 11;
             p.upperRange = 16;
         }},
        // Compared exactly; unknown or missing values leave the demonstration.
        {{"--snapshot-state", "FAILED"}, none},
        {{"--snapshot-state", "sunny"}, none},
        {{"--snapshot-state", ""}, none},
        {{"--snapshot-state"}, none},
        {{"--snapshot-state=failed"}, none},
        // Only the first occurrence counts, and its value is taken even when it looks like a flag.
        {{"--snapshot-state", "off", "--snapshot-state", "local"},
         [](P& p) {
             p.status = RozivPanelStatus::off();
             p.remindersEnabled = false;
         }},
        {{"--snapshot-state", "--snapshot-file", "local"}, none},
        {{"--snapshot-welcome", "--snapshot-state", "local", "--snapshot-file", "-"},
         [](P& p) { p.cloud = RozivCloudState::localOnly; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        // The expected panel comes from a fresh default model each round, so one case's edit
        // cannot leak into the next.
        auto expected = model({}).panel(); // the demonstration, checked above
        c.change(expected);
        const auto snapshot = model(c.arguments);
        EXPECT_EQ(snapshot.panel(), expected);
        // The welcome's permission must follow the panel's, so denied and not-asked reach both
        // states.
        EXPECT_EQ(snapshot.welcome().permission, expected.permission);
    }
}

TEST(RozivSnapshotModel, AcceptsEveryActionAndChangesNothing) {
    // Starts from the failed variant, so the states held differ from the demonstration while every
    // action kind is sent once.
    auto snapshot = model({"--snapshot-state", "failed"});
    const auto panel = snapshot.panel();
    const auto preferences = snapshot.preferences();
    const auto welcome = snapshot.welcome();
    QSignalSpy panelChanged(&snapshot, &DewlightViewModel::panelChanged);
    QSignalSpy preferencesChanged(&snapshot, &DewlightViewModel::preferencesChanged);
    QSignalSpy welcomeChanged(&snapshot, &DewlightViewModel::welcomeChanged);
    // Sends through the `DewlightViewModel` interface, the same entry point the spies' signals
    // belong to.
    DewlightViewModel& viewModel = snapshot;
    for (const auto& action : {
             RozivViewAction::reminders(false),
             RozivViewAction::startMinute(600),
             RozivViewAction::endMinute(900),
             RozivViewAction::day(1),
             RozivViewAction::glassMilliliters(500),
             RozivViewAction::intervalMinutes(30),
             RozivViewAction::login(true),
             RozivViewAction::drinkGlass(),
             RozivViewAction::drinkSip(),
             RozivViewAction::undo(),
             RozivViewAction::requestNotifications(),
             RozivViewAction::openNotificationSettings(),
             RozivViewAction::retry(),
             RozivViewAction::erase(),
             RozivViewAction::openPreferences(),
             RozivViewAction::openWelcome(),
             RozivViewAction::completeWelcome(),
         })
        viewModel.send(action);
    EXPECT_EQ(snapshot.panel(), panel);
    EXPECT_EQ(snapshot.preferences(), preferences);
    EXPECT_EQ(snapshot.welcome(), welcome);
    // The sum is zero only if none of the three signals fired.
    EXPECT_EQ(panelChanged.count() + preferencesChanged.count() + welcomeChanged.count(), 0);
}

} // namespace
