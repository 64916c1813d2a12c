#include "platform/tray/PanelPlacement.h"

#include <algorithm>

namespace DewlightPlatform {

namespace {
// Between the icon and the panel's edge.
constexpr int gap = 4;

int clampInto(int start, int length, int low, int high) {
    // high is one past the last pixel.
    return std::max(low, std::min(start, high - length));
}
bool opensBelow(QRect anchor, QRect available) {
    return anchor.center().y() < available.center().y();
}
} // namespace

QPoint panelPosition(QSize panel, QRect anchor, QRect available) {
    const bool below = opensBelow(anchor, available);
    const int x = anchor.center().x() - panel.width() / 2;
    const int y = below ? anchor.bottom() + 1 + gap : anchor.top() - gap - panel.height();
    return {clampInto(x, panel.width(), available.left(), available.right() + 1),
            clampInto(y, panel.height(), available.top(), available.bottom() + 1)};
}

QRect panelGeometry(QSize panel, QRect anchor, QRect available) {
    if (available.height() <= 0)
        return {panelPosition(panel, anchor, available), panel}; // no screen to fit into
    // The room between the icon and the far edge of the area: where the bar reserves no strip
    // of its own (Xfce), the area reaches under the icon.
    const int room = opensBelow(anchor, available) ? available.bottom() - anchor.bottom() - gap
                                                   : anchor.top() - gap - available.top();
    const int tallest = std::clamp(room, 1, available.height());
    const QSize fitted(panel.width(), std::min(panel.height(), tallest));
    return {panelPosition(fitted, anchor, available), fitted};
}

} // namespace DewlightPlatform
