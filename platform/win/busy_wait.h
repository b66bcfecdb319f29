// How a SQLite connection (of the data layer or of the registry store) waits for a database
// file that another connection holds. SQLite's locks are not queued, so a writer in a tight loop can keep a file busy for
// longer than any fixed timeout while others wait; the wait therefore counts from the last
// sign of progress (a commit or a growing journal) and gives up only when the file stays
// locked without any change for the whole timeout.
#pragma once

#include "platform/win/clock.h"

#include <chrono>
#include <cstdint>
#include <string>

#include <sys/types.h>
#include <time.h>

namespace win {

class BusyWait {
public:
    // The database file (its rollback journal lies beside it); empty for a memory database.
    void setFile(std::string file) { file_ = std::move(file); }
    void setTimeout(std::chrono::milliseconds timeout) { timeout_ = timeout; }
    // The clock the timeout counts with; ProgramClock() (as it is at each wait) unless set.
    void setClock(Clock& clock) { clock_ = &clock; }

    // SQLite's busy handler (self is the BusyWait): 1 to try again after a short sleep, 0 to
    // give up, which fails the statement as busy.
    static int onBusy(void* self, int attempt);

    // A reader of this process that holds a file while it reads a long result in parts says so
    // after each part: waits count that as progress too, so that a writer of the same process
    // waits for the read to end instead of giving up while it still moves.
    static void NoteReadProgress();

private:
    // What a commit or a writing transaction changes on disk: the file and its journal.
    struct FileState {
        timespec modified{};
        off_t size = -1;
        timespec journalModified{};
        off_t journalSize = -1;
        std::uint64_t reads = 0;  // parts read by this process's readers
        bool operator==(const FileState& other) const;
    };
    FileState state() const;
    Clock::TimePoint now() const;

    std::string file_;
    std::chrono::milliseconds timeout_{5000};
    Clock* clock_ = nullptr;
    FileState seen_;
    Clock::TimePoint lastProgress_;
};

}  // namespace win
