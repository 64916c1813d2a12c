/*
 * Turns logind's PrepareForSleep signal into woke(). The constructor subscribes on the given bus
 * and records in listening_ whether the match was taken, and the destructor removes the match only
 * in that case.
 */
#include "platform/events/SleepWatcher.h"

#include "platform/runtime/Log.h"

namespace DewlightPlatform {

namespace {
const QString service = QStringLiteral("org.freedesktop.login1");
const QString path = QStringLiteral("/org/freedesktop/login1");
const QString interface = QStringLiteral("org.freedesktop.login1.Manager");
const QString member = QStringLiteral("PrepareForSleep");
} // namespace

SleepWatcher::SleepWatcher(QDBusConnection bus, QObject* parent)
    : QObject(parent), bus_(std::move(bus)) {
    // Without a bus the application says so once, for every listener on it.
    if (!bus_.isConnected())
        return;
    listening_ =
        bus_.connect(service, path, interface, member, this, SLOT(onPrepareForSleep(bool)));
    if (!listening_) {
        qCWarning(systemLog, "wake from sleep is not watched: the login manager is not reachable");
    }
}

SleepWatcher::~SleepWatcher() {
    if (listening_) {
        bus_.disconnect(service, path, interface, member, this, SLOT(onPrepareForSleep(bool)));
    }
}

// PrepareForSleep(true) arrives before suspending and false after resuming, so only false emits
// woke().
void SleepWatcher::onPrepareForSleep(bool goingToSleep) {
    if (!goingToSleep) {
        emit woke();
    }
}

} // namespace DewlightPlatform
