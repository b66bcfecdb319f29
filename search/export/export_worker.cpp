// The export thread and the wait for it; work beside the windows.
#include "search/export/export_worker.h"

namespace searchexport {

ExportWorker::ExportWorker(std::function<void(const ExportProgressHooks& hooks)> work)
{
    thread_ = std::thread([this, work = std::move(work)] {
        const ExportProgressHooks hooks{[this] { return cancel_.load(); },
                                        [this](std::int64_t done) { position_ = done; }};
        work(hooks);
        std::lock_guard lock(mutex_);
        done_ = true;
        ended_.notify_all();
    });
}

ExportWorker::~ExportWorker()
{
    Cancel();
    if (thread_.joinable())
        thread_.join();
}

bool ExportWorker::WaitFor(std::chrono::milliseconds wait)
{
    std::unique_lock lock(mutex_);
    return ended_.wait_for(lock, wait, [this] { return done_; });
}

void RunBesideWindows(std::function<void()> work, const std::function<void()>& keepWindowsGoing)
{
    ExportWorker worker([work = std::move(work)](const ExportProgressHooks&) { work(); });
    // Ten times a second: the position at a pace a person reads, a click answered at once for
    // a person, and little of the machine taken from the work, whose end is seen at once.
    while (!worker.WaitFor(std::chrono::milliseconds(100)))
        keepWindowsGoing();
}

}  // namespace searchexport
