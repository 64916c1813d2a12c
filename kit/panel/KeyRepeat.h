#pragma once

class QObject;

namespace KestraUI {

// Makes each press of a key act once in `widget` (the panel's host): the presses a held key
// repeats are dropped before the widget sees them, so holding G records one glass and holding
// Ctrl+Z undoes one group. Tab and Shift+Tab still repeat, as focus moves do everywhere. The
// filter belongs to `widget` and goes with it.
void actOncePerPress(QObject& widget);

} // namespace KestraUI
