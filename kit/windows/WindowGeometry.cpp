/*
 * Geometry helpers for placing windows: sizing a window around its content within a screen's
 * available area, picking the usable area and a screen, scaling a picture down to fit, centring,
 * and moving a window clear of another rectangle. Each works only from its arguments and constants
 * such as screenMargin, and returns new rectangles, sizes or indices.
 */
#include "kit/windows/WindowGeometry.h"

#include <algorithm>
#include <cmath>

namespace KestraUI::WindowGeometry {

// The content height is rounded up to a multiple of 4, so 401.2 gives ceil(100.3) × 4 = 404. It is
// then capped by the available height less either the screen margin or the decorations, whichever
// leaves less, and is never below 1.
Fit fit(QSizeF content, const QRect& currentFrame, const QMargins& decorations,
        const QRect& available, bool anchorsTop) {
    const int decorationWidth = decorations.left() + decorations.right();
    const int decorationHeight = decorations.top() + decorations.bottom();
    const double raised = std::ceil(content.height() * 0.25) * 4;
    // On this desktop the title bar lies outside the client area, so the window's own
    // decorations come off the room the content may take.
    const double cap = std::max(
        std::min(available.height() - screenMargin, available.height() - decorationHeight), 1);
    const int clientHeight = int(std::min(cap, raised));
    const int clientWidth = int(std::ceil(content.width()));

    const int frameWidth = std::min(available.width(), clientWidth + decorationWidth);
    const int frameHeight = std::min(available.height(), clientHeight + decorationHeight);

    // Keeps the current frame's horizontal centre. Vertically it keeps either the top, when
    // anchorsTop is set, or the centre. After rounding, the frame is clamped inside the available
    // area, which it always fits because its size was capped above.
    const double centreX = currentFrame.x() + currentFrame.width() / 2.0;
    const double centreY = currentFrame.y() + currentFrame.height() / 2.0;
    double x = centreX - frameWidth / 2.0;
    double y = anchorsTop ? double(currentFrame.y()) : centreY - frameHeight / 2.0;
    x = std::round(x);
    y = std::round(y);
    const int right = available.x() + available.width();
    const int bottom = available.y() + available.height();
    x = std::max(double(available.x()), std::min(double(right - frameWidth), x));
    y = std::max(double(available.y()), std::min(double(bottom - frameHeight), y));

    // The client size is the frame less its decorations, at least 1 each way, so it shrinks when
    // the frame was capped.
    return {QRect(int(x), int(y), frameWidth, frameHeight),
            QSize(std::max(frameWidth - decorationWidth, 1),
                  std::max(frameHeight - decorationHeight, 1))};
}

// The reported area is used as given when the platform reports panels, when it differs from the
// frame, or when the frame is no taller than two margins. Otherwise unreportedPanelMargin comes
// off the top and the bottom.
QRect usableArea(const QRect& frame, const QRect& available, bool platformReportsPanels) {
    if (platformReportsPanels || available != frame || frame.height() <= 2 * unreportedPanelMargin)
        return available;
    return frame.adjusted(0, unreportedPanelMargin, 0, -unreportedPanelMargin);
}

// The first screen whose frame holds the pointer wins; otherwise the primary index, if it is in
// range; otherwise none.
std::optional<std::size_t> screenUnder(QPoint pointer, std::span<const ScreenArea> screens,
                                       std::optional<std::size_t> primary) {
    for (std::size_t i = 0; i < screens.size(); ++i)
        if (screens[i].frame.contains(pointer))
            return i;
    if (primary && *primary < screens.size())
        return primary;
    return std::nullopt;
}

// The highest scale wins. Ties keep the earlier screen because the comparison is strict, and an
// empty list gives none.
std::optional<std::size_t> sharpestScreen(std::span<const ScreenArea> screens) {
    std::optional<std::size_t> best;
    for (std::size_t i = 0; i < screens.size(); ++i)
        if (!best || screens[i].scale > screens[*best].scale)
            best = i;
    return best;
}

// An empty picture is returned as is, which also avoids dividing by a zero side. The factor is
// capped at 1, so pictures only shrink, and both sides keep their ratio.
QSizeF fitPicture(QSizeF picture, const QRect& available) {
    if (picture.isEmpty())
        return picture;
    const double room = std::min(std::max(available.width() - screenMargin, 1) / picture.width(),
                                 std::max(available.height() - screenMargin, 1) / picture.height());
    const double factor = std::min(1.0, room);
    return {std::max(picture.width() * factor, 1.0), std::max(picture.height() * factor, 1.0)};
}

// Example: area 0,0,1920×1080 and size 800×601 give x 560 and y round(239.5) = 240.
QPoint centredOrigin(const QRect& available, QSize size) {
    const double x = available.x() + available.width() / 2.0 - size.width() / 2.0;
    const double y = available.y() + available.height() / 2.0 - size.height() / 2.0;
    return {int(std::round(x)), int(std::round(y))};
}

// A frame that does not overlap is left where it is. Otherwise the candidate positions lie
// clearGap to the left or right of keepClear; QRect's right() is inclusive, hence the +1.
QPoint clearOf(const QRect& frame, const QRect& keepClear, const QRect& available) {
    if (!frame.intersects(keepClear))
        return frame.topLeft();
    const int left = keepClear.left() - clearGap - frame.width();
    const int right = keepClear.right() + 1 + clearGap;
    const bool leftFits = left >= available.left();
    const bool rightFits = right + frame.width() <= available.right() + 1;
    // The nearer side where both fit: the window moves the least from where it was put.
    if (leftFits && (!rightFits || frame.left() - left <= right - frame.left()))
        return {left, frame.top()};
    if (rightFits)
        return {right, frame.top()};
    // Room on neither side: against the edge of the area on the roomier one, where the least
    // of it lies under what it keeps clear of.
    const bool leftRoomier =
        keepClear.left() - available.left() >= available.right() - keepClear.right();
    return {leftRoomier ? available.left() : available.right() + 1 - frame.width(), frame.top()};
}

} // namespace KestraUI::WindowGeometry
