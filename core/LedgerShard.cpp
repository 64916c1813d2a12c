/*
 * Cuts one writer's slice of one working day out of a ledger. It checks that a slice names only
 * its own day and writer before turning it back into a ledger, and maps it to and from JSON. The
 * filtering constructor builds a slice from a whole ledger, while the plain constructor takes
 * decoded parts as they are. That is why decode runs validatedLedger before returning: a bad shard
 * read from JSON fails there and never reaches a caller. Drinks are matched on day and writer,
 * while removals and shown moments are matched on day alone.
 */
#include "core/LedgerShard.h"

#include "core/DomainError.h"

#include <algorithm>
#include <utility>

namespace DewlightCore {

// Keeps the ledger's generation, so the ledger rebuilt from this slice belongs to the same erase
// epoch as its source.
LedgerShard::LedgerShard(const HydrationLedger& ledger, WorkdayID workday,
                         Identity<WriterTag> writer)
    : generation_(ledger.generation()), workday_(workday), writer_(std::move(writer)) {
    for (const DrinkRecord& drink : ledger.drinks()) {
        // Both keys must match: a drink by another writer on the same day belongs to that writer's
        // shard, not this one.
        if (drink.workday() == workday_ && drink.writer() == writer_)
            drinks_.push_back(drink);
    }
    for (const GroupRemoval& removal : ledger.removedGroups()) {
        // Removals are kept whoever made them, so every writer's shard of a day carries all of
        // that day's removals.
        if (removal.workday == workday_)
            removedGroups_.insert(removal);
    }
    for (const ShownMoment& shown : ledger.shownMoments()) {
        if (shown.workday == workday_)
            shownMoments_.insert(shown);
    }
}

LedgerShard::LedgerShard(ResetGeneration generation, WorkdayID workday, Identity<WriterTag> writer,
                         std::vector<DrinkRecord> drinks, std::set<GroupRemoval> removedGroups,
                         std::set<ShownMoment> shownMoments)
    : generation_(std::move(generation)), workday_(workday), writer_(std::move(writer)),
      drinks_(std::move(drinks)), removedGroups_(std::move(removedGroups)),
      shownMoments_(std::move(shownMoments)) {}

// All three checks run before the ledger is built, so invalidLedger is raised ahead of anything
// the ledger constructor throws. Empty collections pass every check, so a shard with no drinks
// still yields a ledger of its generation.
HydrationLedger LedgerShard::validatedLedger() const {
    // A shard may only speak for its own writer and day: anything else would let one
    // machine's slice smuggle in data under another key.
    const bool drinksAgree = std::ranges::all_of(drinks_, [&](const DrinkRecord& drink) {
        return drink.workday() == workday_ && drink.writer() == writer_;
    });
    const bool removalsAgree = std::ranges::all_of(
        removedGroups_, [&](const GroupRemoval& removal) { return removal.workday == workday_; });
    const bool momentsAgree = std::ranges::all_of(
        shownMoments_, [&](const ShownMoment& shown) { return shown.workday == workday_; });
    if (!drinksAgree || !removalsAgree || !momentsAgree)
        throw DomainError::invalidLedger();
    return HydrationLedger(generation_, drinks_, removedGroups_, std::nullopt, shownMoments_);
}

} // namespace DewlightCore

namespace DewlightPlatform {

// Written with the core's names.
using namespace DewlightCore;

// Keys are written in the same order that decode lists its fields.
void JsonCodec<LedgerShard>::encode(JsonWriter& out, const LedgerShard& shard) {
    out.beginObject();
    out.field("generation", shard.generation());
    out.field("workday", shard.workday());
    out.field("writer", shard.writer());
    out.field("drinks", shard.drinks());
    out.field("removedGroups", shard.removedGroups());
    out.field("shownMoments", shard.shownMoments());
    out.endObject();
}

LedgerShard JsonCodec<LedgerShard>::decode(JsonReader& in) {
    Json::Field<ResetGeneration> generationField("generation");
    Json::Field<WorkdayID> workdayField("workday");
    Json::Field<Identity<WriterTag>> writerField("writer");
    Json::Field<std::vector<DrinkRecord>> drinksField("drinks");
    Json::Field<std::set<GroupRemoval>> removedGroupsField("removedGroups");
    Json::Field<std::set<ShownMoment>> shownMomentsField("shownMoments");
    // All six keys are read before any value is taken out.
    Json::readObject(in, generationField, workdayField, writerField, drinksField,
                     removedGroupsField, shownMomentsField);
    auto generation = generationField.take();
    const auto workday = workdayField.take();
    auto writer = writerField.take();
    auto drinks = drinksField.take();
    auto removedGroups = removedGroupsField.take();
    auto shownMoments = shownMomentsField.take();
    LedgerShard shard(std::move(generation), workday, std::move(writer), std::move(drinks),
                      std::move(removedGroups), std::move(shownMoments));
    // Only the throw matters here: the rebuilt ledger is dropped and the shard itself is returned.
    shard.validatedLedger();
    return shard;
}

} // namespace DewlightPlatform
