// Inside the data layer: how a connection waits for a database file that another connection
// holds. SQLite's locks are not queued, so a writer in a tight loop can keep a file busy for
// longer than any fixed timeout while others wait; the wait therefore counts from the last
// sign of progress (a commit or a growing journal) and gives up only when the file stays
// locked without any change for the whole timeout.
#pragma once

#include <chrono>
#include <functional>
#include <string>

#include <sys/types.h>
#include <time.h>

namespace data {

class BusyWait {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    // The database file (its rollback journal lies beside it); empty for a memory database.
    void setFile(std::string file) { file_ = std::move(file); }
    void setTimeout(std::chrono::milliseconds timeout) { timeout_ = timeout; }
    void setClock(Clock clock) { clock_ = std::move(clock); }

    // SQLite's busy handler (self is the BusyWait): 1 to try again after a short sleep, 0 to
    // give up, which fails the statement as busy.
    static int onBusy(void* self, int attempt);

private:
    // What a commit or a writing transaction changes on disk: the file and its journal.
    struct FileState {
        timespec modified{};
        off_t size = -1;
        timespec journalModified{};
        off_t journalSize = -1;
        bool operator==(const FileState& other) const;
    };
    FileState state() const;
    std::chrono::steady_clock::time_point now() const;

    std::string file_;
    std::chrono::milliseconds timeout_{5000};
    Clock clock_;
    FileState seen_;
    std::chrono::steady_clock::time_point lastProgress_;
};

}  // namespace data
