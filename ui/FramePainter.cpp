#include "ui/FramePainter.h"

#include <QWidget>

namespace ui {

FramePainter::FramePainter(QWidget& window, DewlightPlatform::Clock& clock,
                           const AnimationStore& animations, Step step)
    : window_(window), clock_(clock), animations_(animations), step_(std::move(step)) {}

void FramePainter::schedule() {
    const std::optional<int> frames = animations_.framesUntilChange(frameSeconds);
    if (!frames)
        return;
    // A frame due later (a number that shows nothing new until then) gives way to an earlier one.
    const double due = animations_.now() + *frames * frameSeconds;
    if (timer_.isArmed() && due_ <= due)
        return;
    // A first frame paints what moved since this moment; later ones go on from the one before.
    if (!framing_ && !timer_.isArmed())
        last_ = animations_.now();
    due_ = due;
    timer_ = clock_.after(*frames * frameSeconds, [this] {
        // This frame is due: one asked for while it runs is the next.
        timer_.cancel();
        run();
    });
}

void FramePainter::run() {
    const double at = animations_.now();
    // Also what came to rest since the last frame: its last position is painted once more.
    const std::vector<AnimationStore::Moved> moved = animations_.movedSince(last_);
    last_ = at;
    framing_ = true;
    const QRegion changed = step_(moved);
    framing_ = false;
    // The next frame is armed before this one paints: a transition that comes to rest while it
    // is painted is painted once more, at rest.
    schedule();
    // Painted now, not posted: a posted paint would wake the event loop once more a frame.
    if (!changed.isEmpty())
        window_.repaint(changed);
}

} // namespace ui
