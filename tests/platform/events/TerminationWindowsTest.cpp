/*
 * Repeats the signal check with a QApplication while windows from hidingBeforeOthers are up. Each
 * of SIGTERM, SIGINT and SIGHUP must still end exec with status 0 and exactly one willTerminate. A
 * 3 s guard exits with 2 otherwise.
 */
#include "platform/events/TerminationSource.h"
#include "platform/runtime/EventLoop.h"
#include "tests/support/HidingWindow.h"

#include <QApplication>
#include <QTimer>
#include <csignal>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace DewlightPlatform;
using namespace DewlightTest;

namespace {

TEST(TerminationSource, ASignalEndsTheApplicationThoughAShownWindowRefusesToClose) {
    for (const int signalNumber : {SIGTERM, SIGINT, SIGHUP}) {
        auto& application = *QCoreApplication::instance();
        TerminationSource source(application);
        int willTerminate = 0;
        QObject::connect(&source, &TerminationSource::willTerminate, [&] { ++willTerminate; });
        std::vector<HidingBeforeOthers> tries;
        const auto windows = hidingBeforeOthers(tries);
        // Stops this test before any signal is sent when windows.hiding is unset.
        ASSERT_TRUE(windows.hiding) << "no window came after the panel";
        DewlightPlatform::postToNextTurn([signalNumber] { ::kill(::getpid(), signalNumber); });
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [&] { application.exit(2); });
        guard.start(3000);
        EXPECT_EQ(application.exec(), 0) << "signal " << signalNumber << " was ignored";
        EXPECT_EQ(willTerminate, 1) << signalNumber;
    }
}

} // namespace
