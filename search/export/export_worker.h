// A thread that runs one export while the thread that started it keeps its windows going: the
// export reports its position and reads the Cancel through the hooks it is given, which only
// touch atomics, so the starting thread alone shows the progress and asks for the Cancel.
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

}  // namespace searchexport
