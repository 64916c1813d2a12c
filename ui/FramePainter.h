#pragma once

#include "platform/runtime/Clock.h"
#include "ui/Animation.h"

#include <QRegion>
#include <functional>
#include <vector>

class QWidget;

namespace ui {

// The frames of one window's animations. While a transition moves, a frame comes every 16 ms
// (later where a moving number shows nothing new until then): the window brings its tree up to
// the frame's instant and says where the frame changed it, and the frame paints that part of the
// window, in the same turn of the event loop. At rest it arms nothing, so the process sleeps.
class FramePainter {
public:
    // What the window does at the start of a frame, with the transitions that moved since the
    // last one (those that came to rest meanwhile too): lays out what a moving number changes,
    // and answers where the window may now differ from what the last frame painted.
    using Step = std::function<QRegion(const std::vector<AnimationStore::Moved>& moved)>;

    // `clock` and `animations` outlive the painter, which lives no longer than `window`.
    FramePainter(QWidget& window, DewlightPlatform::Clock& clock, const AnimationStore& animations,
                 Step step);

    // Arms the next frame while a transition moves, unless one is armed as soon: called after
    // whatever may start one (a layout, a paint).
    void schedule();
    // Whether a frame is being run: what it changes is painted at its end, with the rest.
    bool framing() const { return framing_; }

    // The period of the frames.
    static constexpr double frameSeconds = 0.016;

private:
    void run();

    QWidget& window_;
    DewlightPlatform::Clock& clock_;
    const AnimationStore& animations_;
    Step step_;
    DewlightPlatform::Timer timer_; // armed only while a transition moves
    double last_ = 0;               // the last frame's instant, on the animations' clock
    double due_ = 0;                // when the timer fires, on the animations' clock
    bool framing_ = false;
};

} // namespace ui
