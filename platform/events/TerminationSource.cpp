/*
 * Ends the run on SIGTERM, SIGINT or SIGHUP through a self-pipe. The handler writes the signal
 * number as one byte into the pipe, the event loop wakes on the read end, and onSignalled() drains
 * it and calls endRun(). The process-wide signalPipe ties the handler to the one live instance,
 * and the destructor puts the previous handlers back before clearing it. aboutToQuit is forwarded
 * as willTerminate.
 */
#include "platform/events/TerminationSource.h"

#include "platform/runtime/EventLoop.h"
#include "platform/runtime/Log.h"

#include <QCoreApplication>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace DewlightPlatform {

namespace {

constexpr int handledSignals[3] = {SIGTERM, SIGINT, SIGHUP};

// The write end of the live source's self-pipe: a signal handler can reach nothing else.
volatile std::sig_atomic_t signalPipe = -1;

extern "C" void onTerminationSignal(int signalNumber) {
    // write() may change errno, and the interrupted code must find its own value again.
    const int savedErrno = errno;
    const auto byte = static_cast<unsigned char>(signalNumber);
    if (signalPipe >= 0) {
        [[maybe_unused]] const auto written = ::write(signalPipe, &byte, 1);
    }
    errno = savedErrno;
}

} // namespace

TerminationSource::TerminationSource(QCoreApplication& application, QObject* parent)
    : QObject(parent), application_(application) {
    connect(&application_, &QCoreApplication::aboutToQuit, this, &TerminationSource::willTerminate);
    Q_ASSERT_X(signalPipe < 0, "TerminationSource", "only one termination source at a time");
    int ends[2] = {-1, -1};
    // Non-blocking, so a full pipe cannot stall the handler and the drain loop cannot block on an
    // empty pipe.
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
        qCWarning(systemLog, "termination signals are not handled: %s", std::strerror(errno));
        return;
    }
    readEnd_ = OwnedDescriptor(ends[0]);
    writeEnd_ = OwnedDescriptor(ends[1]);
    signalPipe = writeEnd_.get();
    readEnd_.watch([this] { onSignalled(); });
    struct sigaction action = {};
    action.sa_handler = &onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int i = 0; i < 3; ++i) {
        ::sigaction(handledSignals[i], &action, &previous_[i]);
    }
}

TerminationSource::~TerminationSource() {
    // When pipe2 failed no handlers were installed, so there is nothing to restore.
    if (!readEnd_.isOpen()) {
        return;
    }
    for (int i = 0; i < 3; ++i) {
        ::sigaction(handledSignals[i], &previous_[i], nullptr);
    }
    // The pipe closes after this, once no handler can write to it.
    signalPipe = -1;
}

void TerminationSource::onSignalled() {
    unsigned char bytes[64];
    while (::read(readEnd_.get(), bytes, sizeof bytes) > 0) {
    }
    endRun();
}

} // namespace DewlightPlatform
