/*
 * Builds and runs the stored data of one signed-in account. The constructor opens the session,
 * loads the committed state from disk, merges the cloud ledger when the fence allows it, and wraps
 * the result in a ledger transaction that saves to disk. Cloud work goes through
 * `succeedsInCloud`, so a cloud exception becomes a failed cloud report instead of reaching the
 * caller. `applyCloudChange` merges a fresh cloud ledger, reloads settings and pushes back, and
 * `eraseAll` commits an empty ledger under the next generation. Members are initialized in
 * declaration order, and each of `session_`, `fencing_` and `writer_` relies on the ones before
 * it.
 */
#include "storage/RozivAccountData.h"

#include "platform/storage/UserDefaults.h"
#include "storage/RozivPreferences.h"

namespace DewlightStorage {

using namespace DewlightCore;

namespace {

// A failed session with no failure detail counts as corrupted. One with a detail is `writeFailed`
// while the defaults stay readable and `corrupted` otherwise, and in both cases the detail is kept
// as the cause.
AccountSession openSession(AccountIdentityStore& identity) {
    auto session = identity.current();
    if (!session.failed)
        return session;
    if (!session.failure)
        throw StorageError(LocalStorageFailure::corrupted);
    // Readable defaults failed only to keep a new marker.
    throw StorageError(identity.defaults().readable() ? LocalStorageFailure::writeFailed
                                                      : LocalStorageFailure::corrupted,
                       *session.failure);
}

// Asks the identity store afresh on every call, so the fencing's lambda always sees the session of
// that moment, not the one captured at construction.
std::optional<std::string> cloudMarker(AccountIdentityStore& identity) {
    const auto session = identity.current();
    if (!session.cloudAvailable)
        return std::nullopt;
    return session.id;
}

// This computer's writer identity, shared by all its accounts; stored only once it is valid.
Identity<WriterTag> readWriter(DewlightPlatform::UserDefaults& defaults) {
    // The `Identity` is constructed before `setText`, so a stored or generated value it rejects
    // throws before anything is written. A valid stored value is simply written back unchanged.
    Identity<WriterTag> writer(
        defaults.text(RozivAccountData::writerKey).value_or(makeAccountMarker()));
    defaults.setText(RozivAccountData::writerKey, writer.rawValue());
    return writer;
}

} // namespace

// The `fencing_` lambda captures a copy of `identity_`, not a reference to this member. The
// `writer_` initializer uses the comma operator, so the authority adopts the current cloud marker
// after the fencing exists and before the writer is read.
RozivAccountData::RozivAccountData(const AccountDataServices& services, AccountAuthority& authority,
                                   RozivPreferences& preferences)
    : services_(services), identity_(services.defaults, services.tokens), disk_(services.files),
      preferences_(preferences), session_(openSession(identity_)),
      fencing_(std::make_shared<Fencing>(
          session_.id, [identity = identity_]() mutable { return cloudMarker(identity); },
          authority)),
      writer_((authority.adopt(cloudMarker(identity_)), readWriter(services.defaults))) {
    const Identity<AccountTag> account(session_.id);
    cloud_ = std::make_unique<CloudStorage>(services.cloudStore, session_, fencing_->fence);

    // With no stored file the account starts from a fresh state.
    auto state = CommittedState::fresh();
    try {
        if (auto stored = disk_.load(session_.id))
            state = stored->value();
    } catch (const StorageError& error) {
        // The cause stays: the start-up failure and its log line say which file and why.
        throw error.withFailure(LocalStorageFailure::corrupted);
    }

    // The cloud is present but the fence is closed, so the cloud is skipped entirely and the state
    // loaded from disk is used as it stands.
    if (session_.cloudAvailable && !fencing_->fence.isOpen()) {
        // Another account is taking over: this instance works locally until it is replaced.
        reportFailure();
        cloudBlocked_ = true;
        fencing_->boundary.suspend();
    } else {
        // A bad replicated value only marks the cloud as failed: recording goes on here, and
        // the next reload tries again.
        succeedsInCloud([&] {
            // For example, if the committed generation is G and the cloud announces a later H, the
            // state is replaced by an empty one at H. The cloud ledger of H is then merged into
            // it.
            const auto inForce = generationInForce(state.ledger.generation());
            if (inForce != state.ledger.generation()) {
                // Another computer erased everything.
                state = CommittedState{HydrationLedger(inForce), {}, {}, false};
            }
            state.ledger = state.ledger.merging(cloud_->load(inForce));
        });
    }

    // The transaction saves each commit to disk under its owner's marker. It accepts an owner only
    // while a copied identity store still reports that marker as the current session.
    transaction_ = std::make_unique<LedgerTransaction>(
        std::move(state), account,
        [this](const CommittedState& committed, const Identity<AccountTag>& owner) {
            disk_.save(committed, owner.rawValue());
        },
        [identity = identity_](const Identity<AccountTag>& owner) mutable {
            return identity.current().id == owner.rawValue();
        });

    // The preference store must exist for the committed generation before `storedSettings` reads
    // from it.
    rebuildPreferences(transaction_->state().ledger.generation());
    // One assignment, so observers never see the defaults flash by before the stored settings.
    preferences_.setCurrent(storedSettings().value_or(RozivSettings::defaults()));

    // `onChange` is read when a change arrives, not when the lambda is made, so a handler
    // installed after construction still receives it.
    cloud_->onChange = [this] {
        if (onChange)
            onChange();
    };
}

RozivAccountData::~RozivAccountData() = default;

// The currency check captures copies of the identity store and session plus the shared fencing. It
// therefore does not depend on this object staying alive.
RozivPreferenceContext RozivAccountData::preferenceContext() const {
    return {services_.defaults,
            services_.cloudStore,
            session_,
            writer_,
            fencing_->fence,
            [identity = identity_, session = session_, fencing = fencing_]() mutable {
                return isCurrent(identity, session, fencing->fence);
            }};
}

void RozivAccountData::rebuildPreferences(const ResetGeneration& generation) {
    preferences_.makeStore(preferenceContext(), generation);
}

// Absent when no store has been made or loading throws a `StorageError`; any other exception
// passes through.
std::optional<RozivSettings> RozivAccountData::storedSettings() const {
    auto* store = preferences_.store();
    if (!store)
        return std::nullopt;
    try {
        return store->session->load();
    } catch (const StorageError&) {
        // The session records the failure.
        return std::nullopt;
    }
}

// When nothing can be read, the settings already current stay in place.
void RozivAccountData::reloadSettings() {
    if (auto settings = storedSettings())
        preferences_.setCurrent(*settings);
}

// Without a cloud the committed generation stands. Otherwise the replica decides the generation in
// force, starting from the committed one.
ResetGeneration RozivAccountData::generationInForce(const ResetGeneration& committed) const {
    if (!session_.cloudAvailable)
        return committed;
    if (!fence().isOpen())
        throw StorageError(ApplicationIssue::accountChanged);
    return cloud_->replica().currentGeneration(committed);
}

// Every `std::exception` from `work` is swallowed and reported; the returned bool is all the
// caller learns.
bool RozivAccountData::succeedsInCloud(const std::function<void()>& work) {
    try {
        work();
        return true;
    } catch (const std::exception&) {
    }
    reportFailure();
    return false;
}

// Current means the identity store still reports the same session and, for a cloud session, the
// fence is still open.
bool RozivAccountData::isCurrent(AccountIdentityStore& identity, const AccountSession& session,
                                 const AccountCloudFence& fence) {
    if (identity.current() != session)
        return false;
    return !session.cloudAvailable || fence.isOpen();
}

bool RozivAccountData::isCurrent() const {
    return isCurrent(identity_, session_, fence());
}

bool RozivAccountData::sessionChanged() const {
    return identity_.current() != session_;
}

// The merge is first computed without committing, only to learn whether anything would change. The
// transaction may still refuse the real merge. Settings reload and the push run even when nothing
// changed, which republishes local shards the cloud lacks.
bool RozivAccountData::applyCloudChange() {
    if (!isCurrent())
        return false;
    const auto before = transaction_->state().ledger.generation();
    std::optional<HydrationLedger> cloudLedger;
    bool changed = false;
    const bool read = succeedsInCloud([&] {
        cloudLedger = cloud_->load(generationInForce(before));
        changed =
            transaction_->state().ledger.merging(*cloudLedger) != transaction_->state().ledger;
    });
    if (!read)
        return false;

    if (changed) {
        if (!transaction_->merge(*cloudLedger))
            return false;
        const auto after = transaction_->state().ledger.generation();
        // A generation change means another computer erased everything, so the preference store is
        // rebuilt for the new generation.
        if (after != before)
            rebuildPreferences(after);
    }
    reloadSettings();
    pushToCloud();
    return changed;
}

// A session without a cloud reports healthy. A closed fence or a failed write reports failed.
void RozivAccountData::pushToCloud() {
    if (!isCurrent())
        return;
    auto outcome = CloudStorage::State::healthy;
    if (session_.cloudAvailable) {
        if (!fence().isOpen()) {
            outcome = CloudStorage::State::failed;
        } else {
            try {
                cloud_->replica().write(transaction_->state().ledger, writer_);
            } catch (const std::exception&) {
                outcome = CloudStorage::State::failed;
            }
        }
    }
    cloud_->report(outcome);
}

// Only the session is checked here. With a cloud account and a closed fence, `generationInForce`
// throws `accountChanged` inside `succeedsInCloud`, so the erase is refused.
bool RozivAccountData::eraseAll() {
    if (identity_.current() != session_)
        return false;
    // A placeholder only; the lambda below replaces it before the ledger is used.
    HydrationLedger erased(initialGeneration());
    // At the largest counter `next` throws: the erase is refused.
    if (!succeedsInCloud([&] {
            erased = HydrationLedger(
                generationInForce(transaction_->state().ledger.generation()).next(writer_));
        }))
        return false;

    const auto& transaction = *transaction_;
    // The commit uses the transaction's own current revision and account, so no caller snapshot
    // can block it. If the commit is refused, the preferences are left untouched.
    if (!transaction_->commit(CommittedState{erased, {}, {}, false}, transaction.revision(),
                              transaction.account()))
        return false;
    preferences_.reset(preferenceContext(), erased.generation());
    // The erase counts as done even when the others cannot be told yet.
    succeedsInCloud([&] { cloud_->publishReset(erased.generation()); });
    return true;
}

} // namespace DewlightStorage
