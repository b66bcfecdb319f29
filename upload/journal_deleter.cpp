// The background deletion of applied journal files.
#include "upload/journal_deleter.h"

#include <cerrno>
#include <unistd.h>

namespace upload {

// Worker threads share one queue of batches under a single mutex, and unlink files outside it so
// that deletes can overlap. A batch counts as finished when its finished count reaches its number
// of paths, and collect then hands it out. One condition variable serves both sides: it wakes
// workers for new paths or the stop, and a waiting collect for finished batches.
JournalDeleter::JournalDeleter(unsigned threads)
{
    for (unsigned t = 0; t < (threads < 1 ? 1 : threads); ++t)
        threads_.emplace_back([this] { work(); });
}

JournalDeleter::~JournalDeleter()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    for (std::thread& thread : threads_)
        thread.join();
}

std::size_t JournalDeleter::add(std::vector<std::string> paths)
{
    std::lock_guard<std::mutex> lock(mutex_);
    Batch batch;
    batch.number = ++added_;
    batch.paths = std::move(paths);
    batches_.push_back(std::move(batch));
    changed_.notify_all();
    return added_;
}

void JournalDeleter::work()
{
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        Batch* batch = nullptr;
        for (Batch& candidate : batches_) {
            if (candidate.next < candidate.paths.size()) {
                batch = &candidate;
                break;
            }
        }
        if (!batch) {
            if (stop_)
                return;  // stops only once nothing queued is left
            changed_.wait(lock);
            continue;
        }
        // Taken under the lock, so no two threads get the same path. Until this path is counted in
        // finished, collect cannot remove the batch, and the pointer stays valid while unlocked.
        const std::size_t index = batch->next++;
        const std::string& path = batch->paths[index];  // a deque keeps its elements in place
        lock.unlock();
        // A file that is already missing counts as deleted.
        const bool gone = ::unlink(path.c_str()) == 0 || errno == ENOENT;
        lock.lock();
        if (!gone)
            batch->failed.push_back(path);
        if (++batch->finished == batch->paths.size())
            changed_.notify_all();
    }
}

std::vector<JournalDeleter::Done> JournalDeleter::collect(bool wait)
{
    std::unique_lock<std::mutex> lock(mutex_);
    const auto finished = [](const Batch& batch) { return batch.finished == batch.paths.size(); };
    if (wait) {
        changed_.wait(lock, [&] {
            for (const Batch& batch : batches_) {
                if (!finished(batch))
                    return false;
            }
            return true;
        });
    }
    std::vector<Done> done;
    // Stops at the first unfinished batch: if batch 2 finishes before batch 1, neither is returned
    // until 1 is done.
    while (!batches_.empty() && finished(batches_.front())) {
        done.push_back({batches_.front().number, std::move(batches_.front().failed)});
        batches_.pop_front();
    }
    return done;
}

}  // namespace upload
