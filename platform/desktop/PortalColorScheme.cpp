/*
 * Follows the desktop portal's colour-scheme setting over D-Bus and reports it as dark or light
 * through schemeChanged. Three inputs feed update(): the answer to an asynchronous Read, the
 * SettingChanged signal, and the portal's owner going away. A fourth input is the application
 * palette changing. Each of the first three moves question_ on, so a Read answer that arrives
 * after a newer input is dropped. When the portal gives no usable value, the lightness of the
 * desktop's palette decides.
 */
#include "platform/desktop/PortalColorScheme.h"

#include "platform/desktop/DecorationPalette.h"
#include "platform/runtime/Log.h"

#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QEvent>
#include <QGuiApplication>

namespace DewlightPlatform {

namespace {
const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearance = QStringLiteral("org.freedesktop.appearance");
const QString colorSchemeKey = QStringLiteral("color-scheme");
} // namespace

// Only 1 and 2 are preferences. Anything else (0, an absent value, or a number of another meaning)
// falls to the palette: a window ground of lightness 48 gives dark, 196 gives light.
DesktopScheme resolveScheme(std::optional<quint32> portalValue, const QPalette& palette) {
    if (portalValue == 1u)
        return DesktopScheme::dark;
    if (portalValue == 2u)
        return DesktopScheme::light;
    return palette.color(QPalette::Window).lightness() < 128 ? DesktopScheme::dark
                                                             : DesktopScheme::light;
}

// Integer types are narrowed to quint32, so an Int of -1 becomes 4294967295 and counts as no
// preference. Strings, booleans and doubles give nullopt.
std::optional<quint32> portalNumber(const QVariant& value) {
    QVariant inner = value;
    while (inner.metaType() == QMetaType::fromType<QDBusVariant>())
        inner = inner.value<QDBusVariant>().variant();
    switch (inner.metaType().id()) {
    case QMetaType::UInt:
    case QMetaType::Int:
    case QMetaType::UChar:
    case QMetaType::UShort:
    case QMetaType::Short:
    case QMetaType::ULongLong:
    case QMetaType::LongLong:
        return static_cast<quint32>(inner.toULongLong());
    default:
        return std::nullopt;
    }
}

// The filter goes in before the bus check, so a palette change is followed even with no bus.
PortalColorScheme::PortalColorScheme(QDBusConnection bus)
    : bus_(std::move(bus)), scheme_(resolveScheme(std::nullopt, desktopPalette())) {
    if (qApp)
        qApp->installEventFilter(this);
    if (!bus_.isConnected())
        return;
    // Qt refuses a slot that takes the value as a QDBusVariant (connect fails, nothing arrives):
    // the slot takes the whole message.
    if (!bus_.connect(portalService, portalPath, settingsInterface,
                      QStringLiteral("SettingChanged"), this, SLOT(onSettingChanged(QDBusMessage))))
        qCWarning(systemLog, "cannot follow the desktop portal's colour scheme: %s",
                  qPrintable(bus_.lastError().message()));
    auto* watcher = new QDBusServiceWatcher(portalService, bus_,
                                            QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString& newOwner) {
                // An empty new owner means the portal left. Moving question_ on drops any Read
                // still pending, and the palette takes over.
                if (newOwner.isEmpty()) {
                    ++question_;
                    portalValue_.reset();
                    update();
                } else {
                    read();
                }
            });
    read();
}

PortalColorScheme::~PortalColorScheme() = default;

void PortalColorScheme::read() {
    // The answer counts only if no later read, signal or departure has moved question_ since. An
    // error reply or the 5000 ms timeout leaves no value.
    const std::uint64_t question = ++question_;
    QDBusMessage call = QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface,
                                                       QStringLiteral("Read"));
    call << appearance << colorSchemeKey;
    auto* pending = new QDBusPendingCallWatcher(bus_.asyncCall(call, 5000), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this,
            [this, question](QDBusPendingCallWatcher* answer) {
                answer->deleteLater();
                if (question != question_)
                    return;
                const QDBusMessage reply = answer->reply();
                portalValue_ =
                    reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
                        ? portalNumber(reply.arguments().constFirst())
                        : std::nullopt;
                update();
            });
}

void PortalColorScheme::onSettingChanged(const QDBusMessage& message) {
    const QVariantList arguments = message.arguments();
    // SettingChanged carries namespace, key and value. The signal is sent for every setting, so
    // others are ignored.
    if (arguments.size() != 3 || arguments.at(0).toString() != appearance ||
        arguments.at(1).toString() != colorSchemeKey)
        return;
    ++question_; // a read still on its way is older than this
    portalValue_ = portalNumber(arguments.at(2));
    update();
}

bool PortalColorScheme::eventFilter(QObject* watched, QEvent* event) {
    // The frame's roles set over the palette are the application's own, not the desktop's.
    if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange &&
        !settingDecorationPalette()) {
        // Changes made by followDecorations() are excluded above, so refreshing here does not
        // start a loop.
        refreshDesktopPalette();
        update();
    }
    // The event is never consumed; the application still handles it.
    return false;
}

void PortalColorScheme::update() {
    const DesktopScheme scheme = resolveScheme(portalValue_, desktopPalette());
    // Emits only on a real change: the portal stating the scheme the palette already gave emits
    // nothing.
    if (scheme == scheme_)
        return;
    scheme_ = scheme;
    emit schemeChanged(scheme);
}

} // namespace DewlightPlatform
