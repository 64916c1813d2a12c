/*
 * Builds, prunes and validates the ledger of drinks, group removals and shown moments, and reads
 * and writes it as JSON. Every path to a full ledger ends in validateInPlace. The public
 * constructor calls it directly. The decoder fills an unvalidated ledger and then calls it.
 * validate runs it on a copy, so a throw leaves the original untouched. Validation prunes first,
 * so the limits and other checks apply only to what remains.
 */
#include "core/HydrationLedger.h"

#include "core/DomainError.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace DewlightCore {

// Skips validation; it is meant for callers that fill the fields and then validate, as the decoder
// does.
HydrationLedger::HydrationLedger(Unvalidated, ResetGeneration generation)
    : generation_(std::move(generation)) {}

HydrationLedger::HydrationLedger(ResetGeneration generation, std::vector<DrinkRecord> drinks,
                                 std::set<GroupRemoval> removedGroups,
                                 std::optional<WorkdayID> discardedThrough,
                                 std::set<ShownMoment> shownMoments)
    : generation_(std::move(generation)), drinks_(std::move(drinks)),
      removedGroups_(std::move(removedGroups)), discardedThrough_(discardedThrough),
      shownMoments_(std::move(shownMoments)) {
    validateInPlace();
}

// The removals themselves stay in the set, so a copy merged in later that still holds an undone
// group's clicks loses them again.
void HydrationLedger::prune() {
    dropDiscarded();
    if (!removedGroups_.empty()) {
        std::erase_if(drinks_, [this](const DrinkRecord& drink) { return isRemoved(drink); });
    }
}

void HydrationLedger::dropDiscarded() {
    // With no cut, nothing is dropped. Example: a cut at day 86400 erases the drinks, removals and
    // shown moments of that day and every earlier one, and keeps those of later days.
    if (discardedThrough_) {
        const WorkdayID cut = *discardedThrough_;
        std::erase_if(drinks_, [cut](const DrinkRecord& drink) { return drink.workday() <= cut; });
        std::erase_if(removedGroups_,
                      [cut](const GroupRemoval& removal) { return removal.workday <= cut; });
        std::erase_if(shownMoments_,
                      [cut](const ShownMoment& shown) { return shown.workday <= cut; });
    }
}

bool HydrationLedger::isRemoved(const DrinkRecord& drink) const {
    return removedGroups_.contains(GroupRemoval{drink.group(), drink.workday()});
}

// Only a validation that succeeds replaces *this; a throw leaves the ledger as it was.
void HydrationLedger::validate() {
    HydrationLedger copy = *this;
    copy.validateInPlace();
    *this = std::move(copy);
}

// Works on the ledger itself and may leave it half done when it throws: callers own a copy.
void HydrationLedger::validateInPlace() {
    // Pruning first means that dropped drinks count toward neither the duplicate check nor the
    // limits.
    prune();

    // Identical copies of a record (the same click read from two machines) collapse into one;
    // two different records under one id are a conflict.
    {
        std::unordered_map<std::string_view, std::size_t> firstById;
        firstById.reserve(drinks_.size());
        std::vector<bool> duplicate(drinks_.size(), false);
        bool anyDuplicate = false;
        for (std::size_t index = 0; index < drinks_.size(); ++index) {
            // Example: for ids a, b, a where both a records are equal, index 2 is marked as a
            // duplicate, and the erase keeps indexes 0 and 1.
            auto [found, inserted] = firstById.try_emplace(drinks_[index].id().rawValue(), index);
            if (inserted) {
                continue;
            }
            if (drinks_[found->second] != drinks_[index]) {
                throw DomainError::conflictingIdentity();
            }
            duplicate[index] = true;
            anyDuplicate = true;
        }
        if (anyDuplicate) {
            std::size_t index = 0;
            // The index moves forward once per predicate call, which pairs each record with the
            // flag at its position.
            std::erase_if(drinks_, [&](const DrinkRecord&) { return duplicate[index++]; });
        }
    }

    // The limits are checked after duplicates collapse, so two machines' identical full copies of
    // a day merge without going over maximumDrinks.
    if (drinks_.size() > maximumDrinks || removedGroups_.size() > maximumRemovedGroups ||
        shownMoments_.size() > maximumShownMoments) {
        throw DomainError::invalidLedger();
    }

    // The sort runs only when needed, which spares records already in ledger order, such as those
    // of a ledger saved after validation.
    if (!std::is_sorted(drinks_.begin(), drinks_.end(), DrinkRecord::ledgerOrder)) {
        std::sort(drinks_.begin(), drinks_.end(), DrinkRecord::ledgerOrder);
    }

    {
        // Every click of a group must share the writer, working day and kind of the group's first
        // record, which is its earliest in ledger order now that the records are sorted.
        std::unordered_map<std::string_view, std::size_t> firstByGroup;
        firstByGroup.reserve(drinks_.size());
        for (std::size_t index = 0; index < drinks_.size(); ++index) {
            const DrinkRecord& drink = drinks_[index];
            auto [found, inserted] = firstByGroup.try_emplace(drink.group().rawValue(), index);
            if (inserted) {
                continue;
            }
            const DrinkRecord& first = drinks_[found->second];
            if (drink.writer() != first.writer() || drink.workday() != first.workday() ||
                drink.kind() != first.kind()) {
                throw DomainError::invalidLedger();
            }
        }
    }

    // The set is ordered by group first, so two removals of one group are neighbours.
    const auto twice = std::adjacent_find(
        removedGroups_.begin(), removedGroups_.end(),
        [](const GroupRemoval& a, const GroupRemoval& b) { return a.group == b.group; });
    // So a group may be undone on only one working day.
    if (twice != removedGroups_.end()) {
        throw DomainError::invalidLedger();
    }
}

} // namespace DewlightCore

namespace DewlightPlatform {

// Written with the core's names.
using namespace DewlightCore;

// The discardedThrough field is written only when there is a cut.
void JsonCodec<HydrationLedger>::encode(JsonWriter& out, const HydrationLedger& ledger) {
    out.beginObject();
    out.field("generation", ledger.generation());
    out.field("drinks", ledger.drinks());
    out.field("removedGroups", ledger.removedGroups());
    if (ledger.discardedThrough())
        out.field("discardedThrough", *ledger.discardedThrough());
    out.field("shownMoments", ledger.shownMoments());
    out.endObject();
}

HydrationLedger JsonCodec<HydrationLedger>::decode(JsonReader& in) {
    Json::Field<ResetGeneration> generation("generation");
    Json::Field<std::vector<DrinkRecord>> drinks("drinks");
    Json::Field<std::set<GroupRemoval>> removedGroups("removedGroups");
    Json::Field<std::optional<WorkdayID>> discardedThrough("discardedThrough");
    Json::Field<std::set<ShownMoment>> shownMoments("shownMoments");
    Json::readObject(in, generation, drinks, removedGroups, discardedThrough, shownMoments);
    // The fields are set directly rather than through the public constructor and are then
    // validated once; if validation throws, no ledger is returned.
    HydrationLedger ledger(HydrationLedger::Unvalidated{}, generation.take());
    ledger.drinks_ = drinks.take();
    ledger.removedGroups_ = removedGroups.take();
    ledger.discardedThrough_ = discardedThrough.take();
    ledger.shownMoments_ = shownMoments.take();
    ledger.validateInPlace();
    return ledger;
}

} // namespace DewlightPlatform
