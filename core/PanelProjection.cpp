/*
 * Derives every value the panel and tray icon display from one set of resolved facts, all in a
 * single constructor. Two helpers pick the status and the icon, each by fixed precedence. The
 * constructor then counts quarters for the counting day and fills the drop row. It also picks the
 * undo group and the next moment the projection goes stale. The range's upper end in quarters is
 * the threshold for both the exceeded status and the cup highlight.
 */
#include "core/PanelProjection.h"

#include "core/HydrationRange.h"

#include <algorithm>

namespace DewlightCore {

namespace {

// The first rule that holds wins, in this order. A range above its upper end is told before the
// next reminder: once the day has had enough, the panel says so even while a reminder that was
// planned earlier is still pending.
PanelStatus statusFor(const RozivSettings& settings, NotificationPermission permission,
                      bool welcomeCompleted, std::optional<PanelFailure> failure, bool inside,
                      bool exceeded, std::optional<Date> nextReminder, Date now,
                      const Workday& workday) {
    if (failure)
        return PanelStatus::failure(*failure);
    if (!welcomeCompleted)
        return PanelStatus::welcomeRequired();
    if (!settings.remindersEnabled())
        return PanelStatus::remindersOff();
    if (permission != NotificationPermission::authorized)
        return PanelStatus::permissionRequired();
    if (!inside)
        return PanelStatus::outsideWorkday();
    if (exceeded)
        return PanelStatus::rangeExceeded();
    // A reminder at or before now, or at or after the window's end, falls through to scheduling.
    if (nextReminder && *nextReminder > now && *nextReminder < workday.end())
        return PanelStatus::nextReminder(*nextReminder);
    return PanelStatus::scheduling();
}

// Unlike the status, a failure or an exceeded range leaves the icon alone. A permission warning
// outranks both the welcome check and the window check.
MenuIcon iconFor(const RozivSettings& settings, NotificationPermission permission,
                 bool welcomeCompleted, bool inside) {
    if (!settings.remindersEnabled())
        return MenuIcon::outline;
    if (permission != NotificationPermission::authorized)
        return MenuIcon::permissionWarning;
    if (!inside || !welcomeCompleted)
        return MenuIcon::outline;
    return MenuIcon::filled;
}

} // namespace

PanelProjection::PanelProjection(const Facts& facts) : status_(PanelStatus::scheduling()) {
    const auto& [settings, ledger, workday, now, permission, welcomeCompleted, nextReminder,
                 failure, suppressAnimation, countingDay] = facts;
    // With no countingDay, the drinks counted are those of the window's own day.
    const WorkdayID day = countingDay.value_or(workday.id());
    quarters_ = ledger.quarters(day);
    const HydrationRange range(settings);
    // Four quarters make a glass: a range whose upper end is 8 glasses gives a limit of 32
    // quarters.
    const std::int64_t limit = 4 * range.maximumCups();
    const bool inside = workday.contains(now);
    const bool clockFailed = failure == PanelFailure::clock;

    status_ = statusFor(settings, permission, welcomeCompleted, failure, inside, quarters_ > limit,
                        nextReminder, now, workday);
    menuIcon_ = iconFor(settings, permission, welcomeCompleted, inside);

    // Outside the window nextBoundary stays empty. Inside, it is the window's end or an earlier
    // pending reminder, whichever comes first.
    if (inside) {
        Date boundary = workday.end();
        if (nextReminder && *nextReminder > now)
            boundary = std::min(boundary, *nextReminder);
        nextBoundary_ = boundary;
    }

    drops_.reserve(static_cast<std::size_t>(range.maximumCups()));
    // Each drop holds up to four quarters of its glass: 11 quarters over 4 drops fill them 4, 4,
    // 3, 0.
    for (std::int64_t i = 0; i < range.maximumCups(); ++i)
        drops_.push_back({std::clamp<std::int64_t>(quarters_ - 4 * i, 0, 4)});

    // Only a clock failure blocks recording; other failures leave it allowed.
    canRecord_ = !clockFailed;
    // A count exactly at the limit still highlights; only a count above it stops the highlight.
    highlightCup_ = inside && !clockFailed && quarters_ <= limit;

    undoGroup_ = ledger.latestGroup(day);

    // 11 quarters give 2 whole cups and 3 remaining quarters.
    wholeCups_ = quarters_ / 4;
    remainingQuarters_ = quarters_ - 4 * wholeCups_;
    animateDrops_ = !suppressAnimation;
}

} // namespace DewlightCore
