/*
 * Checks that TerminationSource turns SIGTERM, SIGINT and SIGHUP into a normal quit of the Qt loop
 * with a single willTerminate. It must also announce when the application quits by itself, and put
 * back a signal handler it replaced once it is destroyed. The loop tests run exec on the one
 * QCoreApplication instance. A timer guards each run and exits with status 2, so a missed signal
 * fails the test instead of hanging it.
 */
#include "platform/events/TerminationSource.h"

#include "platform/runtime/EventLoop.h"

#include <QCoreApplication>
#include <QTimer>
#include <csignal>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace DewlightPlatform;

namespace {

TEST(TerminationSource, TerminationSignalsEndInANormalQuit) {
    for (const int signalNumber : {SIGTERM, SIGINT, SIGHUP}) {
        auto& application = *QCoreApplication::instance();
        TerminationSource source(application);
        int willTerminate = 0;
        QObject::connect(&source, &TerminationSource::willTerminate, [&] { ++willTerminate; });
        // The signal is sent from the next turn so that it arrives while exec is running the loop.
        DewlightPlatform::postToNextTurn([signalNumber] { ::kill(::getpid(), signalNumber); });
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [&] { application.exit(2); });
        guard.start(5000);
        // Status 0 comes from the source's quit; 2 comes from the guard's exit after 5 s.
        const int status = application.exec();
        EXPECT_EQ(status, 0) << "signal " << signalNumber << " did not quit the loop";
        EXPECT_EQ(willTerminate, 1) << signalNumber;
    }
}

TEST(TerminationSource, AQuitFromTheApplicationAlsoAnnouncesTermination) {
    auto& application = *QCoreApplication::instance();
    TerminationSource source(application);
    int willTerminate = 0;
    QObject::connect(&source, &TerminationSource::willTerminate, [&] { ++willTerminate; });
    DewlightPlatform::postToNextTurn(&application, [] { QCoreApplication::quit(); });
    application.exec();
    EXPECT_EQ(willTerminate, 1);
}

extern "C" void ownHandler(int) {}

TEST(TerminationSource, RestoresTheSignalHandlersItReplaced) {
    struct sigaction own = {};
    own.sa_handler = &ownHandler;
    sigemptyset(&own.sa_mask);
    struct sigaction original = {};
    ASSERT_EQ(::sigaction(SIGHUP, &own, &original), 0);
    {
        TerminationSource source(*QCoreApplication::instance());
        struct sigaction during = {};
        ::sigaction(SIGHUP, nullptr, &during);
        EXPECT_NE(during.sa_handler, &ownHandler);
    }
    // Putting the original back and reading the displaced handler happen in one call. This
    // restores the process for later tests and shows what the destroyed source left behind.
    struct sigaction after = {};
    ::sigaction(SIGHUP, &original, &after);
    EXPECT_EQ(after.sa_handler, &ownHandler);
}

} // namespace
