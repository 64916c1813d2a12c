/*
 * Turns the machine's wake, clock, time-zone and activation notices into SystemEvent reports. The
 * constructor builds three watchers as Qt children and connects each watcher's signal, and the
 * application's state changes, to report() with the matching event. After that the object only
 * forwards, with no state of its own.
 */
#include "platform/events/LiveSystemEvents.h"

#include "platform/events/ClockChangeWatcher.h"
#include "platform/events/SleepWatcher.h"
#include "platform/events/TimeZoneWatcher.h"

#include <QGuiApplication>

namespace DewlightPlatform {

LiveSystemEvents::LiveSystemEvents(QGuiApplication& application, Clock& clock,
                                   const Sources& sources, QObject* parent)
    : SystemEvents(parent) {
    // The watchers are children: they live as long as these events.
    const auto* sleep = new SleepWatcher(sources.systemBus, this);
    const auto* clockChanges = new ClockChangeWatcher({}, this);
    // The empty Refresh makes the zone watcher run refreshProcessZone() before each
    // timeTimeZoneChanged, so listeners here see the process's zone already updated.
    const auto* zone = new TimeZoneWatcher(sources.zoneFolder, sources.systemBus, clock, {}, this);
    connect(sleep, &SleepWatcher::woke, this, [this] { report(SystemEvent::wake); });
    connect(clockChanges, &ClockChangeWatcher::clockChanged, this,
            [this] { report(SystemEvent::clockChanged); });
    connect(zone, &TimeZoneWatcher::timeZoneChanged, this,
            [this] { report(SystemEvent::timeZoneChanged); });
    // Qt reports a state only when it changes, so each activation comes once.
    connect(&application, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) {
                if (state == Qt::ApplicationActive) {
                    report(SystemEvent::becameActive);
                }
            });
}

LiveSystemEvents::~LiveSystemEvents() = default;

} // namespace DewlightPlatform
