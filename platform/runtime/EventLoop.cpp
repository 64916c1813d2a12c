#include "platform/runtime/EventLoop.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <utility>

namespace DewlightPlatform {

namespace {

// Posted calls not yet run. Not every event dispatcher reports posted events as work done, so
// runUntilIdle also counts ours.
int pendingPosts = 0;

// Counts one posted call until it ran or Qt dropped it with its context.
class PendingPost {
public:
    PendingPost() { ++pendingPosts; }
    PendingPost(PendingPost&& other) noexcept : counted_(std::exchange(other.counted_, false)) {}
    PendingPost(const PendingPost&) = delete;
    PendingPost& operator=(const PendingPost&) = delete;
    PendingPost& operator=(PendingPost&&) = delete;
    ~PendingPost() { settle(); }

    void settle() {
        if (std::exchange(counted_, false))
            --pendingPosts;
    }

private:
    bool counted_ = true;
};

} // namespace

void postToNextTurn(QObject* context, std::function<void()> work) {
    Q_ASSERT_X(context, "postToNextTurn", "needs a context");
    QMetaObject::invokeMethod(
        context,
        [work = std::move(work), pending = PendingPost()]() mutable {
            pending.settle();
            work();
        },
        Qt::QueuedConnection);
}

void postToNextTurn(std::function<void()> work) {
    auto* application = QCoreApplication::instance();
    Q_ASSERT_X(application, "postToNextTurn", "needs a QCoreApplication");
    postToNextTurn(application, std::move(work));
}

void runUntilIdle() {
    auto* dispatcher = QAbstractEventDispatcher::instance();
    Q_ASSERT_X(dispatcher, "runUntilIdle", "needs an event dispatcher");
    // A bound keeps a self-feeding loop from hanging a test for ever.
    for (int round = 0; round < 100000; ++round) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const bool worked = dispatcher->processEvents(QEventLoop::AllEvents);
        if (!worked && pendingPosts == 0) {
            return;
        }
    }
    qFatal("runUntilIdle: the event loop never became idle");
}

void runPostedWork() {
    // Bounded like runUntilIdle: a call that posts itself again must not hang the exit.
    for (int round = 0; round < 1000 && pendingPosts > 0; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

void endRun() {
    QCoreApplication::exit(0);
}

} // namespace DewlightPlatform
