#pragma once
// Keys as an X server sends them to a window, with the times it stamps them with. A held key
// repeats as a release and a press with one timestamp; Qt's X11 backend flags such a pair as a
// repeat only when both are in its queue together, which on a busy machine they often are not.
#include <QCoreApplication>
#include <QKeyEvent>
#include <QObject>

namespace DewlightTest {

class XKeyboard {
public:
    // How Qt hands on the repeats of a held key.
    enum class Repeats {
        flagged,   // each pair came together: Qt flags both events as repeats
        unflagged, // each pair came apart: a release and a press as of a new press
        mixed,     // some pairs one way, some the other
    };

    // A press and a release of the key, as a person's short tap.
    void tap(QObject& target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        send(target, QEvent::KeyPress, key, modifiers, false, now_);
        send(target, QEvent::KeyRelease, key, modifiers, false, now_ + 80);
        now_ += 200;
    }

    // The key held down until it repeats `repeats` times, then let go. Between the events the
    // event loop runs, as the events of a busy window arrive one by one.
    void hold(QObject& target, int key, Qt::KeyboardModifiers modifiers, int repeats = 5,
              Repeats how = Repeats::mixed) {
        send(target, QEvent::KeyPress, key, modifiers, false, now_);
        quint64 at = now_ + 500; // the server's delay before the first repeat
        for (int i = 0; i < repeats; ++i, at += 33) {
            const bool flagged = how == Repeats::flagged || (how == Repeats::mixed && i % 2 == 1);
            send(target, QEvent::KeyRelease, key, modifiers, flagged, at);
            QCoreApplication::processEvents();
            send(target, QEvent::KeyPress, key, modifiers, flagged, at);
            QCoreApplication::processEvents();
        }
        send(target, QEvent::KeyRelease, key, modifiers, false, at + 40);
        now_ = at + 200;
    }

private:
    static void send(QObject& target, QEvent::Type type, int key, Qt::KeyboardModifiers modifiers,
                     bool repeat, quint64 time) {
        QKeyEvent event(type, key, modifiers, QString(), repeat);
        event.setTimestamp(time);
        QCoreApplication::sendEvent(&target, &event);
    }

    quint64 now_ = 1000; // the server's time in milliseconds; X never stamps an event with 0
};

} // namespace DewlightTest
