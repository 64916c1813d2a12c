/*
 * Owns the account data, preferences, tally and reminders, and keeps the published view state in
 * step with them. The constructor builds those services in dependency order and wires their change
 * callbacks and signals to `refresh` (republish only) or `reload` (catch up and plan again).
 * `reload` resets at once when the data can no longer be trusted, then queues `reloadFollowUp` on
 * the serial action queue; that rebuilds data where needed, rereads the permission, applies cloud
 * changes and hands off to `plan`. `plan` asks the planner, reconciles the notification centre and
 * arms the boundary timer, whose wake-up reloads again. Every coroutine holds the model only
 * weakly, drops its strong reference before each `co_await`, and afterwards checks the revision
 * and account it captured.
 */
#include "app/AppModel.h"

#include "app/ReminderBoundary.h"
#include "app/RozivProjection.h"
#include "app/RozivTally.h"
#include "core/HydrationRange.h"
#include "core/ReminderPlanner.h"
#include "platform/login/LoginItem.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/Log.h"
#include "platform/storage/KeyValueStore.h"
#include "reminders/RozivReminders.h"
#include "storage/AccountSystemAuthority.h"
#include "storage/RozivData.h"
#include "storage/RozivPreferences.h"
#include "storage/StorageError.h"

#include <utility>

namespace DewlightApp {

using namespace DewlightCore;
using DewlightPlatform::CancelToken;
using DewlightPlatform::weakly;
using DewlightViews::RozivPanelState;
using DewlightViews::RozivProblem;

namespace {

// What the panel shows before the first projection: the default settings, nothing known yet.
RozivPanelState initialPanel() {
    const RozivSettings settings = RozivSettings::defaults();
    // The lower and upper cup counts are derived from the default settings, so the first panel
    // already shows a range.
    const HydrationRange range(settings);
    RozivPanelState panel;
    panel.status = DewlightViews::RozivPanelStatus::preparing();
    panel.remindersEnabled = settings.remindersEnabled();
    panel.lowerRange = range.minimumCups();
    panel.upperRange = range.maximumCups();
    panel.permission = DewlightViews::RozivPermissionState::notAsked;
    panel.cloud = DewlightViews::RozivCloudState::syncing;
    return panel;
}

} // namespace

// Construction order matters: `data_` takes the authority's value and `*settings_`, and the tally
// takes both, so each must exist before the next is made.
AppModel::AppModel(Services services)
    : DewlightViewModel(initialPanel(),
                        preferencesOf(RozivSettings::defaults(), false, std::nullopt), {}),
      services_(std::move(services)) {
    reminders_ = std::make_unique<DewlightReminders::RozivReminders>(
        services_.notifications, services_.localizer, services_.calendar);
    systemAuthority_ =
        std::make_unique<DewlightStorage::AccountSystemAuthority>(services_.storage.cloudStore);
    settings_ = std::make_unique<DewlightStorage::RozivPreferences>();
    data_ = std::make_unique<DewlightStorage::RozivData>(services_.storage,
                                                         systemAuthority_->value(), *settings_);
    tally_ = RozivTally::make(*data_, *settings_, services_.clock, services_.calendar);
    // Seeded from the stored data so a later reload reports `welcomeLost` only when the welcome
    // flips from completed to not completed.
    welcomeSeen_ = data_->current().transaction().state().welcomeCompleted;

    // Every callback goes through `weakly(weak(), ...)`, so it reaches the model only through its
    // weak handle. A data or settings change reloads without forcing a rebuild.
    data_->onChange = weakly(weak(), [](AppModel& model) { model.reload(false); });
    settings_->setOnChange(weakly(weak(), [](AppModel& model) { model.reload(false); }));
    // A change to the recorded drinks clears delivered notifications and any postponement, ahead
    // of whatever plan follows.
    tally_->onDrinksChanged = weakly(weak(), [](AppModel& model) {
        model.reminders_->service().center().removeAllDelivered();
        model.reminders_->setPostponement(std::nullopt);
    });
    tally_->onFeedbackCleared = weakly(weak(), [](AppModel& model) { model.refresh(); });
    // The centre reports on its own turn when a due reminder is held back, or shown at last: the
    // panel follows at once, not at the next plan.
    connect(reminders_.get(), &DewlightReminders::RozivReminders::schedulingFailedChanged, this,
            &AppModel::refresh);
    connect(reminders_.get(), &DewlightReminders::RozivReminders::permissionChanged, this,
            &AppModel::refresh);
    // The privacy line says at once when the sync folder goes away and when it is back, and when
    // it refuses writes and takes them again.
    connect(&services_.storage.cloudStore, &DewlightPlatform::KeyValueStore::reachableChanged, this,
            &AppModel::refresh);
    connect(&services_.storage.cloudStore, &DewlightPlatform::KeyValueStore::refusesWritesChanged,
            this, &AppModel::refresh);
    // A notification service that leaves turns the permission into a denial, and one that comes
    // back into an authorization: the permission is read again and the reminders planned again.
    connect(reminders_.get(), &DewlightReminders::RozivReminders::serviceChanged, this,
            [this] { reload(false); });
    // A request for notifications shows at once that it waits, and afterwards how it ended.
    connect(reminders_.get(), &DewlightReminders::RozivReminders::helpChanged, this,
            &AppModel::refresh);

    // Publishes once from the freshly built services, so views read real state before `start`
    // runs.
    refresh();
}

AppModel::~AppModel() {
    // The timer's sleep ends now rather than whenever it would have woken to find nobody.
    boundary_.cancel();
}

void AppModel::start() {
    // Either factory may be empty, as in tests. Then no router or termination hook is kept, and
    // `closeWindows` does nothing.
    if (services_.makeWindowRouter)
        windows_ = services_.makeWindowRouter(weak());
    if (services_.observeTermination)
        termination_ = services_.observeTermination(*this, [this] { shutdown(); });
    if (!services_.systemBusConnected)
        qCWarning(DewlightPlatform::systemLog(),
                  "no system bus: waking from sleep and time-zone changes announced on it are "
                  "not seen");
    // System events reach `handleLifecycle` only through the weak handle; resetting `lifecycle_`
    // stops them.
    lifecycle_ = std::make_unique<MacLifecycle>(
        services_.events, weakly(weak(), [](AppModel& model, bool identityChanged) {
            model.handleLifecycle(identityChanged);
        }));
    // Actions that waited for the model are queued here, in arrival order, ahead of the reload.
    installReminderActionHandler();
    reload(false);
}

void AppModel::refresh() {
    const auto calendar = services_.calendar();
    // Every published piece comes from one projection over the current data, settings, reminders,
    // tally feedback, login item, clock time and calendar.
    RozivProjection projection(data_->current(), *settings_, *reminders_, tally_->feedback(),
                               services_.loginItem, now(), calendar);
    auto& panel = projection.panel;
    auto& preferences = projection.preferences;
    // A failed change of open-at-login is announced on every refresh, even when it was already
    // shown: the user may have asked again.
    const bool loginFailed = settings_->loginFailed();
    if (loginFailed) {
        panel.problem = RozivProblem::login;
        preferences.problem = RozivProblem::login;
    }
    // When `publishPanel` returns false while login failed, the signal is emitted by hand so the
    // problem is announced again.
    if (!publishPanel(std::move(panel)) && loginFailed)
        emit panelChanged();
    if (!publishPreferences(std::move(preferences)) && loginFailed)
        emit preferencesChanged();
    publishWelcome(std::move(projection.welcome));
    setMenuSymbol(std::move(projection.menuSymbol));
    setDataUnavailable(!dataUsable());
    // The heap trimmer is told the current number of recorded drinks after every refresh.
    heapTrim_.afterChange(data_->current().transaction().state().ledger.drinks().size());
}

void AppModel::shutdown() {
    // Drops queued actions, refuses commits and reconcile passes under way, and stops both timers.
    // Unlike `invalidateWork`, it leaves scheduled notifications alone.
    actions_.bumpSession();
    data_->current().transaction().invalidate();
    reminders_->reconciler().raiseRevision();
    boundary_.cancel();
    tally_->cancelFeedbackTimer();
    lifecycle_.reset();
}

void AppModel::reload(bool force) {
    // The reset runs before the follow-up is queued, so windows close and earlier work is refused
    // at once, not when the queue reaches it.
    const bool reset = mustRebuild(force) || data_->cloudBlocked();
    if (reset) {
        setDataUnavailable(true);
        closeWindows();
        invalidateWork();
    }
    // Queued in every case, behind any action already waiting.
    actions_.enqueue([owner = weak(), force] { return reloadFollowUp(owner, force); });
}

void AppModel::invalidateWork() {
    // The session bump drops queued actions, invalidating the transaction refuses its commits, and
    // raising the revision refuses reconcile passes.
    actions_.bumpSession();
    data_->current().transaction().invalidate();
    reminders_->reconciler().raiseRevision();
    removeAllNotifications();
    reminders_->setConfirmedNext(std::nullopt);
    reminders_->setPostponement(std::nullopt);
}

QCoro::Task<void> AppModel::reloadFollowUp(std::weak_ptr<AppModel> owner, bool force) {
    auto model = owner.lock();
    if (!model)
        co_return;
    // Checked again because the situation may have changed while the follow-up waited in the
    // queue.
    if (model->mustRebuild(force)) {
        // Whatever the rebuild gives, no reminder of the data being replaced stays scheduled.
        model->removeAllNotifications();
        model->reminders_->setConfirmedNext(std::nullopt);
        model->reminders_->setPostponement(std::nullopt);
        // On failure the old data stays in force but is unusable; no permission read or plan
        // follows.
        if (!model->rebuildAccountData()) {
            model->setDataUnavailable(true);
            model->closeWindows();
            co_return;
        }
    }

    // Captured before the suspension. The strong reference is dropped before awaiting so the model
    // can be destroyed meanwhile.
    const auto revision = model->data_->current().transaction().revision();
    const auto account = model->data_->current().transaction().account();
    QCoro::Task<void> refreshing = model->reminders_->refreshPermission();
    model.reset();
    co_await refreshing;
    model = owner.lock();
    if (!model)
        co_return;
    // Set even if the data became stale meanwhile, so a welcome asked for before the first read is
    // presented now; `std::exchange` clears the request.
    model->permissionRead_ = true;
    if (std::exchange(model->welcomeAsked_, false))
        model->presentWelcomeIfNeeded();
    // Data replaced during the permission read: the newer reload will do the rest.
    if (!model->data_->isCurrent(revision, account))
        co_return;

    auto& current = model->data_->current();
    // When changes from other computers were applied, delivered notifications and any postponement
    // no longer apply.
    if (current.applyCloudChange()) {
        model->reminders_->service().center().removeAllDelivered();
        model->reminders_->setPostponement(std::nullopt);
    }
    if (model->dataUsable()) {
        const bool welcomed = current.transaction().state().welcomeCompleted;
        // For example, seen true and now false calls `welcomeLost`; seen false and now false does
        // nothing. Either way `welcomeSeen_` takes the new value.
        if (std::exchange(model->welcomeSeen_, welcomed) && !welcomed)
            model->welcomeLost();
    }
    model->services_.loginItem.refresh();
    model.reset();
    QCoro::Task<void> planning = plan(owner);
    co_await planning;
}

bool AppModel::mustRebuild(bool force) const {
    const auto& current = data_->current();
    // Any one of these four conditions forces a rebuild.
    return current.sessionChanged() || current.cloudBlocked() || force || rebuildFailed_;
}

bool AppModel::rebuildAccountData() {
    try {
        // Changes are forwarded only when `setCurrent` reports true.
        if (data_->setCurrent(data_->makeAccountData()))
            data_->forwardCurrentChanges();
        rebuildFailed_ = false;
        setDataFailure(std::nullopt);
    } catch (const DewlightStorage::StorageError& error) {
        rebuildFailed_ = true;
        setDataFailure(error);
    } catch (const DomainError& error) {
        rebuildFailed_ = true;
        setDataFailure(DewlightStorage::StorageError(DewlightStorage::ApplicationIssue::invalidData,
                                                     error.what()));
    }
    return !rebuildFailed_;
}

void AppModel::setDataFailure(std::optional<DewlightStorage::StorageError> failure) {
    const auto described = [](const auto& error) { return error ? error->describe() : ""; };
    // The old and new failures are compared by their descriptions, so a retry that meets the same
    // cause neither logs nor emits.
    if (described(failure) == described(dataFailure_))
        return;
    // Logged once for each new cause, however often a retry meets it again.
    if (failure)
        qCWarning(DewlightPlatform::systemLog(), "The account's data could not be opened: %s",
                  failure->describe().c_str());
    dataFailure_ = std::move(failure);
    emit dataFailureChanged();
}

bool AppModel::dataUsable() const {
    return !rebuildFailed_ && data_->current().isCurrent();
}

void AppModel::handleLifecycle(bool identityChanged) {
    if (identityChanged) {
        DewlightStorage::AccountIdentityStore identity(services_.storage.defaults,
                                                       services_.storage.tokens);
        const auto session = identity.current();
        // The authority is given the session id only when the session has its cloud; otherwise it
        // is given none.
        data_->authority().observe(session.cloudAvailable ? std::optional(session.id)
                                                          : std::nullopt);
    }
    reload(identityChanged);
}

QCoro::Task<void> AppModel::planReminders() {
    return plan(weak());
}

QCoro::Task<void> AppModel::plan(std::weak_ptr<AppModel> owner) {
    auto model = owner.lock();
    if (!model)
        co_return;
    auto& reminders = *model->reminders_;
    // Unusable data gets no plan and no boundary timer. Its notifications are removed and the
    // panel republished.
    if (!model->dataUsable()) {
        model->removeAllNotifications();
        reminders.setConfirmedNext(std::nullopt);
        model->refresh();
        co_return;
    }
    const auto revision = model->data_->current().transaction().revision();
    const auto account = model->data_->current().transaction().account();
    // Cleared before the refresh, so the panel shows no stale next reminder while reconciling.
    reminders.setConfirmedNext(std::nullopt);
    model->refresh();

    const Date now = model->now();
    const auto& state = model->data_->current().transaction().state();
    // An unresolvable counting day turns planning off instead of failing the pass. The planner
    // still runs with planning disallowed.
    bool planningAllowed = state.welcomeCompleted && model->dataUsable();
    if (planningAllowed) {
        try {
            (void)model->tally_->countingDay();
        } catch (const DomainError&) {
            planningAllowed = false;
        }
    }

    std::optional<ReminderPlan> planned;
    try {
        // The horizon is `planningHorizon` seconds past now (604800, seven days), with at most
        // `planningLimit` (60) items.
        planned = ReminderPlanner::plan({
            .settings = model->settings_->current(),
            .ledger = state.ledger,
            .account = account,
            .now = now,
            .calendar = model->services_.calendar(),
            .permission = reminders.permission(),
            .planningAllowed = planningAllowed,
            .postponement = reminders.postponement(),
            .horizonEnd = now + planningHorizon,
            .maximumItems = planningLimit,
        });
    } catch (const DomainError&) {
        // With no plan, reconciling is skipped, but the end still refreshes and re-arms the timer
        // when the data is current.
        reminders.setSchedulingFailed(true);
    }

    if (planned) {
        QCoro::Task<std::optional<DewlightReminders::ConfirmedPlan>> reconciling =
            reminders.reconciler().reconcile(std::move(*planned), [owner, revision, account] {
                const auto model = owner.lock();
                return model && model->data_->isCurrent(revision, account) &&
                       model->data_->current().isCurrent();
            });
        model.reset();
        const auto confirmed = co_await reconciling;
        model = owner.lock();
        // No confirmation means the pass was overtaken or refused, so nothing is published.
        if (!model || !confirmed)
            co_return;
        model->reminders_->setConfirmedNext(confirmed->next);
        model->reminders_->setSchedulingFailed(confirmed->failed);
    }

    if (model->data_->isCurrent(revision, account)) {
        model->refresh();
        model->scheduleBoundary();
    }
}

void AppModel::scheduleBoundary() {
    // Only one boundary timer lives at a time. No instant means no timer.
    boundary_.cancel();
    const auto instant = boundaryInstant(now(), reminders_->confirmedNext(), settings_->current(),
                                         services_.calendar());
    if (!instant)
        return;
    boundary_ =
        DewlightPlatform::spawnWeak(weak(), [&clock = services_.clock, instant = *instant](
                                                std::weak_ptr<AppModel> owner, CancelToken token) {
            return waitForBoundary(std::move(owner), std::move(token), clock, instant);
        });
}

QCoro::Task<void> AppModel::waitForBoundary(std::weak_ptr<AppModel> owner, CancelToken token,
                                            DewlightPlatform::Clock& clock, Date instant) {
    QCoro::Task<bool> sleeping = clock.sleep(boundarySleep(instant, clock.now()), token);
    const bool slept = co_await sleeping;
    // False means the token was cancelled, by a reschedule, shutdown or destruction.
    if (!slept)
        co_return;
    if (const auto model = owner.lock())
        model->reload(false);
}

void AppModel::welcomeLost() {
    // As after an erase here: nothing of the old settings stays open, and a panel already seen
    // counts as shown again, so the welcome asks at once rather than leaving nothing planned.
    closeWindows();
    refresh();
    // Only once the panel has appeared, since `presentWelcomeIfNeeded` marks it shown.
    if (panelShown_)
        presentWelcomeIfNeeded();
}

void AppModel::removeAllNotifications() {
    auto& center = reminders_->service().center();
    // Both pending and delivered notifications are removed.
    center.removeAllPending();
    center.removeAllDelivered();
}

void AppModel::closeWindows() {
    // Without a router, no window was opened through this model.
    if (!windows_)
        return;
    services_.windows.closePreferences();
    services_.windows.closeWelcomeSteps();
}

void AppModel::setDestination(std::optional<RozivDestination> destination) {
    // Each of these setters emits its signal only on a real change.
    if (destination_ == destination)
        return;
    destination_ = destination;
    emit destinationChanged();
}

void AppModel::setDataUnavailable(bool unavailable) {
    if (dataUnavailable_ == unavailable)
        return;
    dataUnavailable_ = unavailable;
    emit dataUnavailableChanged();
}

void AppModel::setMenuSymbol(std::string symbol) {
    if (menuSymbol_ == symbol)
        return;
    menuSymbol_ = std::move(symbol);
    emit menuSymbolChanged();
}

Date AppModel::now() const {
    return services_.clock.now();
}

} // namespace DewlightApp
