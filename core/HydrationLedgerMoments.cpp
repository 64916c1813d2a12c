// Panel moments and the merge of two copies of the ledger.
#include "core/HydrationLedger.h"

#include <limits>
#include <utility>

namespace DewlightCore {

// Counts in one pass over the day's drinks: the day's quarters, the quarters whose timestamp lies
// from `now` minus 3600 s up to `now` inclusive, and the sips.
std::optional<PanelMoment> HydrationLedger::pendingMoment(WorkdayID workday, Date now,
                                                          std::int64_t maximumCups) const {
    std::int64_t dayQuarters = 0;
    std::int64_t hourQuarters = 0;
    std::int64_t sips = 0;
    for (const DrinkRecord& drink : drinks_) {
        if (drink.workday() != workday) {
            continue;
        }
        const std::int64_t worth = DewlightCore::quarters(drink.kind());
        dayQuarters += worth;
        // A drink stamped after `now` counts for the day but not for the hour: with now = 10000, a
        // drink at 6400 counts and one at 10001 does not.
        if (drink.timestamp() >= now - 3600.0 && drink.timestamp() <= now) {
            hourQuarters += worth;
        }
        if (drink.kind() == DrinkKind::sip) {
            sips += 1;
        }
    }
    // 4 × maximumCups in 64 bits, without overflowing for a range no settings can make.
    constexpr std::int64_t quarterLimit = std::numeric_limits<std::int64_t>::max() / 4;
    // With maximumCups = 2 and nine quarters, 9 > 8 makes the range exceeded; the two outer
    // branches give the answer that 4 × maximumCups would give if it did not overflow.
    const bool exceeded = maximumCups >= quarterLimit    ? false
                          : maximumCups <= -quarterLimit ? true
                                                         : dayQuarters > 4 * maximumCups;
    const std::set<PanelMoment> shown = shownMoments(workday);
    // A moment already shown does not hold back the next one.
    const std::pair<PanelMoment, bool> candidates[] = {
        {PanelMoment::rangeExceeded, exceeded},
        {PanelMoment::threeCupsInHour, hourQuarters >= 12},
        {PanelMoment::fourthSip, sips >= 4},
    };
    // The candidates are tried in priority order, and the first that is due and not yet shown is
    // returned.
    for (const auto& [moment, due] : candidates) {
        if (due && !shown.contains(moment)) {
            return moment;
        }
    }
    return std::nullopt;
}

void HydrationLedger::markShown(PanelMoment moment, WorkdayID workday) {
    // This is the same discarded-day test that recordDrink applies.
    if (discardedThrough_ && workday <= *discardedThrough_) {
        return;
    }
    ShownMoment entry{workday, moment};
    // Beyond the limit the ledger would no longer validate when read back; showing a remark
    // twice is the lesser harm.
    if (shownMoments_.size() >= maximumShownMoments && !shownMoments_.contains(entry)) {
        return;
    }
    // Inserting an entry that is already present leaves the set unchanged, so a repeat still
    // passes the limit check above.
    shownMoments_.insert(std::move(entry));
}

std::set<PanelMoment> HydrationLedger::shownMoments(WorkdayID workday) const {
    std::set<PanelMoment> moments;
    for (const ShownMoment& shown : shownMoments_) {
        if (shown.workday == workday) {
            moments.insert(shown.moment);
        }
    }
    return moments;
}

HydrationLedger HydrationLedger::merging(const HydrationLedger& other) const {
    if (generation_ != other.generation_) {
        return generation_ < other.generation_ ? other : *this;
    }
    // The unvalidated constructor lets the union be built first, including duplicate drink copies,
    // which validateInPlace then merges or refuses.
    HydrationLedger merged(Unvalidated{}, generation_);
    merged.drinks_.reserve(drinks_.size() + other.drinks_.size());
    merged.drinks_.insert(merged.drinks_.end(), drinks_.begin(), drinks_.end());
    merged.drinks_.insert(merged.drinks_.end(), other.drinks_.begin(), other.drinks_.end());
    merged.removedGroups_ = removedGroups_;
    merged.removedGroups_.insert(other.removedGroups_.begin(), other.removedGroups_.end());
    merged.shownMoments_ = shownMoments_;
    merged.shownMoments_.insert(other.shownMoments_.begin(), other.shownMoments_.end());
    // The later discarded day of the two sides wins, which keeps the result the same whichever
    // side is the argument.
    merged.discardedThrough_ = discardedThrough_;
    if (other.discardedThrough_ &&
        (!merged.discardedThrough_ || *merged.discardedThrough_ < *other.discardedThrough_)) {
        merged.discardedThrough_ = other.discardedThrough_;
    }
    // Throws when the union conflicts; neither input is changed, since only the local copy was
    // built.
    merged.validateInPlace();
    return merged;
}

} // namespace DewlightCore
