#include "platform/desktop/DecorationPalette.h"

#include <QGuiApplication>
#include <QList>
#include <QMargins>
#include <QWindow>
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
    // Qt's frame is one flat ground with no line and no shadow of its own: in the light scheme
    // the ground itself must stand apart from a light desktop and a light window behind.
    const QColor ground = dark ? QColor(0x30, 0x30, 0x30) : QColor(0xc4, 0xc4, 0xc4);
    const QColor title = dark ? QColor(0xf0, 0xf0, 0xf0) : QColor(0x20, 0x20, 0x20);
    const QColor inactive = dark ? QColor(0x90, 0x90, 0x90) : QColor(0x58, 0x58, 0x58);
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
    const QPalette wanted = decorationPalette(scheme);
    const bool changed = frame && *frame != wanted;
    frame = wanted;
    setApplicationPalette(*frame);
    if (changed)
        remakeFrames();
}

bool framedByQt(const QWindow& window) {
    const Qt::WindowType type = window.type();
    // Qt knows the margins of the frames it draws; where the compositor draws them (KWin and
    // sway agree on the server's side) it knows none.
    return window.isVisible() && !(window.flags() & Qt::FramelessWindowHint) &&
           (type == Qt::Window || type == Qt::Dialog) && !window.frameMargins().isNull();
}

QList<QWindow*> remakeFrames() {
    QList<QWindow*> remade;
    // Qt's frame takes its colours from the palette once, when it is made: the frames on screen
    // are made again, by taking each away and back within one turn (nothing is drawn between).
    // A frame the compositor draws is left alone: Qt would draw one of its own under it.
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (!framedByQt(*window))
            continue;
        const Qt::WindowFlags flags = window->flags();
        window->setFlags(flags | Qt::FramelessWindowHint);
        window->setFlags(flags);
        remade.append(window);
    }
    return remade;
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
