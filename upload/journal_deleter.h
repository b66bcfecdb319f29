// Deleting the files of committed batches in the background: a small pool of threads deletes
// a batch's files while the replay goes on with the next batch. On a disk that discards freed
// blocks at once a delete waits for the device (milliseconds), and several deletes at a time
// share that wait. The replay learns per batch which files are gone, so a batch's record of
// applied files is dropped only once every file it names is deleted.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace upload {

class JournalDeleter {
public:
    explicit JournalDeleter(unsigned threads);
    ~JournalDeleter();  // deletes what is queued, then ends the threads
    JournalDeleter(const JournalDeleter&) = delete;
    JournalDeleter& operator=(const JournalDeleter&) = delete;

    // Queues the files of one batch; returns the batch's number (counted from 1).
    std::size_t add(std::vector<std::string> paths);

    struct Done {
        std::size_t batch = 0;
        std::vector<std::string> failed;  // files that could not be deleted
    };
    // The batches finished since the last call, in the order they were added; with `wait`,
    // first waits until every queued batch is finished.
    std::vector<Done> collect(bool wait);

private:
    struct Batch {
        std::size_t number = 0;
        std::vector<std::string> paths;
        std::size_t next = 0;     // the next path a thread takes
        std::size_t finished = 0;  // paths done
        std::vector<std::string> failed;
    };
    void work();

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Batch> batches_;  // in the order added; finished ones leave at collect
    std::size_t added_ = 0;
    bool stop_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace upload
