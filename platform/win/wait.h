// What a wait on a named object or a process can end with, and the time-out that never ends.
// Time-outs are milliseconds, as the programs' callers count them.
#pragma once

#include <cstdint>

namespace win {

inline constexpr std::uint32_t kInfinite = 0xFFFFFFFFu;

enum class WaitResult {
    Signaled,   // the event was set, or the mutex is now owned by the caller
    Abandoned,  // the mutex is owned by the caller, but its previous owner died holding it
    Timeout,
    Failed,     // the object is not open, or the system refused the wait
};

}  // namespace win
