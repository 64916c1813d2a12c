/*
 * Turns the account data, the user's preferences, the reminder state and the latest click feedback
 * into the plain state shown by the panel, preferences and welcome views. Fixed tables map core
 * and service cases onto view cases. Helpers choose the problem notice, the cloud badge and the
 * status line. The constructor first fills the panel with neutral defaults, then resolves the
 * counting day and the workday window. Only when a window exists does it run PanelProjection and
 * overwrite the counts, status, undo and menu symbol. A clock failure on the counting day becomes
 * the clock problem in all three views.
 */
#include "app/RozivProjection.h"

#include "core/CountingDayResolver.h"
#include "core/DomainError.h"
#include "core/HydrationRange.h"
#include "core/PanelProjection.h"
#include "core/RawEnum.h"
#include "core/WorkdayResolver.h"
#include "platform/login/LoginItem.h"
#include "reminders/RozivReminders.h"
#include "storage/PreferenceSync.h"
#include "storage/RozivAccountData.h"
#include "storage/RozivPreferences.h"

#include <array>
#include <optional>
#include <string_view>
#include <utility>

namespace DewlightApp {

using namespace DewlightCore;
using namespace DewlightViews;
using DewlightStorage::ApplicationIssue;
using DewlightStorage::RozivPreferenceFailure;

namespace {

// One table per mapping from the core's and the services' cases to what the views show.
template <class From, class To, std::size_t N>
constexpr To mapped(const std::array<std::pair<From, To>, N>& table, From value) {
    // A linear scan; each table holds two or three pairs, so nothing faster is needed.
    for (const auto& [from, to] : table)
        if (from == value)
            return to;
    return table[0].second; // unreachable: every table lists every case
}

// Maps the core's notification permission onto the view's permission state.
constexpr std::array<std::pair<NotificationPermission, RozivPermissionState>, 3> permissions{{
    {NotificationPermission::notDetermined, RozivPermissionState::notAsked},
    {NotificationPermission::authorized, RozivPermissionState::allowed},
    {NotificationPermission::denied, RozivPermissionState::denied},
}};

using Question = DewlightReminders::RozivReminders::Question;
constexpr std::array<std::pair<Question, DewlightViews::RozivPermissionQuestion>, 3> questions{{
    {Question::idle, DewlightViews::RozivPermissionQuestion::idle},
    {Question::asking, DewlightViews::RozivPermissionQuestion::asking},
    {Question::unanswered, DewlightViews::RozivPermissionQuestion::unanswered},
}};

// Maps the core's panel moment onto the moment the view animates.
constexpr std::array<std::pair<PanelMoment, RozivMoment>, 3> moments{{
    {PanelMoment::fourthSip, RozivMoment::fourSips},
    {PanelMoment::threeCupsInHour, RozivMoment::threeGlassesInHour},
    {PanelMoment::rangeExceeded, RozivMoment::aboveRange},
}};

// Symbol names stay string views over literals, so the tables can be constexpr.
constexpr std::array<std::pair<MenuIcon, std::string_view>, 3> menuSymbols{{
    {MenuIcon::filled, "drop.fill"},
    {MenuIcon::outline, "drop"},
    {MenuIcon::permissionWarning, "exclamationmark.triangle.fill"},
}};

constexpr std::array<std::pair<DrinkKind, RozivUndoState::Drink>, 2> undoDrinks{{
    {DrinkKind::cup, RozivUndoState::Drink::glass},
    {DrinkKind::sip, RozivUndoState::Drink::sip},
}};

// Views number days Monday 1 to Sunday 7; a weekday's raw value counts from Sunday 1.
std::int64_t viewDay(Weekday weekday) {
    // Sunday has raw value 1, giving (1+5)%7+1 = 7. Monday has raw value 2, giving 0+1 = 1.
    // Saturday has raw value 7, giving 12%7+1 = 6.
    return (rawValue(weekday) + 5) % 7 + 1;
}

// No moment stays no moment; only a present one goes through the table.
std::optional<RozivMoment> viewMoment(std::optional<PanelMoment> moment) {
    if (!moment)
        return std::nullopt;
    return mapped(moments, *moment);
}

// The problem the user should act on, before the clock is looked at.
std::optional<RozivProblem> problemOf(const DewlightStorage::RozivAccountData& data,
                                      const DewlightStorage::RozivPreferences& preferences) {
    // Preferences can have no store. The transaction's issue is then the only source of a problem.
    const auto* store = preferences.store();
    const auto* failures = store ? &store->session->failures() : nullptr;
    // Storage outranks settings: with both notSaved and invalidSettings recorded, the notice is
    // storage.
    if (data.transaction().issue() == ApplicationIssue::storage ||
        (failures && failures->contains(RozivPreferenceFailure::notSaved)))
        return RozivProblem::storage;
    if (failures && failures->contains(RozivPreferenceFailure::invalidSettings))
        return RozivProblem::settings;
    return std::nullopt;
}

RozivCloudState cloudOf(const DewlightStorage::RozivAccountData& data,
                        const DewlightStorage::RozivPreferences& preferences) {
    // The checks are ordered. A folder that cannot be reached reads as syncing even if it would
    // also refuse writes. Refused writes, an unhealthy store and a preference sync issue each read
    // as failed. Only an open fence gives available.
    if (!data.session().cloudAvailable)
        return RozivCloudState::localOnly;
    if (!data.cloud().reachable())
        return RozivCloudState::syncing; // counted here, written once the folder is back
    if (data.cloud().refusesWrites())
        return RozivCloudState::failed;
    if (data.cloud().state() != DewlightStorage::CloudStorage::State::healthy)
        return RozivCloudState::failed;
    if (const auto* store = preferences.store(); store && store->session->sync().issue())
        return RozivCloudState::failed;
    return data.fence().isOpen() ? RozivCloudState::available : RozivCloudState::failed;
}

RozivPanelStatus statusOf(const PanelStatus& status, Date now, const RozivSettings& settings,
                          const Calendar& calendar) {
    // Every listed case returns inside the switch. The return after it covers a kind value outside
    // those cases.
    switch (status.kind()) {
    case PanelStatus::Case::failure:
        return RozivPanelStatus::failed();
    case PanelStatus::Case::nextReminder:
        return RozivPanelStatus::scheduled(*status.reminderDate());
    case PanelStatus::Case::welcomeRequired:
        return RozivPanelStatus::preparing();
    case PanelStatus::Case::remindersOff:
        return RozivPanelStatus::off();
    case PanelStatus::Case::permissionRequired:
        return RozivPanelStatus::permission();
    case PanelStatus::Case::outsideWorkday:
        // The status needs the start of the next workday. If the resolver throws a DomainError,
        // the status falls back to failed.
        try {
            return RozivPanelStatus::outside(
                WorkdayResolver::workdayAfter(now, settings, calendar).start());
        } catch (const DomainError&) {
            return RozivPanelStatus::failed();
        }
    case PanelStatus::Case::rangeExceeded:
        return RozivPanelStatus::enough();
    case PanelStatus::Case::scheduling:
        return RozivPanelStatus::preparing();
    }
    return RozivPanelStatus::failed();
}

// "Snoozed" only while the postponement still moves the day's reminders: the planner honours it
// only for the day it was made on and while no drink came after it, so a stale one (yesterday's,
// or one a drink has overtaken) must not claim to hold the next reminder back.
bool isSnoozed(const DewlightReminders::RozivReminders& reminders, const PanelStatus& status,
               const HydrationLedger& ledger, std::optional<WorkdayID> countingDay) {
    // Snoozed needs a postponement and a confirmed next reminder no earlier than its until time.
    // It also needs a nextReminder status and a known counting day. Example: postponed until 11:00
    // with the next reminder at 10:45 is not snoozed, because the postponement is not what set
    // that time.
    const auto& postponement = reminders.postponement();
    const auto next = reminders.confirmedNext();
    if (!postponement || !next || *next < postponement->until() ||
        status.kind() != PanelStatus::Case::nextReminder || !countingDay)
        return false;
    const auto latest = ledger.latestDrink(*countingDay);
    // The postponement is checked against the day's latest drink id, or against no drink when none
    // was recorded that day.
    return postponement->matches(*countingDay, latest ? std::optional(latest->id()) : std::nullopt);
}

} // namespace

// Builds the preferences view state from settings alone. Days are renumbered Monday 1 to Sunday 7,
// and the cup range comes from the same HydrationRange the panel uses.
RozivPreferencesState preferencesOf(const RozivSettings& settings, bool opensAtLogin,
                                    std::optional<RozivProblem> problem) {
    const HydrationRange range(settings);
    RozivPreferencesState preferences;
    preferences.startMinute = settings.startMinute();
    preferences.endMinute = settings.endMinute();
    for (const Weekday weekday : settings.weekdays())
        preferences.days.insert(viewDay(weekday));
    preferences.glassMilliliters = rawValue(settings.cupVolume());
    preferences.intervalMinutes = rawValue(settings.interval());
    preferences.opensAtLogin = opensAtLogin;
    preferences.lowerRange = range.minimumCups();
    preferences.upperRange = range.maximumCups();
    // The projection never reports an erase in progress; this field is always false here.
    preferences.isErasing = false;
    preferences.problem = std::move(problem);
    return preferences;
}

RozivProjection::RozivProjection(const DewlightStorage::RozivAccountData& data,
                                 const DewlightStorage::RozivPreferences& userPreferences,
                                 const DewlightReminders::RozivReminders& reminders,
                                 const RozivFeedback& feedback,
                                 const DewlightPlatform::LoginItem& loginItem, Date now,
                                 const Calendar& calendar)
    : menuSymbol(mapped(menuSymbols, MenuIcon::outline)) {
    const RozivSettings& settings = userPreferences.current();
    const HydrationRange range(settings);
    const auto permission = mapped(permissions, reminders.permission());
    const DewlightViews::RozivPermissionHelp help{reminders.canOpenSettings(),
                                                  mapped(questions, reminders.question())};
    const auto& state = data.transaction().state();
    const HydrationLedger& ledger = state.ledger;
    // The stored problem is found before the clock is consulted. problem may later become the
    // clock problem.
    const auto stored = problemOf(data, userPreferences);
    auto problem = stored;

    // Until a window is resolved the panel records nothing, shows zero quarters and reads as
    // preparing.
    panel.status = RozivPanelStatus::preparing();
    panel.remindersEnabled = settings.remindersEnabled();
    panel.quarters = 0;
    panel.lowerRange = range.minimumCups();
    panel.upperRange = range.maximumCups();
    panel.canRecord = false;
    panel.highlightsGlass = false;
    panel.undo = std::nullopt;
    panel.groupedAddition = feedback.addition;
    panel.feedbackRevision = feedback.revision;
    panel.moment = viewMoment(feedback.moment);
    panel.problem = problem;
    panel.permission = permission;
    panel.permissionHelp = help;
    panel.cloud = cloudOf(data, userPreferences);

    std::optional<WorkdayID> countingDay;
    bool clockFailed = false;
    try {
        // When the clock cannot give a counting day, the latest workday in the ledger is used
        // instead. The clock problem then replaces any storage or settings problem in the panel.
        countingDay = CountingDayResolver::countingDay(now, settings, calendar, ledger);
    } catch (const DomainError&) {
        countingDay = CountingDayResolver::latestWorkday(ledger);
        clockFailed = true;
        problem = RozivProblem::clock;
        panel.problem = problem;
    }

    std::optional<Workday> window;
    try {
        window = WorkdayResolver::workdayAtOrBefore(now, settings, calendar);
    } catch (const DomainError&) {
        // No window to project against: the panel keeps its defaults.
    }

    if (window) {
        // A save that failed (a full disk, say) leaves the reminders as they were: the storage
        // notice says what is wrong, and the status goes on telling the next reminder.
        std::optional<PanelFailure> failure;
        // A clock failure outranks a scheduling failure as the reason passed to the core.
        if (clockFailed)
            failure = PanelFailure::clock;
        else if (reminders.schedulingFailed())
            failure = PanelFailure::scheduling;

        const PanelProjection core({
            .settings = settings,
            .ledger = ledger,
            .workday = *window,
            .now = now,
            .permission = reminders.permission(),
            .welcomeCompleted = state.welcomeCompleted,
            .nextReminder = reminders.confirmedNext(),
            .failure = failure,
            .suppressAnimation = false,
            .countingDay = countingDay,
        });
        panel.quarters = core.quarters();
        // Recording also needs the account data to be current, whatever the core allows.
        panel.canRecord = core.canRecord() && data.isCurrent();
        panel.highlightsGlass = core.highlightCup();
        // The snoozed status can dereference confirmedNext, because isSnoozed returns true only
        // when it is set.
        panel.status = isSnoozed(reminders, core.status(), ledger, countingDay)
                           ? RozivPanelStatus::snoozed(*reminders.confirmedNext())
                           : statusOf(core.status(), now, settings, calendar);
        // Undo is shown only when the core names a group. The table maps cup to glass.
        if (const auto& group = core.undoGroup())
            panel.undo = RozivUndoState{mapped(undoDrinks, group->kind), group->clickCount,
                                        group->firstTimestamp};
        menuSymbol = mapped(menuSymbols, core.menuIcon());
    }

    // The preferences view gets the same problem as the panel, including a clock problem.
    preferences = preferencesOf(settings, loginItem.enabled(), problem);

    // The welcome view shares the permission, its help and the problem with the panel.
    welcome.permission = permission;
    welcome.problem = problem;
    welcome.permissionHelp = help;
}

} // namespace DewlightApp
