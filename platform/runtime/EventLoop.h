#pragma once

#include <functional>

class QObject;

// Helpers over the thread's Qt event loop. Everything in the application runs on the main thread,
// which must have a QCoreApplication.
namespace DewlightPlatform {

// The one way to do something on a later turn of the event loop: runs `work` then, never inside
// this call. Calls posted in one turn run in the order they were posted. The call is dropped if
// `context` is destroyed first (the first way of the lifetime rule, WeakOwner.h); work posted
// without one holds its owner weakly (the second).
void postToNextTurn(QObject* context, std::function<void()> work);
void postToNextTurn(std::function<void()> work);

// Processes events until nothing is left to do right now: posted calls (including those they post
// in turn), deferred deletions, due timers and ready descriptors. Never waits for the future.
void runUntilIdle();

// Runs the calls already posted for later turns, and those they post in turn, without touching
// timers, descriptors or the window system. At exit, after the event loop stopped, this lets
// cancelled coroutines finish and free their frames.
void runPostedWork();

// Ends the application's event loop with status 0, whatever windows are shown. Qt's quit() first
// asks every window to close and gives up at the first that refuses, as the panel and the fixed
// windows do by hiding, so a Quit or a signal would silently do nothing.
void endRun();

} // namespace DewlightPlatform
