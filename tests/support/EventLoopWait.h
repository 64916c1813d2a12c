#pragma once

#include <chrono>
#include <functional>

namespace DewlightTest {

// Processes events, waiting for new ones, until `done` holds or `timeout` passed. For sources
// outside the process (D-Bus, inotify, the kernel's clocks). Returns whether `done` held.
bool runUntil(const std::function<bool()>& done,
              std::chrono::milliseconds timeout = std::chrono::seconds(5));

} // namespace DewlightTest
