// How long a test waits for what it expects (a program to start, answer or end, a thread's
// report, a window to take the keys) before the wait counts as hung. A bound against a hang
// only, never a measure of speed: the wait ends as soon as what it waits for happens, and a
// loaded two-core machine may take many seconds to start a program. The one such bound of the
// tests; CTest's limit per test (cmake/RurTargets.cmake) lies above it.
#pragma once

#include <chrono>

namespace testsupport {

inline constexpr std::chrono::milliseconds kHangBound = std::chrono::minutes(2);
inline constexpr int kHangBoundMs = static_cast<int>(kHangBound.count());

}  // namespace testsupport
