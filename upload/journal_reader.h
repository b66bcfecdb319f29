// Reading the journal files ahead of the replay: a few threads open, check and read the next
// files while the replay runs the current one, so the replay waits for the disk (or the page
// cache) once instead of once per file. Reading has no effect on the files or the server; what
// is done about a file (run, set aside, delete, stop) is the replay's, in order.
#pragma once

#include "upload/journal_listing.h"
#include "base/journal/journal_access.h"
#include "base/journal/replay_ledger.h"

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace upload {

// The server's ledger of applied files is shared with the main program's start.
using journal::fingerprintOf;
using journal::JournalFingerprint;
using journal::kFormerLedgerTable;
using journal::kLedgerTable;
using journal::ReplayLedger;

// The reason of a file that holds anything but exactly one statement.
inline constexpr const char* kNotOneStatement = "not one statement";

// What reading one journal file found. The file was opened (without following a link) and
// checked on that descriptor alone: kind, owner and group (journal_access.h), size; then read
// whole. A file this account may not open is looked at by its name only to tell another
// account's journal file.
struct JournalRead {
    enum class Kind {
        Statement,      // one statement, with the file's fingerprint
        CannotOpen,     // `error` holds the errno of the open
        Gone,           // removed since it was listed
        Stray,          // never to run; `reason` says why
        Foreign,        // another account's journal file this account may not take, left for that account
        Empty,          // size 0
        OutOfMemory,
        ReadError,
    } kind = Kind::ReadError;
    int error = 0;
    std::string reason;
    std::string statement;
    JournalFingerprint fingerprint;
};

// Reads one file on the calling thread, as the account of `access` takes files.
JournalRead readJournalFile(const JournalFile& file, const journal::JournalAccess& access);

// Reads the files of a listing ahead, in order, at most `window` files beyond the one taken.
class JournalReader {
public:
    JournalReader(const std::vector<JournalFile>& files, const journal::JournalAccess& access, unsigned threads,
                  std::size_t window = 256);
    ~JournalReader();  // stops reading ahead and waits for the threads
    JournalReader(const JournalReader&) = delete;
    JournalReader& operator=(const JournalReader&) = delete;

    // The reading of file `index`; files are taken in ascending order, each once.
    JournalRead take(std::size_t index);

private:
    void work();

    const std::vector<JournalFile>& files_;
    const journal::JournalAccess access_;
    const std::size_t window_;
    std::vector<JournalRead> reads_;
    std::vector<char> done_;
    std::mutex mutex_;
    // Wake-ups cost more than reading a small file, so each side is woken only when it waits:
    // the replay for the file it wants, the readers once half the window is free again.
    std::condition_variable readable_;  // for the reading threads
    std::condition_variable ready_;     // for the replay
    std::size_t next_ = 0;   // the next file a thread reads
    std::size_t taken_ = 0;  // the file the replay waits for or took last
    std::size_t wanted_ = 0;  // 1 + the file the replay waits for; 0 while it does not wait
    unsigned readersWaiting_ = 0;
    bool stop_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace upload
