#pragma once

class QObject;

namespace KestraUI {

// Makes each press of a key act once in `widget` (a window's host): the presses a held key
// repeats are dropped before the widget sees them, so holding G records one glass, holding
// Ctrl+Z undoes one group and holding Space turns a switch once. Tab and Shift+Tab still repeat,
// as focus moves do everywhere. The filter belongs to `widget` and goes with it.
//
// A repeat is told by Qt's flag, and also where Qt does not set it: X sends a held key's repeat
// as a release and a press with one timestamp, which Qt flags only when both are already in its
// queue together, so a busy application sees them apart and unflagged.
void actOncePerPress(QObject& widget);

} // namespace KestraUI
