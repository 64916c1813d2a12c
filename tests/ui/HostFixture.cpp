/*
 * Implements the HostTest helpers. makeHost builds a host on the fixture's clock, sizes it, shows
 * it and settles it before handing it over. The input helpers build synthetic mouse and key events
 * at host-local points and deliver them with QCoreApplication::sendEvent, so each is handled
 * before the call returns. Only work those handlers queue waits for settle.
 */
#include "HostFixture.h"

// The host shares the fixture's clock, so its animations advance only when a test moves that
// clock. Showing it and then settling runs the appear handlers and any rebuilds they queue before
// the test starts.
std::unique_ptr<ui::Host> HostTest::makeHost(ui::Host::View view, QSize size) {
    auto host = std::make_unique<ui::Host>(std::move(view), environment(), clock);
    host->resize(size);
    host->show();
    settle();
    return host;
}

QRectF HostTest::frame(const ui::Host& host, QStringView id) {
    return host.layout()->frame(id);
}

// The event carries the host-local point and its screen position. The left button both triggers it
// and is held.
void HostTest::press(ui::Host& host, QPointF point) {
    QMouseEvent event(QEvent::MouseButtonPress, point, host.mapToGlobal(point), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&host, &event);
}

// The release names the left button as its cause. No buttons remain held afterwards.
void HostTest::release(ui::Host& host, QPointF point) {
    QMouseEvent event(QEvent::MouseButtonRelease, point, host.mapToGlobal(point), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&host, &event);
}

void HostTest::click(ui::Host& host, QPointF point) {
    press(host, point);
    release(host, point);
}

void HostTest::move(ui::Host& host, QPointF point) {
    QMouseEvent event(QEvent::MouseMove, point, host.mapToGlobal(point), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(&host, &event);
}

void HostTest::leave(ui::Host& host) {
    QEvent event(QEvent::Leave);
    QCoreApplication::sendEvent(&host, &event);
}

// Sends a key press followed by a release with the same modifiers. Handlers that act on either
// event see both.
void HostTest::key(ui::Host& host, int key, Qt::KeyboardModifiers modifiers) {
    QKeyEvent event(QEvent::KeyPress, key, modifiers);
    QCoreApplication::sendEvent(&host, &event);
    QKeyEvent up(QEvent::KeyRelease, key, modifiers);
    QCoreApplication::sendEvent(&host, &up);
}

// Runs the event loop twice, so events posted while the first pass runs are also handled before
// returning.
void HostTest::settle() {
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}
