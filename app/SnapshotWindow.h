#pragma once

// The window a snapshot is drawn in, and the writing of its picture as PNG.

#include "kit/brand/KestraBrand.h"
#include "platform/runtime/Clock.h"
#include "ui/Environment.h"
#include "ui/Node.h"

#include <QByteArray>
#include <QImage>
#include <QWidget>
#include <optional>

namespace DewlightApp {

// The window a snapshot is captured from, and the capture itself. Capturing paints the window
// into an image; it never reads the screen, so it works the same on the offscreen platform.
class SnapshotWindow {
public:
    // The line every failure of the PNG path begins with; a line with the reason follows it.
    static constexpr const char* failureLine = "Dewlight snapshot could not be written.\n";

    // Shows `view` laid out `width` wide, as tall as it needs, in a plain borderless clear window
    // titled for the brand, centred on the sharpest screen. Not enlarged: the capture has the
    // screen's own scale. The window is only ever captured, so it is kept off every screen and
    // never paints itself (KestraSnapshot::keepOffScreen). It replaces the one hosted before.
    // `clock` is the run's; it outlives the window.
    static QWidget* host(const ui::Node& view, const KestraUI::KestraBrand& brand, double width,
                         const ui::Environment& environment, DewlightPlatform::Clock& clock);

    // The first of the application's windows titled for the brand; none without one.
    static QWidget* find(const KestraUI::KestraBrand& brand);

    // The snapshot window painted into an image at its own scale on a clear ground; none
    // without such a window.
    static std::optional<QImage> capture(const KestraUI::KestraBrand& brand);

    // Captures the snapshot window and writes it as PNG with Qt's writer to `output`, the bytes
    // given on the command line: "-" is standard output, anything else must be an absolute path
    // ending in ".png" (any case). A file is replaced atomically, through a link to its target;
    // what is not a regular file (a device, a pipe, a folder) is refused, never replaced. Every
    // failure reports the failure line and why (the path and the system's words for a file that
    // cannot be written); true when the bytes were written.
    static bool writePNG(const QByteArray& output, const KestraUI::KestraBrand& brand);

    // Writes the failure line and then `reason`, bytes as they are (a path need not be UTF-8),
    // on a line of its own to standard error, and nothing else.
    static void reportFailure(const QByteArray& reason);
};

// Whether a "--snapshot-file" value names a file the snapshot may be written to: absolute, with
// the extension "png" in any case. A relative path is never resolved against the working folder.
bool isSnapshotPath(const QByteArray& output);

} // namespace DewlightApp
