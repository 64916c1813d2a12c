/*
 * Covers how HydrationLedger records, groups, undoes and discards drinks. Most tests click through
 * a Clicker that refers to the ledger, then read back groups, quarters, sequences or the discard
 * point. Clicks join a group only when they come from the same writer, are of the same kind and
 * fall within 3 s of that writer's latest drink. Recording a day discards every earlier day before
 * any other check. Every refused recording or undo must leave the ledger equal to its prior state.
 * The limits of 20000 drinks and 20000 removals keep a ledger that the decoder reads back.
 */
#include "core/HydrationLedger.h"
#include "tests/core/Expect.h"
#include "tests/core/LedgerFixtures.h"

#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

namespace DewlightCoreTesting {
namespace {

TEST(LedgerRecording, ClickGroupJoining) {
    struct Click {
        DrinkKind kind;
        double secondsAfterFirst;
        const char* writer = "writerA";
    };
    struct Case {
        const char* name;
        std::vector<Click> clicks;
        // Each click's time is an offset in seconds from 10:00 on day 1.
        std::vector<std::int64_t> groupSizes; // the day's groups, oldest first
    } cases[] = {
        {"3.0 s apart join", {{DrinkKind::cup, 0}, {DrinkKind::cup, 3.0}}, {2}},
        {"3.001 s apart do not", {{DrinkKind::cup, 0}, {DrinkKind::cup, 3.001}}, {1, 1}},
        {"a glass then a sip", {{DrinkKind::cup, 0}, {DrinkKind::sip, 1}}, {1, 1}},
        {"a sip then a glass", {{DrinkKind::sip, 0}, {DrinkKind::cup, 1}}, {1, 1}},
        {"a burst of three", {{DrinkKind::sip, 0}, {DrinkKind::sip, 2}, {DrinkKind::sip, 4}}, {3}},
        {"the clock went back", {{DrinkKind::cup, 0}, {DrinkKind::cup, -1}}, {1, 1}},
        {"another writer's click is skipped",
         {{DrinkKind::cup, 0}, {DrinkKind::cup, 1, "writerB"}, {DrinkKind::cup, 2}},
         {1, 2}},
        {"only the writer's latest drink counts",
         {{DrinkKind::cup, 0}, {DrinkKind::sip, 1}, {DrinkKind::cup, 2}},
         {1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HydrationLedger ledger = emptyLedger();
        Clicker clicker(ledger);
        for (const Click& click : c.clicks)
            clicker.click(click.kind, at(1, 10) + click.secondsAfterFirst, click.writer);
        std::vector<std::int64_t> sizes;
        // In the writerB row, writerA's click at 2 s skips writerB's click and joins writerA's
        // first one, so the two-click group is listed after writerB's single click.
        for (const DrinkGroup& group : ledger.groups(day(1)))
            sizes.push_back(group.clickCount);
        EXPECT_EQ(sizes, c.groupSizes);
    }
}

TEST(LedgerRecording, ReturnsTheGroupWithTheNewClick) {
    HydrationLedger ledger = emptyLedger();
    Clicker clicker(ledger);
    clicker.click(DrinkKind::cup, at(1, 10));
    const DrinkGroup group = clicker.click(DrinkKind::cup, at(1, 10) + 2);
    // The joined group keeps its first click's id and start, takes the new click as its end and
    // counts 2. The new record stores that same group id.
    EXPECT_EQ(group, (DrinkGroup{groupId("group1"), DrinkKind::cup, at(1, 10), at(1, 10) + 2, 2}));
    EXPECT_EQ(ledger.drinks().back().group(), groupId("group1"));
}

// The sequence is one past the largest stored on any record.
TEST(LedgerRecording, WriterSequenceIsTheLedgerMaximumPlusOne) {
    HydrationLedger ledger = emptyLedger();
    Clicker clicker(ledger);
    clicker.click(DrinkKind::cup, at(1, 10));
    EXPECT_EQ(ledger.drinks().back().writerSequence(), 1u);

    // Another writer's copy holding that click continues from it, over all writers.
    ledger = HydrationLedger(
        generation(),
        {Drink{.id = "b", .group = "gb", .writer = "writerB", .timestamp = at(1, 9), .sequence = 41}
             .record(),
         Drink{.id = "a", .sequence = 5}.record()});
    clicker.click(DrinkKind::sip, at(1, 11));
    // The largest sequence is writerB's 41, even though writerA's own record holds 5, so the new
    // record gets 42.
    EXPECT_EQ(ledger.drinks().back().writerSequence(), 42u);
}

TEST(LedgerRecording, QuartersOfTheDayAndAfterUndo) {
    HydrationLedger ledger = emptyLedger();
    Clicker clicker(ledger);
    clicker.click(DrinkKind::cup, at(1, 10));
    clicker.click(DrinkKind::cup, at(1, 10) + 1);
    clicker.click(DrinkKind::sip, at(1, 11));
    clicker.click(DrinkKind::sip, at(1, 11) + 1);
    clicker.click(DrinkKind::sip, at(1, 11) + 2);
    // The two cups join into a group of 8 quarters and the three sips into one of 3, for 11.
    EXPECT_EQ(ledger.quarters(day(1)), 11);
    EXPECT_EQ(ledger.quarters(day(2)), 0);

    const std::optional<DrinkGroup> undone = ledger.undoLatestGroup(day(1));
    ASSERT_TRUE(undone);
    EXPECT_EQ(undone->kind, DrinkKind::sip);
    EXPECT_EQ(undone->clickCount, 3);
    // Undoing removes the whole latest group of three sips, leaving 8, and records the removal
    // under the group's id and day.
    EXPECT_EQ(ledger.quarters(day(1)), 8);
    EXPECT_EQ(ledger.removedGroups(), (std::set<GroupRemoval>{{undone->id, day(1)}}));
}

TEST(LedgerRecording, RecordingDiscardsEveryEarlierDay) {
    HydrationLedger ledger(generation(),
                           {Drink{.id = "old", .dayIndex = 0, .timestamp = at(0, 10)}.record()},
                           {GroupRemoval{groupId("oldGroup"), day(0)}}, std::nullopt,
                           {ShownMoment{day(0), PanelMoment::fourthSip}});
    Clicker clicker(ledger);
    // The fourth argument is the click's day. Recording on day 5 moves the discard point to day 4.
    clicker.click(DrinkKind::cup, at(5, 10), "writerA", 5);
    EXPECT_EQ(ledger.discardedThrough(), day(4));
    // The day-0 drink, removal and shown moment are all dropped, leaving only the new click.
    ASSERT_EQ(ledger.drinks().size(), 1u);
    EXPECT_TRUE(ledger.removedGroups().empty());
    EXPECT_TRUE(ledger.shownMoments().empty());

    const HydrationLedger before = ledger;
    // Day 4 now lies within the discarded days, so the click is refused and nothing changes.
    EXPECT_TRUE(throwsDomainError([&] { clicker.click(DrinkKind::cup, at(5, 11), "writerA", 4); },
                                  DomainError::discardedWorkday()));
    EXPECT_EQ(ledger, before);
}

// The largest valid ledger: 20000 drinks of one day.
HydrationLedger fullLedger(int dayIndex) {
    std::vector<DrinkRecord> drinks;
    // Each drink gets its own group and a sequence of 1 to 20000, so no id, group or sequence
    // repeats.
    for (int i = 0; i < 20000; ++i)
        drinks.push_back(Drink{.id = "d" + std::to_string(i),
                               .group = "g" + std::to_string(i),
                               .dayIndex = dayIndex,
                               .timestamp = at(dayIndex, 10),
                               .sequence = std::uint64_t(i) + 1}
                             .record());
    return HydrationLedger(generation(), drinks);
}

TEST(LedgerRecording, FailuresLeaveTheLedgerUnchanged) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const auto largest = std::numeric_limits<std::uint64_t>::max();
    struct Case {
        const char* name;
        HydrationLedger ledger;
        std::string id;
        std::string group;
        int dayIndex;
        Date now;
        // No expected error means the recording must succeed.
        std::optional<DomainError> error;
    } cases[] = {
        {"now 14 hours before the day's midnight", emptyLedger(), "n", "gn", 1, at(1, -14),
         std::nullopt},
        {"one second earlier", emptyLedger(), "n", "gn", 1, at(1, -14) - 1,
         DomainError::invalidLedger()},
        {"now not a number", emptyLedger(), "n", "gn", 1, nan, DomainError::invalidDate()},
        {"a discarded day comes before a bad moment", HydrationLedger(generation(), {}, {}, day(1)),
         "n", "gn", 1, nan, DomainError::discardedWorkday()},
        {"the sequence cannot grow, checked before the moment",
         HydrationLedger(generation(), {Drink{.id = "d1", .sequence = largest}.record()}), "n",
         "gn", 1, nan, DomainError::invalidLedger()},
        {"the new id held by another record",
         HydrationLedger(generation(), {Drink{.id = "d1"}.record()}), "d1", "gn", 1, at(1, 12),
         DomainError::conflictingIdentity()},
        {"the proposed group belongs to another writer",
         HydrationLedger(generation(),
                         {Drink{.id = "d1", .group = "gB", .writer = "writerB"}.record()}),
         "n", "gB", 1, at(1, 12), DomainError::invalidLedger()},
        {"the proposed group was undone that day",
         HydrationLedger(generation(), {}, {GroupRemoval{groupId("gn"), day(1)}}), "n", "gn", 1,
         at(1, 12), DomainError::invalidLedger()},
        {"more than 20000 drinks", fullLedger(1), "n", "gn", 1, at(1, 12),
         DomainError::invalidLedger()},
        // What the click discards is no longer there to limit or conflict with it.
        {"a full ledger of a day the click discards", fullLedger(0), "n", "gn", 2, at(2, 12),
         std::nullopt},
        {"the id and group of a drink of a day the click discards",
         HydrationLedger(generation(), {Drink{.id = "d1",
                                              .group = "gB",
                                              .writer = "writerB",
                                              .dayIndex = 0,
                                              .timestamp = at(0, 10)}
                                            .record()}),
         "d1", "gB", 2, at(2, 12), std::nullopt},
    };
    // The loop takes each row by reference because recordDrink changes that row's ledger.
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HydrationLedger before = c.ledger;
        const auto record = [&] {
            c.ledger.recordDrink(drinkId(c.id), groupId(c.group), writerId("writerA"),
                                 day(c.dayIndex), DrinkKind::cup, c.now);
        };
        if (c.error) {
            EXPECT_TRUE(throwsDomainError(record, *c.error));
            // A refused recording must leave every field as it was, not just avoid adding the
            // drink.
            EXPECT_EQ(c.ledger, before);
        } else {
            EXPECT_NO_THROW(record());
        }
    }
}

TEST(LedgerUndo, TakesBackGroupsLatestFirst) {
    HydrationLedger ledger = emptyLedger();
    // Undoing an empty day returns nothing and changes nothing.
    EXPECT_FALSE(ledger.undoLatestGroup(day(1)));
    EXPECT_EQ(ledger, emptyLedger());

    Clicker clicker(ledger);
    clicker.click(DrinkKind::cup, at(1, 10));
    clicker.click(DrinkKind::sip, at(1, 10) + 10);
    clicker.click(DrinkKind::cup, at(1, 10) + 11, "writerB"); // any writer's group is undone
    // Undo goes by latest group, whatever its writer: writerB's group3, then writerA's group2.
    EXPECT_EQ(ledger.undoLatestGroup(day(1))->id, groupId("group3"));
    EXPECT_EQ(ledger.undoLatestGroup(day(1))->id, groupId("group2"));
    EXPECT_EQ(ledger.undoLatestGroup(day(2)), std::nullopt);
    // Only group1's first drink is left on day 1.
    EXPECT_EQ(ledger.latestDrink(day(1))->id(), drinkId("drink1"));
}

TEST(LedgerUndo, NeverLeavesALedgerThatCannotBeReadBack) {
    std::set<GroupRemoval> removals;
    for (int i = 0; i < 20000; ++i)
        removals.insert(GroupRemoval{groupId("r" + std::to_string(i)), day(1)});
    HydrationLedger full(generation(), {Drink{.id = "d1"}.record()}, removals);
    const HydrationLedger before = full;
    // One more removal would pass the 20000 limit, so the undo is refused and the ledger is
    // unchanged.
    EXPECT_EQ(full.undoLatestGroup(day(1)), std::nullopt);
    EXPECT_EQ(full, before);

    // One removal short of the limit the undo goes through, and the result still validates.
    removals.erase(removals.begin());
    HydrationLedger nearlyFull(generation(), {Drink{.id = "d1"}.record()}, removals);
    // From 19999 removals the undo reaches exactly 20000, and that ledger still round-trips.
    ASSERT_TRUE(nearlyFull.undoLatestGroup(day(1)));
    EXPECT_NO_THROW(Json::decode<HydrationLedger>(Json::encode(nearlyFull)));

    // A group id already undone on a later day (a reused id) would be removed twice.
    HydrationLedger reused(generation(), {Drink{.id = "d1", .group = "g1"}.record()},
                           {GroupRemoval{groupId("g1"), day(3)}});
    const HydrationLedger reusedBefore = reused;
    // g1 already has a removal on day 3, so undoing it again on day 1 is refused.
    EXPECT_EQ(reused.undoLatestGroup(day(1)), std::nullopt);
    EXPECT_EQ(reused, reusedBefore);
}

TEST(LedgerDiscard, MovesOnlyForward) {
    HydrationLedger ledger(generation(),
                           {Drink{.id = "d1", .dayIndex = 3, .timestamp = at(3, 10)}.record()}, {},
                           day(2));
    // A discard point earlier than day 2 leaves the ledger alone.
    ledger.discard(day(1));
    EXPECT_EQ(ledger.discardedThrough(), day(2));
    EXPECT_EQ(ledger.drinks().size(), 1u);
    // Discarding through day 3 includes day 3 itself, so its drink goes.
    ledger.discard(day(3));
    EXPECT_EQ(ledger.discardedThrough(), day(3));
    EXPECT_TRUE(ledger.drinks().empty());
}

} // namespace
} // namespace DewlightCoreTesting
