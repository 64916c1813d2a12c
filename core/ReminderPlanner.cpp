/*
 * Lays out the coming working days' reminders as a deterministic plan. It walks from the day at or
 * before now up to the first day starting at or after the horizon end. Within each day it spaces
 * firing moments one step apart inside the window and keeps only those strictly between now and
 * the horizon end. Each moment takes a phrase from a four-entry rotation keyed by the calendar day
 * and the slot, except the last slot of the week's last working day. Input checks run first and
 * throw before anything is planned.
 */
#include "core/ReminderPlanner.h"

#include "core/HydrationRange.h"
#include "core/ReminderInterval.h"
#include "core/WorkdayResolver.h"

#include <algorithm>
#include <array>
#include <bit>
#include <utility>

namespace DewlightCore {

namespace {

// Four entries, matching the two low bits that rotatingPhrase uses to pick one.
constexpr std::array<ReminderPhrase, 4> rotation{
    ReminderPhrase::timeForRoziv,
    ReminderPhrase::smallPause,
    ReminderPhrase::aSipCounts,
    ReminderPhrase::rozivMoment,
};

// The day's share of the phrase rotation: year × 372 + month × 31 + day of the window's start
// in the user's calendar, so neighbouring days start the rotation at different phrases.
std::int64_t dayRotationBase(const Workday& day, const Calendar& calendar) {
    const auto fields = calendar.components(day.start());
    // Without calendar fields every day starts the rotation at the same phrase.
    if (!fields)
        return 0;
    return std::int64_t{fields->year} * 372 + std::int64_t{fields->month} * 31 + fields->day;
}

ReminderPhrase rotatingPhrase(std::int64_t dayBase, Date moment, const Workday& day,
                              double baseStep) {
    // Slots count base intervals even on a day whose step has doubled, so the rotation keeps
    // its pace with the clock.
    const auto slot = static_cast<std::int64_t>((moment - day.start()) / baseStep);
    // The lowest two bits of the two's-complement sum: 0 to 3 for a negative sum too.
    const auto index =
        (static_cast<std::uint64_t>(dayBase) + static_cast<std::uint64_t>(slot)) & 3U;
    // With dayBase 5 and slot 3, (5 + 3) & 3 is 0, which picks timeForRoziv.
    return rotation[index];
}

} // namespace

std::string ReminderPlanner::reminderIdentity(WorkdayID workday, Date moment) {
    // bit_cast keeps the exact double, so two moments that differ in any bit get different
    // identities.
    return "roziv." + std::to_string(std::bit_cast<std::uint64_t>(workday.civilDate())) + "." +
           std::to_string(std::bit_cast<std::uint64_t>(moment));
}

ReminderPlan ReminderPlanner::plan(const Request& request) {
    const auto& [settings, ledger, account, now, calendar, permission, planningAllowed,
                 postponement, horizonEnd, maximumItems] = request;
    DateRule::check(now);
    DateRule::check(horizonEnd);
    // The horizon may reach exactly longestHorizon seconds past now, but no further.
    if (!(horizonEnd > now) || horizonEnd - now > longestHorizon)
        throw DomainError::invalidPlan();
    if (maximumItems < 1 || maximumItems > largestPlan)
        throw DomainError::invalidPlan();

    ReminderPlan plan{.items = {}, .requestedHorizonEnd = horizonEnd, .truncated = false};
    // Each of these cases returns an empty, untruncated plan without looking at the ledger or
    // calendar.
    if (!settings.remindersEnabled() || permission != NotificationPermission::authorized ||
        !planningAllowed)
        return plan;

    const HydrationRange range(settings);
    const std::int64_t minimumQuarters = 4 * range.minimumCups();
    const std::int64_t maximumQuarters = 4 * range.maximumCups();
    const double baseStep = seconds(settings.interval());
    const auto limit = static_cast<std::size_t>(maximumItems);

    // Starting at or before now catches a window already in progress. Each following day is
    // searched from the current day's start.
    for (Workday day = WorkdayResolver::workdayAtOrBefore(now, settings, calendar);
         day.start() < horizonEnd;
         day = WorkdayResolver::workdayAfter(day.start(), settings, calendar)) {
        const std::int64_t dayQuarters = ledger.quarters(day.id());
        // Only a count above the upper end skips the day; a day exactly at maximumQuarters still
        // gets reminders, at the doubled step.
        if (dayQuarters > maximumQuarters)
            continue;

        const std::optional<DrinkRecord> latest = ledger.latestDrink(day.id());
        const DrinkRecord* last = latest ? &*latest : nullptr;
        // With a lower end of 6 glasses (24 quarters) and an 1800 s interval, a day at 24 quarters
        // or more steps every 3600 s.
        const double step = dayQuarters < minimumQuarters ? baseStep : 2 * baseStep;
        // A drink logged before the window's start counts from the start instead.
        Date moment = (last ? std::max(last->timestamp(), day.start()) : day.start()) + step;
        // A matching postponement replaces only the first moment; later moments still follow one
        // step apart from it.
        if (postponement &&
            postponement->matches(day.id(), last ? std::optional(last->id()) : std::nullopt))
            moment = postponement->until();

        const std::int64_t dayBase = dayRotationBase(day, calendar);
        // Resolved at most once per day, and only when a last slot is actually about to be
        // planned.
        std::optional<bool> lastOfWeek;
        for (; moment < day.end(); moment += step) {
            // A slot is last when the next one would reach the window's end.
            const bool lastSlot = moment + step >= day.end();
            // Moments at or before now still advance the loop; they are only left out of the plan.
            if (!(moment > now && moment < horizonEnd))
                continue;
            // The check comes before pushing, so a plan that ends exactly at the limit with
            // nothing more stays untruncated. Truncated means a further qualifying moment existed.
            if (plan.items.size() == limit) {
                plan.truncated = true;
                return plan;
            }
            if (lastSlot && !lastOfWeek)
                lastOfWeek = WorkdayResolver::isLastWorkdayOfWeek(day, settings, calendar);
            const ReminderPhrase phrase = lastSlot && *lastOfWeek
                                              ? ReminderPhrase::weekComplete
                                              : rotatingPhrase(dayBase, moment, day, baseStep);
            // Can throw invalidPayload, for example for a postponed moment outside the day's
            // reach.
            ReminderPayload payload(account, ledger.generation(), day.id(),
                                    Identity<ReminderTag>(reminderIdentity(day.id(), moment)),
                                    moment);
            // Exact double equality: only a moment precisely 3600 s after the latest drink
            // qualifies, such as a drink at the window's start followed by a 3600 s step.
            const bool oneHour = last && moment - last->timestamp() == 3600.0;
            plan.items.push_back({std::move(payload), phrase, oneHour});
        }
    }
    return plan;
}

} // namespace DewlightCore
