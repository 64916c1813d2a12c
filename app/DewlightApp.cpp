#include "app/DewlightApp.h"

#include "core/DomainError.h"
#include "kit/brand/KestraSnapshot.h"
#include "platform/runtime/EventLoop.h"
#include "platform/runtime/Log.h"
#include "views/MenuView.h"
#include "views/RozivStartupFailure.h"

#include <QPointer>
#include <exception>

namespace DewlightApp {

AppModel* RozivLaunch::live() const {
    const auto* live = std::get_if<Live>(&state_);
    return live ? live->model.get() : nullptr;
}

DewlightViews::RozivSnapshotModel* RozivLaunch::snapshot() const {
    const auto* snapshot = std::get_if<Snapshot>(&state_);
    return snapshot ? snapshot->model.get() : nullptr;
}

DewlightApp::DewlightApp(Parts parts, QObject* parent)
    : QObject(parent), parts_(std::move(parts)),
      snapshotMode_(KestraUI::KestraSnapshot::isActive(parts_.arguments)) {
    connect(this, &DewlightApp::contentChanged, this, &DewlightApp::followFailure);
    if (snapshotMode_)
        startSnapshot();
    else
        startLive();
}

DewlightApp::~DewlightApp() = default;

void DewlightApp::startSnapshot() {
    std::unique_ptr<DewlightViews::RozivSnapshotModel> model;
    try {
        if (parts_.makeSnapshotModel)
            model = parts_.makeSnapshotModel(parts_.arguments);
    } catch (const std::exception& error) {
        qCWarning(DewlightPlatform::systemLog(), "the snapshot model could not be built: %s",
                  error.what());
    }
    if (!model) {
        setLaunch(RozivLaunch());
        return;
    }
    // The run starts on a later turn, so that whoever made the application has shown it first.
    // The model is the call's context: Qt drops the call with it, and it dies before the app.
    DewlightPlatform::postToNextTurn(model.get(), [this, model = model.get()] {
        if (parts_.runSnapshot)
            parts_.runSnapshot(*model);
    });
    setLaunch(RozivLaunch(RozivLaunch::Snapshot{std::move(model)}));
}

void DewlightApp::startLive() {
    std::unique_ptr<AppModel> model;
    std::optional<DewlightStorage::StorageError> failure;
    std::string reason;
    try {
        model = parts_.makeModel();
    } catch (const DewlightStorage::StorageError& error) {
        // The start-up failure shows the cause too: which file, and why.
        failure = error;
        reason = error.describe();
    } catch (const DewlightCore::DomainError& error) {
        failure = DewlightStorage::StorageError(DewlightStorage::ApplicationIssue::invalidData,
                                                error.what());
        reason = failure->describe();
    } catch (const std::exception& error) {
        reason = error.what();
    } catch (...) {
        reason = "an unknown error";
    }
    if (!model) {
        // Once for each new cause, however often a retry meets it again.
        const auto described = [](const auto& error) { return error ? error->describe() : ""; };
        if (!launch_.failed() || described(failure) != described(launchFailure_) || !failure)
            qCWarning(DewlightPlatform::systemLog(), "the application model could not be built: %s",
                      reason.c_str());
        launchFailure_ = std::move(failure);
        setLaunch(RozivLaunch());
        return;
    }
    launchFailure_.reset();

    AppModel* const live = model.get();
    connect(live, &AppModel::menuSymbolChanged, this, &DewlightApp::menuLabelChanged);
    connect(live, &AppModel::dataUnavailableChanged, this, &DewlightApp::contentChanged);
    connect(live, &AppModel::dataFailureChanged, this, &DewlightApp::contentChanged);
    // Started on a later turn, so that the panel and the tray exist before the model works.
    DewlightPlatform::postToNextTurn(live, [live] { live->start(); });
    // Started from a menu, a first start that shows only a tray icon looks like a failure.
    if (!live->welcomeCompleted())
        DewlightPlatform::postToNextTurn(live, [this] { emit panelWanted(); });
    if (KestraUI::UpdateNotifier* notifier = updateNotifier())
        notifier->checkIfDue();
    setLaunch(RozivLaunch(RozivLaunch::Live{std::move(model)}));
}

void DewlightApp::setLaunch(RozivLaunch launch) {
    // The old launch goes only after the new one is in place: a view still showing it reads
    // the new one when it is rebuilt.
    RozivLaunch previous = std::exchange(launch_, std::move(launch));
    emit launchChanged();
    emit contentChanged();
    emit menuLabelChanged();
}

std::optional<DewlightStorage::StorageError> DewlightApp::failure() const {
    if (launch_.failed())
        return launchFailure_;
    if (const AppModel* model = launch_.live(); model && model->dataUnavailable())
        return model->dataFailure();
    return std::nullopt;
}

void DewlightApp::followFailure() {
    const auto shown = failure();
    const auto path = shown ? shown->path() : std::nullopt;
    if (!path || !parts_.watchFile || snapshotMode_) {
        watched_.reset();
        watch_.reset();
        return;
    }
    if (watch_ && watched_ == path)
        return;
    watched_ = path;
    watchFailure();
}

void DewlightApp::watchFailure() {
    // The new watch is in place before the old one goes, so no change falls between them.
    auto next = parts_.watchFile(*watched_, [this] {
        if (std::exchange(retryPosted_, true))
            return;
        DewlightPlatform::postToNextTurn(this, [this] {
            retryPosted_ = false;
            // Watched anew: a folder that appeared on the way to the file is watched now.
            if (watched_)
                watchFailure();
            retryFailure();
        });
    });
    watch_ = std::move(next);
}

void DewlightApp::retryFailure() {
    if (!failure())
        return;
    if (launch_.failed())
        retryLaunch();
    else if (AppModel* model = launch_.live())
        model->reload(true);
}

KestraUI::UpdateNotifier* DewlightApp::updateNotifier() {
    if (snapshotMode_)
        return nullptr;
    if (!notifierMade_) {
        notifierMade_ = true;
        if (parts_.makeUpdateNotifier)
            notifier_ = parts_.makeUpdateNotifier();
    }
    return notifier_.get();
}

namespace {

DewlightViews::RozivStartupFailure::Problem
problemOf(const std::optional<DewlightStorage::StorageError>& failure) {
    using Kind = DewlightPlatform::FileFailure::Kind;
    using Problem = DewlightViews::RozivStartupFailure::Problem;
    switch (failure ? failure->fileKind().value_or(Kind::unreadable) : Kind::unreadable) {
    case Kind::newer:
        return Problem::newer;
    case Kind::damaged:
        return Problem::damaged;
    case Kind::unreadable:
        break;
    }
    return Problem::unknown;
}

} // namespace

ui::Node DewlightApp::menuContent() {
    const QPointer<DewlightApp> app(this);
    const auto shown = failure();
    // A path is bytes; shown, it takes the replacement character where they are not UTF-8.
    const QString cause = shown ? QString::fromStdString(shown->cause()) : QString();
    const auto problem = problemOf(shown);
    if (AppModel* model = launch_.live()) {
        if (model->dataUnavailable()) {
            const QPointer<AppModel> target(model);
            const auto retry = [target] {
                if (target)
                    target->reload(true);
            };
            return DewlightViews::RozivStartupFailure{retry, cause, problem};
        }
        return DewlightViews::MenuView(*model, updateNotifier()).onAppear([app] {
            if (app)
                app->menuAppeared();
        });
    }
    if (DewlightViews::RozivSnapshotModel* model = launch_.snapshot())
        return DewlightViews::MenuView(*model);
    const auto retry = [app] {
        if (app)
            app->retryLaunch();
    };
    return DewlightViews::RozivStartupFailure{retry, cause, problem};
}

MenuLabel DewlightApp::menuLabel() const {
    const AppModel* model = launch_.live();
    return {model ? QString::fromStdString(model->menuSymbol()) : QStringLiteral("drop"),
            QStringLiteral("Dewlight")};
}

void DewlightApp::menuAppeared() {
    AppModel* model = launch_.live();
    if (!model)
        return;
    model->reload(false);
    model->presentWelcomeIfNeeded();
}

bool DewlightApp::welcomeInsteadOfPanel() {
    AppModel* model = launch_.live();
    if (!model || model->dataUnavailable() || model->welcomeCompleted())
        return false;
    // What the panel's appearing would do: the welcome comes to the front and takes the focus,
    // and the panel would only flash before it.
    menuAppeared();
    return true;
}

void DewlightApp::retryLaunch() {
    // Only a failed launch is retried: a live or snapshot launch stays what it is.
    if (launch_.failed() && !snapshotMode_)
        startLive();
}

} // namespace DewlightApp
