// The journal directory as the replay sees it: the files to run, in the main program's commit
// order, and the names that look like journal files but must never run (set aside with a
// reason). Also the folder "rejected" where set-aside files are kept for the administrator.
#pragma once

#include <atomic>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

namespace upload {

// A file time in nanoseconds since the epoch, as the listing and the ledger keep it.
inline std::int64_t nanosecondsOf(const struct timespec& t)
{
    return static_cast<std::int64_t>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

// One journal file as listed. The listing reads no file's status except where two counters are
// equal and the last-write time must order them; the reader checks each file on the descriptor
// it opens (kind, owner, size, time), which no later change of the name can escape.
struct JournalFile {
    std::string name;
    std::string path;
    std::string number;        // the counter of the name, see journal::journalCounterTextOf
    std::int64_t lastWriteNs = 0;  // only for files whose counter another file shares
};

// A name that begins like a journal file but is none; it is set aside, never executed.
struct StrayFile {
    std::string name;
    std::string path;
    std::string reason;
};

struct JournalListing {
    std::vector<JournalFile> files;  // in replay order
    std::vector<StrayFile> strays;
    bool cancelled = false;  // the listing stopped early because the cancel flag was set
    std::string error;       // the directory could not be read (a missing one is no error)
};

// Lists the names beginning with "SQL" (any case) in the directory. A name is listed to run only
// when the directory calls it a regular file (no link, folder or pipe) and it reads "SQL" + hex
// digits + ".TMP"; every other such name is a stray. Whether the file belongs to the effective
// user is checked when it is opened. The cancel flag, when given, is tested per name.
JournalListing listJournal(const std::string& directory, const std::atomic<bool>* cancel = nullptr);

// Replay order: the counter in the name taken as a number, then the last-write time, then the
// name in byte order. The counter is the main program's commit order; clocks may go back.
void sortJournalFiles(std::vector<JournalFile>& files);

// Name of the folder below the journal directory that keeps the set-aside files.
inline constexpr const char* kRejectedFolder = "rejected";

// Moves a file (or link, or anything else) into the rejected folder of the journal directory,
// which is created when missing as the installation's other folders are (0700, or 2770 in a
// journal directory its group shares: each account of the installation sets its files aside
// there). An existing file there is never replaced: the name gets ".1", ".2", ... instead. The
// moved file gets the mode of a new file there (0600, or 0660 there; a folder 0700 or 2770),
// whatever mode it came with. Returns the new path, or nullopt with the reason; when the file was moved but
// its mode could not be changed (a file of another user), the path with the reason in *error.
std::optional<std::string> moveToRejected(const std::string& journalDirectory, const std::string& path,
                                          const std::string& name, std::string* error);

// The journal directory with a trailing '/' and the rejected folder in it.
std::string rejectedDirectory(const std::string& journalDirectory);

}  // namespace upload
