/*
 * Detects a change of the system time zone and announces it only after the process's own zone has
 * been refreshed. Two paths lead into consider(). One is the file watch on "localtime", or on its
 * folder while it is missing, which re-arms itself and probes the file. The other is timedated's
 * PropertiesChanged on the bus. consider() compares each report with zone_, the last zone seen, so
 * a repeated report of the same zone emits nothing.
 */
#include "platform/events/TimeZoneWatcher.h"

#include "platform/calendar/Calendar.h"
#include "platform/calendar/HostTimeZone.h"
#include "platform/runtime/Log.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <ctime>
#include <sys/inotify.h>
#include <unicode/timezone.h>

namespace DewlightPlatform {

namespace {
const QString service = QStringLiteral("org.freedesktop.timedate1");
const QString path = QStringLiteral("/org/freedesktop/timedate1");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
const QString changedMember = QStringLiteral("PropertiesChanged");
const QString timedateInterface = QStringLiteral("org.freedesktop.timedate1");
const QString timezoneProperty = QStringLiteral("Timezone");
const char* const changedSlot = SLOT(onPropertiesChanged(QString, QVariantMap, QStringList));
} // namespace

TimeZoneWatcher::TimeZoneWatcher(QString folder, QDBusConnection bus, Clock& clock, Refresh refresh,
                                 QObject* parent)
    : QObject(parent), folder_(std::move(folder)), bus_(std::move(bus)),
      refresh_(std::move(refresh)), files_(clock, [this](std::uint32_t) {
          // Every file event counts here, even one whose probe then finds the same zone.
          ++wakeups_;
          watch();
          consider(probe());
      }) {
    if (!refresh_) {
        refresh_ = &TimeZoneWatcher::refreshProcessZone;
    }
    // The starting zone is taken as already seen, without refreshing or emitting, so only later
    // differences count.
    zone_ = probe();
    watch();
    // Without a bus the application says so once, for every listener on it.
    if (!bus_.isConnected())
        return;
    listening_ = bus_.connect(service, path, propertiesInterface, changedMember, this, changedSlot);
    if (!listening_) {
        qCWarning(systemLog, "time zone service is not watched: the bus did not take the match");
    }
}

TimeZoneWatcher::~TimeZoneWatcher() {
    if (listening_) {
        bus_.disconnect(service, path, propertiesInterface, changedMember, this, changedSlot);
    }
}

void TimeZoneWatcher::watch() {
    // Renewed after every event: a replaced `localtime` is another inode.
    files_.clear();
    const QString file = QDir(folder_).filePath(QStringLiteral("localtime"));
    const auto onEntry =
        IN_ATTRIB | IN_CLOSE_WRITE | IN_DELETE_SELF | IN_MOVE_SELF | IN_DONT_FOLLOW;
    if (files_.add(QFile::encodeName(file).toStdString(), onEntry))
        return;
    // Falls back to the folder only when the entry itself cannot be watched. If neither watch is
    // added, no file event reaches this object.
    if (!files_.add(QFile::encodeName(folder_).toStdString(), IN_CREATE | IN_MOVED_TO, "localtime"))
        qCWarning(systemLog, "time zone file is not watched: %s", qUtf8Printable(folder_));
}

void TimeZoneWatcher::refreshProcessZone() {
    ::tzset();
    icu::TimeZone::adoptDefault(hostTimeZone().release());
    Calendar::hostZoneChanged();
}

QString TimeZoneWatcher::probe() const {
    const QString file = QDir(folder_).filePath(QStringLiteral("localtime"));
    const QFileInfo info(file);
    // A link gives the zone's name. For a target of /usr/share/zoneinfo/Europe/Paris, the text
    // after the last "zoneinfo/" is Europe/Paris. A target without the marker is returned whole.
    if (info.isSymLink()) {
        const QString target = QFile::symLinkTarget(file);
        const auto marker = QStringLiteral("zoneinfo/");
        const auto at = target.lastIndexOf(marker);
        return at >= 0 ? target.mid(at + marker.size()) : target;
    }
    QFile content(file);
    // No readable file gives an empty zone, which differs from any named one, so both a removal
    // and a reappearance count as changes.
    if (!content.open(QIODevice::ReadOnly)) {
        return {};
    }
    // A plain file has no name to read, so its SHA-256 hex digest stands for it. Rewriting it with
    // other content changes the zone.
    return QStringLiteral("sha256:") +
           QString::fromLatin1(
               QCryptographicHash::hash(content.readAll(), QCryptographicHash::Sha256).toHex());
}

void TimeZoneWatcher::onPropertiesChanged(const QString& interface, const QVariantMap& changed,
                                          const QStringList& invalidated) {
    if (interface != timedateInterface) {
        return;
    }
    const auto value = changed.constFind(timezoneProperty);
    if (value != changed.constEnd()) {
        const QString name = value->toString();
        consider(name.isEmpty() ? probe() : name);
    } else if (invalidated.contains(timezoneProperty)) {
        consider(probe());
    }
}

void TimeZoneWatcher::consider(const QString& zone) {
    if (zone == zone_) {
        return;
    }
    zone_ = zone;
    refresh_();
    emit timeZoneChanged();
}

} // namespace DewlightPlatform
