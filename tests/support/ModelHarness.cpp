/*
 * Drives the application model over in-memory services for tests, and records the windows its
 * router would open. ModelHarness builds the services from its own members, hands them to AppModel
 * through services(), and makes the model with build or start. Each action helper (post,
 * terminate, signIn, switchStoreAccount, start) changes one local service and then runs the event
 * loop until idle, so its effects have landed when it returns. RecordingRouter follows
 * destinationChanged and, a turn later, consumes the destination and appends a window name to the
 * harness's opened list.
 */
#include "tests/support/ModelHarness.h"

#include "app/IdentityEvents.h"
#include "app/RozivTally.h"
#include "platform/calendar/Calendar.h"
#include "platform/localization/Localizer.h"
#include "platform/runtime/EventLoop.h"
#include "storage/RozivData.h"

#include <algorithm>

namespace DewlightTest {

using DewlightApp::AppModel;
using DewlightApp::RozivDestination;

RecordingRouter::RecordingRouter(std::weak_ptr<AppModel> model, std::vector<std::string>& opened)
    : model_(std::move(model)), opened_(opened) {
    // If the model is already gone, no connection is made and this router never records anything.
    if (const auto strong = model_.lock()) {
        connect(strong.get(), &AppModel::destinationChanged, this, [this] {
            // Taken on a later turn, so several requests in one turn count as the last one.
            DewlightPlatform::postToNextTurn(this, [this] { take(); });
        });
    }
}

void RecordingRouter::take() {
    const auto model = model_.lock();
    if (!model || !model->destination())
        return;
    const auto destination = *model->destination();
    // Clearing the destination consumes the request even when the data is unavailable, so a
    // repeated take finds none and returns.
    model->setDestination(std::nullopt);
    if (model->dataUnavailable())
        return;
    // Any destination other than preferences or welcome is recorded as the welcome beside the
    // panel.
    opened_.push_back(destination == RozivDestination::preferences ? "preferences"
                      : destination == RozivDestination::welcome   ? "welcome"
                                                                   : "welcome beside the panel");
}

// Initializers read options, which is declared first; ownHub exists only when no hub was given,
// and loginService keeps a raw pointer to the service whose ownership passes to loginItem.
ModelHarness::ModelHarness(Options chosen)
    : options(std::move(chosen)), clock(options.start), zone(options.zone),
      center(std::make_shared<DewlightPlatform::LocalNotificationCenter>()),
      ownHub(options.hub ? nullptr : std::make_unique<DewlightPlatform::LocalKeyValueHub>()),
      hub(options.hub ? *options.hub : *ownHub),
      store(hub.addMachine(options.machine, options.account)), tokens(options.account),
      loginService(new DewlightPlatform::LocalLoginService),
      loginItem(std::unique_ptr<DewlightPlatform::LoginItemService>(loginService)) {
    center->setAuthorizationStatus(options.authorization);
    // The live services' wiring, so that a break in it shows here.
    DewlightApp::reportIdentityChanges(tokens, events);
}

ModelHarness::~ModelHarness() {
    // Every sleep of the model ends while the clock is still there.
    if (model)
        model->tally().cancelFeedbackTimer();
    model.reset();
    // Turns posted while the model was destroyed run here, while the harness's clock and services
    // still exist.
    settle();
}

AppModel::Services ModelHarness::services() {
    // The calendar lambda reads zone on each call, so a test that changes zone later changes the
    // calendar the model gets.
    return AppModel::Services{
        .clock = clock,
        .calendar = [this] { return DewlightPlatform::Calendar::gregorian(zone); },
        .notifications = center,
        .localizer = std::make_shared<DewlightPlatform::Localizer>(
            DewlightPlatform::englishStrings(), "en_US"),
        .storage = {defaults, store, tokens, files},
        .events = events,
        .loginItem = loginItem,
        .makeWindowRouter = [this](std::weak_ptr<AppModel> model) -> std::unique_ptr<QObject> {
            // Counts every router the model asks for.
            ++routersMade;
            return std::make_unique<RecordingRouter>(std::move(model), opened);
        },
        .windows = windows,
        .observeTermination =
            [this](QObject& context, std::function<void()> shutdown) {
                // Returning the connection lets the model disconnect; Qt also drops it when
                // context is destroyed.
                return QObject::connect(&termination, &LocalTermination::willTerminate, &context,
                                        std::move(shutdown));
            },
        .systemBusConnected = options.systemBusConnected,
    };
}

AppModel& ModelHarness::build() {
    model = std::make_unique<AppModel>(services());
    if (options.welcomeCompleted)
        model->data().completeWelcome();
    return *model;
}

AppModel& ModelHarness::start() {
    // A model the test made with build() is kept and started as it is.
    if (!model)
        build();
    model->start();
    settle();
    return *model;
}

void ModelHarness::settle() {
    DewlightPlatform::runUntilIdle();
}

void ModelHarness::advanceTo(Date instant) {
    // The clock moves by the difference: from the default start, monday + 8 hours, advancing to
    // monday + day moves it 16 hours.
    clock.advance(instant - clock.now());
}

void ModelHarness::post(DewlightPlatform::SystemEvent event) {
    events.post(event);
    settle();
}

void ModelHarness::terminate() {
    emit termination.willTerminate();
    settle();
}

void ModelHarness::signIn(std::optional<std::string> account) {
    tokens.setToken(std::move(account));
    settle();
}

void ModelHarness::switchStoreAccount(std::optional<std::string> account) {
    hub.switchAccount(options.machine, std::move(account));
    settle();
}

void ModelHarness::deliverNext() {
    // An empty pending list delivers nothing; on equal instants min_element keeps the first in
    // pending order.
    const auto& pending = center->pending();
    const auto earliest =
        std::min_element(pending.begin(), pending.end(), [](const auto& a, const auto& b) {
            return a.trigger.instant < b.trigger.instant;
        });
    if (earliest != pending.end())
        center->deliver(std::string(earliest->identifier));
}

std::vector<Date> ModelHarness::pendingTimes() const {
    std::vector<Date> times;
    for (const auto& request : center->pending())
        times.push_back(request.trigger.instant);
    std::sort(times.begin(), times.end());
    return times;
}

DewlightPlatform::FileSystem::Path ModelHarness::accountFile() const {
    // Needs a built model and a data folder; the file is named after the current session's id, so
    // id abc gives abc.json in that folder.
    return *files.dataFolder() / (model->data().current().session().id + ".json");
}

} // namespace DewlightTest
