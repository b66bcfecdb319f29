// Whether the other threads of a test process are busy computing, from their CPU time in /proc.
// A test that must act while a worker is deep inside a long statement waits until the workers
// have used a stretch of CPU time that their set-up alone never needs: load can delay that
// moment, but cannot bring it about early.
#pragma once

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace wintest {

// CPU time (user and system) used so far by the threads of this process other than the caller.
inline std::chrono::milliseconds otherThreadsCpuTime()
{
    const std::string self = std::to_string(static_cast<long>(::syscall(SYS_gettid)));
    const long ticksPerSecond = ::sysconf(_SC_CLK_TCK);
    long long ticks = 0;
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
        if (task.path().filename() == self)
            continue;
        std::ifstream stat(task.path() / "stat");
        std::string line;
        if (!std::getline(stat, line) || line.rfind(')') == std::string::npos)
            continue;  // the thread ended meanwhile
        // After the name: state, then ten more fields before utime and stime.
        std::istringstream fields(line.substr(line.rfind(')') + 1));
        std::string skipped;
        for (int i = 0; i < 11; ++i)
            fields >> skipped;
        long long user = 0, system = 0;
        if (fields >> user >> system)
            ticks += user + system;
    }
    return std::chrono::milliseconds(ticks * 1000 / (ticksPerSecond > 0 ? ticksPerSecond : 100));
}

// Waits until the other threads have used `amount` of CPU time beyond `since` (a value of
// otherThreadsCpuTime taken before they started); false after `bound` of real time, only
// against a hang.
inline bool awaitOtherThreadsBusy(std::chrono::milliseconds since, std::chrono::milliseconds amount,
                                  std::chrono::milliseconds bound = std::chrono::seconds(60))
{
    const auto end = std::chrono::steady_clock::now() + bound;
    while (otherThreadsCpuTime() - since < amount) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

}  // namespace wintest
