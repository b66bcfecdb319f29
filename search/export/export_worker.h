// A thread that runs one export while the thread that started it keeps its windows going: the
// export reports its position and reads the Cancel through the hooks it is given, which only
// touch atomics, so the starting thread alone shows the progress and asks for the Cancel. And
// the same for work that reports to its progress window itself.
#pragma once

#include "search/export/export_progress.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace searchexport {

class ExportWorker {
public:
    // Starts `work` on a thread of its own.
    explicit ExportWorker(std::function<void(const ExportProgressHooks& hooks)> work);
    // Asks the work to stop and waits for its end.
    ~ExportWorker();
    ExportWorker(const ExportWorker&) = delete;
    ExportWorker& operator=(const ExportWorker&) = delete;

    // Waits at most `wait` for the end of the work; true once it has ended (then what the work
    // wrote is visible to the caller).
    bool WaitFor(std::chrono::milliseconds wait);
    // The last position the work reported.
    std::int64_t Position() const { return position_.load(); }
    // The work stops at its next look at the Cancel.
    void Cancel() { cancel_ = true; }

private:
    std::atomic<std::int64_t> position_{0};
    std::atomic<bool> cancel_{false};
    std::mutex mutex_;
    std::condition_variable ended_;
    bool done_ = false;  // under mutex_
    std::thread thread_;
};

// Runs `work` on a thread of its own and returns once it has ended; meanwhile the calling thread
// calls `keepWindowsGoing` after each wait of at most a tenth of a second (there it lets its
// windows' events through). The work reports its position to its progress window and asks it
// for a Cancel itself (the window takes those calls from any thread), so nothing the windows do
// holds the work up, and a Cancel is seen at the work's next look, as on the calling thread.
void RunBesideWindows(std::function<void()> work, const std::function<void()>& keepWindowsGoing);

}  // namespace searchexport
