#pragma once

#include "views/RozivViewState.h"

#include <cstdint>

namespace DewlightTest {

// A panel state with every field set to something plain: the next reminder at `next`, reminders
// on, recording allowed, no undo, range 3–5, stored on the sync folder, `quarters` counted.
inline DewlightViews::RozivPanelState plainPanel(DewlightViews::Date next,
                                                 std::int64_t quarters = 0) {
    DewlightViews::RozivPanelState state;
    state.status = DewlightViews::RozivPanelStatus::scheduled(next);
    state.remindersEnabled = true;
    state.quarters = quarters;
    state.lowerRange = 3;
    state.upperRange = 5;
    state.canRecord = true;
    state.permission = DewlightViews::RozivPermissionState::allowed;
    state.cloud = DewlightViews::RozivCloudState::available;
    return state;
}

} // namespace DewlightTest
