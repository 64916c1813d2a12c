/*
 * Checks two things on HydrationLedger: which panel moment pendingMoment reports, and how two
 * ledgers merge. pendingMoment(day, now, range) returns at most one moment, with rangeExceeded
 * ahead of threeCupsInHour ahead of fourthSip. markShown makes a moment stop coming back for that
 * day, and the next one in line then surfaces. For merging, a greater generation replaces the
 * other ledger whole. Equal generations unite drinks, undone groups, the discard point and shown
 * moments, and the tests check this is commutative and idempotent. Merge errors come out the same
 * whichever side holds the offending record.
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

// Separate clicks (never joined) of one writer on day 1.
HydrationLedger ledgerWith(const std::vector<std::pair<DrinkKind, Date>>& clicks) {
    HydrationLedger ledger = emptyLedger();
    // One Clicker issues every id, so the clicks never clash on a drink or group id.
    Clicker clicker(ledger);
    for (const auto& [kind, moment] : clicks)
        clicker.click(kind, moment);
    return ledger;
}

const Date noon = at(1, 12);

TEST(PanelMoments, RangeExceededOnlyAboveTheUpperEnd) {
    // Range 3…5: 20 quarters is the upper end, 21 goes beyond. Spread out so no hour holds 12.
    std::vector<std::pair<DrinkKind, Date>> clicks;
    for (int i = 0; i < 5; ++i)
        clicks.push_back({DrinkKind::cup, at(1, 2.0 * i)});
    HydrationLedger ledger = ledgerWith(clicks);
    // Five cups give 20 quarters, so a cup counts 4 quarters.
    EXPECT_EQ(ledger.quarters(day(1)), 20);
    // A range of 5 puts the upper end at 20 quarters. Reaching it exactly is not yet exceeding it.
    EXPECT_EQ(ledger.pendingMoment(day(1), at(1, 9), 5), std::nullopt);

    // One sip adds a single quarter, giving 21.
    Clicker(ledger, "more").click(DrinkKind::sip, at(1, 11));
    EXPECT_EQ(ledger.pendingMoment(day(1), at(1, 13), 5), PanelMoment::rangeExceeded);
    // A range no settings can make must not overflow the quarter count.
    EXPECT_EQ(ledger.pendingMoment(day(1), at(1, 13), std::numeric_limits<std::int64_t>::max()),
              std::nullopt);
    // Once marked for day 1 it is not reported again that day, and the shown set is kept per day.
    ledger.markShown(PanelMoment::rangeExceeded, day(1));
    EXPECT_EQ(ledger.pendingMoment(day(1), at(1, 13), 5), std::nullopt);
    EXPECT_EQ(ledger.shownMoments(day(1)), std::set<PanelMoment>{PanelMoment::rangeExceeded});
    EXPECT_TRUE(ledger.shownMoments(day(2)).empty());
}

// Three cups make 12 quarters inside an hour. The window is closed at both ends: a first cup
// exactly 3600 s before now counts, and one second earlier it does not.
TEST(PanelMoments, ThreeCupsInTheClosedHour) {
    struct Case {
        const char* name;
        Date first;
        std::optional<PanelMoment> expected;
    } cases[] = {
        {"first glass at now - 3600", noon - 3600, PanelMoment::threeCupsInHour},
        {"first glass at now - 3601", noon - 3601, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HydrationLedger ledger = ledgerWith(
            {{DrinkKind::cup, c.first}, {DrinkKind::cup, noon - 1800}, {DrinkKind::cup, noon}});
        EXPECT_EQ(ledger.pendingMoment(day(1), noon, 100), c.expected);
    }
}

TEST(PanelMoments, PrecedenceAndShownMomentsDoNotBlockTheNext) {
    std::vector<std::pair<DrinkKind, Date>> clicks = {{DrinkKind::cup, noon - 600},
                                                      {DrinkKind::cup, noon - 500}};
    for (int i = 0; i < 4; ++i)
        clicks.push_back({DrinkKind::sip, noon - 400 + 10.0 * i});
    HydrationLedger ledger = ledgerWith(clicks);
    // Two cups (8) plus four sips (4) give 12 quarters within 600 s, so both the hour moment and
    // the fourth sip are due.
    EXPECT_EQ(ledger.quarters(day(1)), 12);
    EXPECT_EQ(ledger.pendingMoment(day(1), noon, 100), PanelMoment::threeCupsInHour);
    ledger.markShown(PanelMoment::threeCupsInHour, day(1));
    // Showing the first moment does not stop the next: fourthSip surfaces now.
    EXPECT_EQ(ledger.pendingMoment(day(1), noon, 100), PanelMoment::fourthSip);
    ledger.markShown(PanelMoment::fourthSip, day(1));
    EXPECT_EQ(ledger.pendingMoment(day(1), noon, 100), std::nullopt);
    // With a small range all three are due: the range comes first.
    ledger = ledgerWith(clicks);
    // With range 2 the upper end is 8 quarters. The same 12 quarters exceed it, and that moment
    // takes precedence.
    EXPECT_EQ(ledger.pendingMoment(day(1), noon, 2), PanelMoment::rangeExceeded);
}

TEST(PanelMoments, FourSipsOverTheDay) {
    const auto sips = [](int count) {
        std::vector<std::pair<DrinkKind, Date>> clicks;
        for (int i = 0; i < count; ++i)
            clicks.push_back({DrinkKind::sip, at(1, 8 + 2.0 * i)});
        return ledgerWith(clicks);
    };
    // Four sips two hours apart never fill an hour, so only the fourth-sip moment fires. Three
    // sips give nothing.
    EXPECT_EQ(sips(4).pendingMoment(day(1), at(1, 20), 100), PanelMoment::fourthSip);
    EXPECT_EQ(sips(3).pendingMoment(day(1), at(1, 20), 100), std::nullopt);
}

TEST(PanelMoments, UndoneGroupsDoNotCount) {
    HydrationLedger ledger = ledgerWith({{DrinkKind::cup, noon - 30}, {DrinkKind::cup, noon - 20}});
    // The third cup comes from writerB and forms its own group, which is the latest one.
    Clicker(ledger, "more").click(DrinkKind::cup, noon - 10, "writerB");
    EXPECT_EQ(ledger.pendingMoment(day(1), noon, 100), PanelMoment::threeCupsInHour);
    // Undoing that group leaves 8 quarters in the hour, so the moment is no longer due.
    ledger.undoLatestGroup(day(1));
    EXPECT_EQ(ledger.pendingMoment(day(1), noon, 100), std::nullopt);
}

TEST(PanelMoments, MarkShownIgnoresDiscardedDaysAndTheLimit) {
    // The fourth constructor argument is the discard point. A moment for day 2, already discarded,
    // changes nothing.
    HydrationLedger discarded(generation(), {}, {}, day(2));
    discarded.markShown(PanelMoment::fourthSip, day(2));
    EXPECT_EQ(discarded, HydrationLedger(generation(), {}, {}, day(2)));

    HydrationLedger ledger = emptyLedger();
    // Days 0 to 99 fill 100 entries. A repeat adds none, and a 101st entry is dropped without
    // error.
    for (int i = 0; i < 100; ++i)
        ledger.markShown(PanelMoment::fourthSip, day(i));
    ledger.markShown(PanelMoment::fourthSip, day(50)); // already there: no change
    ledger.markShown(PanelMoment::rangeExceeded, day(100));
    EXPECT_EQ(ledger.shownMoments().size(), 100u);
    EXPECT_TRUE(ledger.shownMoments(day(100)).empty());
    // The ledger at this limit still encodes and decodes, so markShown never exceeds what the
    // decoder accepts.
    EXPECT_NO_THROW(Json::decode<HydrationLedger>(Json::encode(ledger)));
}

// Generations compare by number first, then by the name: 3/"b" beats 3/"a", and 4/"a" beats both.
// The winner comes back unchanged, whichever side it is on.
TEST(LedgerMerge, GreaterGenerationWinsWhole) {
    const HydrationLedger b3(generation(3, "b"), {Drink{.id = "d1"}.record()});
    const HydrationLedger a3(generation(3, "a"), {Drink{.id = "d2", .group = "g2"}.record()});
    const HydrationLedger a4(generation(4, "a"));
    EXPECT_EQ(b3.merging(a3), b3);
    EXPECT_EQ(a3.merging(b3), b3);
    EXPECT_EQ(b3.merging(a4), a4);
    EXPECT_EQ(a4.merging(b3), a4);
}

// Two machines' copies of one generation: both hold d1; A undid its second group on day 1;
// B discarded through day 0 and showed a moment.
struct TwoCopies {
    // Copy a holds d1 and d2. The constructor then undoes g2, d2's group on day 1.
    HydrationLedger a{
        generation(),
        {Drink{.id = "d1", .group = "g1"}.record(),
         Drink{.id = "d2", .group = "g2", .timestamp = at(1, 11), .sequence = 2}.record()}};
    // Copy b holds d1, writerB's d3 and a day-0 drink, with fourthSip already shown on day 1. The
    // constructor then discards day 0.
    HydrationLedger b{
        generation(),
        {Drink{.id = "d1", .group = "g1"}.record(),
         Drink{
             .id = "d3", .group = "g3", .writer = "writerB", .timestamp = at(1, 12), .sequence = 3}
             .record(),
         Drink{.id = "old", .group = "g0", .dayIndex = 0, .timestamp = at(0, 12)}.record()},
        {},
        std::nullopt,
        {ShownMoment{day(1), PanelMoment::fourthSip}}};
    // Both changes go through the ledger's own operations, so each copy records its removal and
    // discard point as it would in use.
    TwoCopies() {
        a.undoLatestGroup(day(1));
        b.discard(day(0));
    }
};

TEST(LedgerMerge, EqualGenerationsAreAUnion) {
    const TwoCopies copies;
    const HydrationLedger merged = copies.a.merging(copies.b);
    std::vector<std::string> ids;
    for (const DrinkRecord& drink : merged.drinks())
        ids.push_back(drink.id().rawValue());
    // d1 appears once. d2 is gone because a's removal of g2 applies to the union, and "old" is
    // gone because b's discard point carries over.
    EXPECT_EQ(ids, (std::vector<std::string>{"d1", "d3"}));
    EXPECT_EQ(merged.removedGroups(), (std::set<GroupRemoval>{{groupId("g2"), day(1)}}));
    EXPECT_EQ(merged.discardedThrough(), day(0));
    EXPECT_EQ(merged.shownMoments(), (std::set<ShownMoment>{{day(1), PanelMoment::fourthSip}}));
}

TEST(LedgerMerge, CommutativeAndIdempotent) {
    const TwoCopies copies;
    EXPECT_EQ(copies.a.merging(copies.b), copies.b.merging(copies.a));
    EXPECT_EQ(copies.a.merging(copies.a), copies.a);
    const HydrationLedger merged = copies.a.merging(copies.b);
    EXPECT_EQ(merged.merging(copies.a), merged);
    EXPECT_EQ(merged.merging(merged), merged);
    // A drink the other side undid is gone whichever side brings it.
    const HydrationLedger stale(
        generation(),
        {Drink{.id = "d2", .group = "g2", .timestamp = at(1, 11), .sequence = 2}.record()});
    // A ledger still holding the undone d2 does not bring it back from either side.
    EXPECT_EQ(stale.merging(merged), merged);
    EXPECT_EQ(merged.merging(stale), merged);
}

TEST(LedgerMerge, ErrorsDoNotDependOnTheSide) {
    const HydrationLedger left(generation(), {Drink{.id = "d1"}.record()});
    // Same id d1 with another sequence makes the two records conflict.
    const HydrationLedger conflict(generation(), {Drink{.id = "d1", .sequence = 2}.record()});
    // d9 differs from d1 only by id, kind and sequence, and uniting it with left is refused as an
    // invalid ledger.
    const HydrationLedger otherKind(
        generation(), {Drink{.id = "d9", .kind = DrinkKind::sip, .sequence = 2}.record()});
    for (const auto& [right, error] : {std::pair{conflict, DomainError::conflictingIdentity()},
                                       std::pair{otherKind, DomainError::invalidLedger()}}) {
        // The init-capture gives the lambda its own reference to the structured binding, which
        // older language rules do not let a lambda capture by name.
        EXPECT_TRUE(throwsDomainError([&, &right = right] { (void)left.merging(right); }, error));
        EXPECT_TRUE(throwsDomainError([&, &right = right] { (void)right.merging(left); }, error));
    }
}

} // namespace
} // namespace DewlightCoreTesting
