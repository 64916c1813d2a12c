/*
 * Records and undoes drinks for the current counting day, and keeps the short-lived click feedback
 * the panel shows. A click only captures a snapshot of the transaction's revision and account. The
 * commit runs on a later event-loop turn through a weak pointer, and is dropped if the data moved
 * on, the account changed, or the reminder action is stale or already applied. A successful commit
 * writes the drink, trims old receipts and marks any new moment as shown in one save. It then
 * notifies listeners, updates the feedback, pushes to the cloud and starts a timer that clears the
 * feedback after feedbackSeconds.
 */
#include "app/RozivTally.h"

#include "core/CountingDayResolver.h"
#include "core/DomainError.h"
#include "core/HydrationRange.h"
#include "platform/runtime/EventLoop.h"
#include "platform/runtime/Wakeup.h"
#include "storage/LedgerTransaction.h"
#include "storage/RozivData.h"
#include "storage/RozivPreferences.h"

#include <QUuid>
#include <algorithm>
#include <utility>

namespace DewlightApp {

using namespace DewlightCore;
using DewlightPlatform::CancelToken;
using DewlightStorage::ActionReceipt;
using DewlightStorage::ApplicationIssue;
using DewlightStorage::LedgerTransaction;

namespace {

// Resumes the caller on a later turn of the event loop, so whatever else is due runs first.
QCoro::Task<void> laterTurn() {
    // The lambda holds a copy of the wakeup; firing it resumes the awaiting coroutine on the next
    // turn.
    DewlightPlatform::Wakeup wakeup;
    DewlightPlatform::postToNextTurn([wakeup] { wakeup.fire(true); });
    co_await wakeup;
}

std::string freshUuid() {
    // Ids are uppercase and have no braces.
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString();
}

} // namespace

// What the data looked like when a click was made: its commit must find the same.
struct RozivTally::Snapshot {
    std::uint64_t revision;
    DewlightStorage::Account account;
};

RozivTally::RozivTally(DewlightStorage::RozivData& data,
                       DewlightStorage::RozivPreferences& settings, DewlightPlatform::Clock& clock,
                       CalendarSource calendar)
    : data_(data), settings_(settings), clock_(clock), calendar_(std::move(calendar)) {}

RozivTally::~RozivTally() = default;

std::unique_ptr<RozivTally> RozivTally::make(DewlightStorage::RozivData& data,
                                             DewlightStorage::RozivPreferences& settings,
                                             DewlightPlatform::Clock& clock,
                                             CalendarSource calendar) {
    return std::unique_ptr<RozivTally>(new RozivTally(data, settings, clock, std::move(calendar)));
}

WorkdayID RozivTally::countingDay() const {
    // Throws DomainError when the clock cannot place now in a workday; every caller catches it.
    return CountingDayResolver::countingDay(clock_.now(), settings_.current(), calendar_(),
                                            data_.current().transaction().state().ledger);
}

QCoro::Task<void> RozivTally::record(DrinkKind kind, std::optional<ReminderPayload> payload) {
    // The snapshot is taken at click time, before the hop. A later change to the data will then
    // fail the comparison at commit.
    const auto& transaction = data_.current().transaction();
    return recordLater(self_.weak(), Snapshot{transaction.revision(), transaction.account()}, kind,
                       std::move(payload));
}

QCoro::Task<void> RozivTally::recordLater(std::weak_ptr<RozivTally> owner, Snapshot snapshot,
                                          DrinkKind kind, std::optional<ReminderPayload> payload) {
    // Hopping a turn lets whatever is already due run first. The weak owner means a tally
    // destroyed meanwhile records nothing.
    QCoro::Task<void> hop = laterTurn();
    co_await hop;
    if (const auto tally = owner.lock())
        tally->commitDrink(snapshot, kind, payload);
}

void RozivTally::commitDrink(const Snapshot& snapshot, DrinkKind kind,
                             const std::optional<ReminderPayload>& payload) {
    // Both the snapshot's revision and account and the current account's own state must still
    // hold, or the click is dropped without any issue being set.
    if (!data_.isCurrent(snapshot.revision, snapshot.account) || !data_.current().isCurrent())
        return;

    std::optional<WorkdayID> resolved;
    try {
        resolved = countingDay();
    } catch (const DomainError&) {
        // The panel shows the clock problem; nothing is recorded meanwhile.
        return;
    }
    const WorkdayID day = *resolved;
    const Date now = clock_.now();

    auto& account = data_.current();
    auto& transaction = account.transaction();
    // A reminder action is checked against the account, the ledger's generation, the day and now;
    // a stale one records nothing.
    if (payload && !payload->isActionable(transaction.account(),
                                          transaction.state().ledger.generation(), day, now))
        return;

    const Identity<DrinkTag> drink(freshUuid());
    const Identity<ClickGroupTag> group(freshUuid());
    std::optional<ActionReceipt> receipt;
    // The receipt is keyed by the reminder's raw value, so the same reminder cannot be applied
    // twice.
    if (payload)
        receipt.emplace(payload->reminder().rawValue());

    // A mismatch here is reported as an accountChanged issue rather than dropped silently.
    if (transaction.revision() != snapshot.revision || transaction.account() != snapshot.account ||
        !transaction.acceptsAccount(snapshot.account)) {
        transaction.setIssue(ApplicationIssue::accountChanged);
        return;
    }
    // Applied before, here or on another computer.
    if (receipt && transaction.state().receipts.contains(*receipt))
        return;

    // next is edited as a copy; nothing reaches the transaction until the single commit below.
    auto next = transaction.state();
    std::optional<DrinkGroup> recorded;
    try {
        // A discarded workday keeps its own issue; every other domain error is reported as invalid
        // data.
        recorded = next.ledger.recordDrink(drink, group, account.writer(), day, kind, now);
    } catch (const DomainError& error) {
        transaction.setIssue(error.kind() == DomainError::Case::discardedWorkday
                                 ? ApplicationIssue::discardedWorkday
                                 : ApplicationIssue::invalidData);
        return;
    }

    // Receipt workdays are pruned first, because keepsReceipt judges each receipt against the
    // already-pruned next state.
    std::erase_if(next.receiptWorkdays, [day](const auto& entry) {
        return !LedgerTransaction::keepsReceiptWorkday(entry, day);
    });
    std::erase_if(next.receipts, [&next](const ActionReceipt& kept) {
        return !LedgerTransaction::keepsReceipt(kept, next);
    });
    if (receipt) {
        next.receipts.insert(*receipt);
        next.receiptWorkdays.insert_or_assign(*receipt, day);
    }
    // The moment this drink brings is kept as shown in the same save: the whole file is written
    // once per drink, which is what a drink costs at the ledger's limit.
    const auto moment =
        next.ledger.pendingMoment(day, now, HydrationRange(settings_.current()).maximumCups());
    if (moment)
        next.ledger.markShown(*moment, day);

    // A failed commit sends no notification, changes no feedback and pushes nothing.
    if (!transaction.commit(std::move(next), snapshot.revision, snapshot.account))
        return;
    if (onDrinksChanged)
        onDrinksChanged();

    auto feedback = feedback_;
    // The grouped addition and the revision bump come only from a click, not from a reminder
    // action. Example: a group at clickCount 3 shows an addition of 3.
    if (!payload) {
        feedback.addition = recorded->clickCount;
        feedback.revision += 1;
    }
    if (moment)
        feedback.moment = moment;
    setFeedback(feedback);

    // The push and the timer restart happen only after a successful commit.
    data_.current().pushToCloud();
    restartFeedbackTimer();
}

void RozivTally::undo() {
    std::optional<WorkdayID> day;
    try {
        // Undo is refused only when no day is known or the transaction has no group to undo on
        // that day.
        day = countingDay();
    } catch (const DomainError&) {
        // With the clock behind the ledger the latest recorded day is still the one to correct.
        day = CountingDayResolver::latestWorkday(data_.current().transaction().state().ledger);
    }
    if (!day || !data_.current().transaction().undoLatestGroup(*day))
        return;
    data_.current().pushToCloud();
    // The addition and the moment are cleared, but the revision is kept.
    setFeedback(RozivFeedback{0, feedback_.revision, std::nullopt});
    if (onDrinksChanged)
        onDrinksChanged();
}

void RozivTally::resetFeedback() {
    // Unlike setFeedback, this always emits, even when the feedback was already empty.
    feedback_ = RozivFeedback{};
    emit feedbackChanged();
}

void RozivTally::setFeedback(const RozivFeedback& feedback) {
    if (feedback == feedback_)
        return;
    feedback_ = feedback;
    emit feedbackChanged();
}

void RozivTally::restartFeedbackTimer() {
    // Cancelling the previous timer means only the latest drink's timer clears the feedback.
    feedbackTask_.cancel();
    feedbackTask_ =
        DewlightPlatform::spawnWeak(self_.weak(), [&clock = clock_](auto owner, auto token) {
            return clearFeedbackLater(std::move(owner), std::move(token), clock);
        });
}

QCoro::Task<void> RozivTally::clearFeedbackLater(std::weak_ptr<RozivTally> owner, CancelToken token,
                                                 DewlightPlatform::Clock& clock) {
    QCoro::Task<bool> sleeping = clock.sleep(feedbackSeconds, std::move(token));
    // The sleep yields false when cancelled; a newer drink's timer then takes over.
    if (!co_await sleeping)
        co_return;
    const auto tally = owner.lock();
    if (!tally)
        co_return;
    // The revision is kept so that clearing does not look like a new click to the view.
    tally->setFeedback(RozivFeedback{0, tally->feedback_.revision, std::nullopt});
    if (tally->onFeedbackCleared)
        tally->onFeedbackCleared();
}

} // namespace DewlightApp
