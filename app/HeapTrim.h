#pragma once

#include "platform/runtime/Clock.h"

#include <cstddef>

namespace DewlightApp {

// Hands the heap that work over a large ledger freed back to the system: glibc's allocator keeps
// it otherwise, and a tray process that runs for weeks would hold the copies and trees of a full
// ledger's read, save or merge for nothing. Trims a moment after such work, once the work around
// it is freed too: one wake-up however many changes came meanwhile.
class HeapTrim {
public:
    explicit HeapTrim(DewlightPlatform::Clock& clock) : clock_(clock) {}

    // After a change of the state, whose ledger holds `drinks` records.
    void afterChange(std::size_t drinks);

private:
    DewlightPlatform::Clock& clock_;
    DewlightPlatform::Timer settle_;
};

} // namespace DewlightApp
