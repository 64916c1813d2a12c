/*
 * Builds each desktop service of the live run once and hands them out by reference, so every model
 * of the run works over the same storage, notifications, events and windows. The constructor wires
 * the storage chain: the defaults file gives the sync folder its remembered token, the sync folder
 * backs both the key-value store and the identity token source, and each later token change is
 * written back to the defaults. modelServices packs these members into the bundle a new model is
 * built over. makeUpdateNotifier builds an update checker only when the build names an update
 * site.
 */
#include "app/LiveServices.h"

#include "app/IdentityEvents.h"
#include "app/UpdateNotifierAdapter.h"
#include "platform/buildinfo/BuildInfo.h"
#include "platform/calendar/Calendar.h"
#include "platform/login/AutostartLoginService.h"
#include "platform/notifications/ClockWallAlarm.h"
#include "platform/notifications/NotificationSettingsLauncher.h"
#include "ui/Localization.h"
#include "updates/SiteUpdateFeed.h"
#include "updates/UpdateChecker.h"
#include "views/RozivWindows.h"

#include <QDBusConnection>

namespace DewlightApp {

namespace {

// Where no autostart folder can be named, "Open at Login" is refused, never pretended.
class NoLoginService final : public DewlightPlatform::LoginItemService {
public:
    // Reports the item as not registered, which matches registerItem never succeeding.
    DewlightPlatform::LoginItemStatus status() const override {
        return DewlightPlatform::LoginItemStatus::notRegistered;
    }
    // Throws instead of returning quietly, so the caller sees the refusal as a LoginItemError.
    void registerItem() override {
        throw DewlightPlatform::LoginItemError(
            "no autostart folder: $XDG_CONFIG_HOME and $HOME unset");
    }
    // Nothing can have been registered, so there is nothing to remove.
    void unregisterItem() override {}
};

// In this computer's defaults: the sync folder's token when it was last seen.
constexpr const char* lastSyncTokenKey = "syncFolder.lastToken";

// forProcess gives an empty optional when no autostart folder can be named; the service that
// refuses registration is returned in that case.
std::unique_ptr<DewlightPlatform::LoginItemService> loginService() {
    if (auto service = DewlightPlatform::AutostartLoginService::forProcess())
        return std::make_unique<DewlightPlatform::AutostartLoginService>(std::move(*service));
    return std::make_unique<NoLoginService>();
}

} // namespace

// Members are built in their declaration order from the header. defaults_ comes before
// syncFolder_, which reads the remembered token from it. syncFolder_ comes before cloudStore_ and
// tokens_, which take it. The two windows come first, so windowCloser_ can refer to them.
// paths.defaultsFile is dereferenced, so it must be set. A missing sync folder path becomes an
// empty path.
LiveServices::LiveServices(QApplication& application, DewlightPlatform::Clock& clock,
                           const DewlightPlatform::XdgPaths& paths,
                           std::shared_ptr<const DewlightPlatform::Localizer> texts,
                           const ui::Environment& environment)
    : preferencesWindow(clock, environment), welcomeStepsWindow(clock, environment), clock_(clock),
      defaults_(*paths.defaultsFile), files_(paths.dataFolder, clock_),
      syncFolder_(paths.syncFolder.value_or(std::filesystem::path()), clock_,
                  {.lastToken = defaults_.text(lastSyncTokenKey)}),
      cloudStore_(syncFolder_), tokens_(syncFolder_),
      events_(application, clock_, {.systemBus = QDBusConnection::systemBus()}),
      termination_(application), systemBusConnected_(QDBusConnection::systemBus().isConnected()),
      notifications_(std::make_shared<DewlightPlatform::LiveNotificationCenter>(
          QDBusConnection::sessionBus(), defaults_, clock_,
          std::make_unique<DewlightPlatform::ClockWallAlarm>(clock_),
          DewlightPlatform::NotificationSettingsLauncher(
              qEnvironmentVariable("XDG_CURRENT_DESKTOP")))),
      localizer_(std::move(texts)), loginItem_(loginService()),
      windowCloser_(preferencesWindow, welcomeStepsWindow) {
    reportIdentityChanges(tokens_, events_);
    // The account stays the same over a start with the sync folder away: the next run starts
    // from the token last seen, never from this computer's own set.
    const auto rememberToken = [this] {
        // While the folder is offline its token says nothing about the account, so the remembered
        // token is left as it is.
        if (syncFolder_.availability() == DewlightPlatform::SyncFolder::Availability::offline)
            return;
        // A folder that is present but holds no token removes the remembered key, so a later
        // offline start does not bring back an older account.
        if (const auto& token = syncFolder_.token())
            defaults_.setText(lastSyncTokenKey, *token);
        else
            defaults_.remove(lastSyncTokenKey);
    };
    // Runs once now, so the defaults match the folder as found at start, and again on each
    // tokenChanged.
    rememberToken();
    QObject::connect(&syncFolder_, &DewlightPlatform::SyncFolder::tokenChanged, &syncFolder_,
                     rememberToken);
}

LiveServices::~LiveServices() = default;

// Called for each new model. Every field refers to these same members, so a retried launch shares
// them with the model before it. The calendar is a function, so each call reads the current
// calendar.
AppModel::Services LiveServices::modelServices() {
    return AppModel::Services{
        .clock = clock_,
        .calendar = [] { return DewlightPlatform::Calendar::current(); },
        .notifications = notifications_,
        .localizer = localizer_,
        .storage = {defaults_, cloudStore_, tokens_, files_},
        .events = events_,
        .loginItem = loginItem_,
        .makeWindowRouter = [this](std::weak_ptr<AppModel> model) -> std::unique_ptr<QObject> {
            // The router gets only a weak pointer to its model, together with the run's two shared
            // windows.
            return std::make_unique<DewlightViews::RozivWindows>(
                std::move(model), preferencesWindow, welcomeStepsWindow, ui::localizer(localizer_));
        },
        .windows = windowCloser_,
        .observeTermination =
            [this](QObject& context, std::function<void()> shutdown) {
                // The model's context object is the receiver, so shutdown stops being called once
                // that object is destroyed. The connection is returned so the caller can drop it
                // earlier.
                return QObject::connect(&termination_,
                                        &DewlightPlatform::TerminationSource::willTerminate,
                                        &context, std::move(shutdown));
            },
        .systemBusConnected = systemBusConnected_,
    };
}

// Each call builds a new checker.
std::unique_ptr<KestraUI::UpdateNotifier> LiveServices::makeUpdateNotifier() {
    // A build without an update site has no checker: nothing to look at, nothing to log.
    if (DewlightUpdates::SiteUpdateFeed::site().isEmpty())
        return nullptr;
    // The checker is named "dewlight", carries this build's version, and shares the run's defaults
    // and clock with its feed.
    auto checker = std::make_unique<DewlightUpdates::UpdateChecker>(
        "dewlight", std::string(DewlightPlatform::BuildInfo::version),
        std::make_shared<DewlightUpdates::SiteUpdateFeed>(clock_), defaults_, clock_);
    return std::make_unique<UpdateNotifierAdapter>(std::move(checker));
}

} // namespace DewlightApp
