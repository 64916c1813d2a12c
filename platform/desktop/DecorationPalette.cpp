#include "platform/desktop/DecorationPalette.h"

#include <QGuiApplication>
#include <optional>

namespace DewlightPlatform {

namespace {
// The application palette is one for the whole application, and so is what is kept of it.
std::optional<QPalette> desktop;
std::optional<QPalette> frame;
bool setting = false;

void setApplicationPalette(const QPalette& palette) {
    setting = true;
    QGuiApplication::setPalette(palette);
    setting = false;
}
} // namespace

bool drawsOwnFrames(QStringView platformName) {
    return platformName.startsWith(u"wayland");
}

QPalette decorationPalette(DesktopScheme scheme) {
    const bool dark = scheme == DesktopScheme::dark;
    const QColor ground = dark ? QColor(0x30, 0x30, 0x30) : QColor(0xf0, 0xf0, 0xf0);
    const QColor title = dark ? QColor(0xf0, 0xf0, 0xf0) : QColor(0x20, 0x20, 0x20);
    const QColor inactive = dark ? QColor(0x90, 0x90, 0x90) : QColor(0x80, 0x80, 0x80);
    // A palette that sets only these roles; the application palette fills in the rest.
    QPalette palette;
    palette.setResolveMask(0);
    palette.setColor(QPalette::Active, QPalette::Window, ground);
    palette.setColor(QPalette::Active, QPalette::WindowText, title);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, inactive);
    return palette;
}

void followDecorations(DesktopScheme scheme, QStringView platformName) {
    if (!drawsOwnFrames(platformName) || !qGuiApp)
        return;
    if (!desktop)
        desktop = QGuiApplication::palette();
    frame = decorationPalette(scheme);
    setApplicationPalette(*frame);
}

QPalette desktopPalette() {
    return desktop ? *desktop : QGuiApplication::palette();
}

bool settingDecorationPalette() {
    return setting;
}

void refreshDesktopPalette() {
    if (!frame || setting)
        return;
    // A palette of no roles gives back the desktop's whole palette; the frame's go on again.
    QPalette none;
    none.setResolveMask(0);
    setApplicationPalette(none);
    desktop = QGuiApplication::palette();
    setApplicationPalette(*frame);
}

} // namespace DewlightPlatform
