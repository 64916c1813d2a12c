/*
 * Arms the alarm as a Clock timer that calls the handler, if one is set.
 */
#include "platform/notifications/ClockWallAlarm.h"

namespace DewlightPlatform {

void ClockWallAlarm::arm(double instant) {
    timer_ = clock_.at(instant, [this] {
        if (onRing_) {
            onRing_();
        }
    });
}

} // namespace DewlightPlatform
