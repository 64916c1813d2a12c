#pragma once

#include "platform/desktop/ColorSchemeSource.h"

#include <QList>
#include <QPalette>
#include <QStringView>

class QWindow;

namespace DewlightPlatform {

// Whether Qt may draw the windows' title bars itself. On Wayland a compositor without
// server-side frames (mutter) leaves it to Qt's own decoration, which paints from the
// application palette; one with them (KWin, sway) draws its own, and Qt none.
bool drawsOwnFrames(QStringView platformName);
// Whether Qt draws this window's frame now, on Wayland: a framed window on screen whose frame
// margins Qt knows, as there it knows only those of a frame of its own.
bool framedByQt(const QWindow& window);

// The roles Qt's own frame paints from (its ground, its active and inactive title) for the
// scheme, and only those: the rest stays the desktop's.
QPalette decorationPalette(DesktopScheme scheme);

// Sets the frame's roles on the application palette where Qt draws the frames itself (nothing
// anywhere else). The palette the desktop gave is kept aside first, for desktopPalette(). A
// change of scheme makes the frames on screen again (remakeFrames), so that they follow it.
void followDecorations(DesktopScheme scheme, QStringView platformName);
// Makes Qt's own frame of every window on screen that has one again, in the palette of now;
// windows the compositor frames are left as they are. Answers the windows it made again.
QList<QWindow*> remakeFrames();

// The palette the desktop gives the application, never the frame's roles set over it: what the
// colour scheme falls back to.
QPalette desktopPalette();

// A change of the application palette that followDecorations() made itself, or the desktop's:
// after the desktop's own, call refreshDesktopPalette() to read it again under the frame's roles.
bool settingDecorationPalette();
void refreshDesktopPalette();

} // namespace DewlightPlatform
