// The rur.wabsync process as the sync control sees it: started detached from the program
// directory, tested for its end, waited for with a bound and killed as the last resort. The
// launcher is a function so that tests can put a program of their own in its place.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class WabSyncProcess {
public:
    virtual ~WabSyncProcess() = default;
    virtual bool HasEnded() = 0;
    // True when the process ended within the time-out.
    virtual bool Wait(std::uint32_t timeoutMs) = 0;
    // Kills it at once; false when it had ended.
    virtual bool Terminate() = 0;
};

// Starts rur.wabsync; null (with the reason) when it cannot be started.
using WabSyncLauncher =
    std::function<std::unique_ptr<WabSyncProcess>(bool idlePriority, std::string* error)>;

// The program "rur.wabsync" of the program directory (ending in '/'), run from that directory
// in a process group of its own, at the lowest priority when asked.
WabSyncLauncher ProgramLauncher(const std::string& programDirectory);

inline constexpr const char* kWabSyncProgramName = "rur.wabsync";
