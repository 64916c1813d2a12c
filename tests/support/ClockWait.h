#pragma once

#include "platform/runtime/FakeClock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

namespace DewlightTest {

// Runs the event loop until `done` holds or the time is up; answers `done()`. The watchers' own
// delays are on `clock`: whenever one is pending (a look an inotify event asked for, or the slow
// looks at paths the system gave no watch for) the clock moves by `step`, at once. It sleeps only
// while nothing is pending, since then it waits for what no clock brings: the kernel's inotify
// events.
template <typename Done>
bool waitUntil(DewlightPlatform::FakeClock& clock, double step, Done done,
               int milliseconds = 3000) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < milliseconds) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (clock.pendingSleeps() > 0)
            clock.advance(step);
        else
            QThread::msleep(5);
    }
    return done();
}

// Lets inotify events that may still come arrive, and the looks they ask for run: a test that
// something did not happen must give the kernel the time to tell it.
inline void runEventsFor(DewlightPlatform::FakeClock& clock, double step, int milliseconds) {
    waitUntil(
        clock, step, [] { return false; }, milliseconds);
}

} // namespace DewlightTest
