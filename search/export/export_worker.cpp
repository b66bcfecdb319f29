// The export thread and the wait for it.
#include "search/export/export_worker.h"

namespace searchexport {

ExportWorker::ExportWorker(std::function<void(const ExportProgressHooks& hooks)> work)
{
    thread_ = std::thread([this, work = std::move(work)] {
        const ExportProgressHooks hooks{[this] { return cancel_.load(); },
                                        [this](std::int64_t done) { position_ = done; }};
        work(hooks);
        // Setting done_ under the mutex keeps a waiter from missing the wake-up between its check
        // and its sleep.
        std::lock_guard lock(mutex_);
        done_ = true;
        ended_.notify_all();
    });
}

ExportWorker::~ExportWorker()
{
    // Without the Cancel the join would last until the export ended by itself.
    Cancel();
    if (thread_.joinable())
        thread_.join();
}

bool ExportWorker::WaitFor(std::chrono::milliseconds wait)
{
    std::unique_lock lock(mutex_);
    // The predicate also covers work that ended before the wait began.
    return ended_.wait_for(lock, wait, [this] { return done_; });
}

}  // namespace searchexport
